// The subwoofer acoustic window: opening, every control's handler, the notch fields and the
// graph's hooks, the two-position switch, Apply, OK with its question, Cancel, and the way back
// to the system setup window.
#include "SubwooferEditor.h"

#include "AcousticEditor.h"
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKEditFieldText.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKSliderCell.h"
#include "CQuKSubWooferWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "Notifier.h"
#include "Registry.h"
#include "SetupProcedures.h"
#include "SystemLevel.h"
#include "WindowPlacement.h"
#include "WorkerJob.h"
#include "ui_CQuKMainWindow.h"
#include "ui_CQuKSubWooferWindow.h"

#include <QButtonGroup>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int kWindowShift = 100; // the window sits 100 points right of centre
constexpr int kFieldMostChars = 12; // a longer typed text is refused
// Stricter than for the other fields: "12.345" is still taken, "12.3456" is refused.
constexpr int kCancelDistanceMostChars = 6;
// In whole dB; the slider works in tenths, so its lower end is this times 10, -400.
constexpr int kLevelLowestDb = -40;
// A ceiling on how often the opening asks the engine for a channel, so the loop ends even if the
// engine keeps answering.
constexpr int kMostChannelNames = 25;
constexpr int kPhaseEnd = 12; // steps of 15 degrees: +-180
constexpr char kReturn = '\r';

using Text = std::array<char, 256>;

// Stops at the first NUL, or at `size` when there is none, so an unterminated buffer is not read
// past its end.
QString FromEngine(const char* text, size_t size)
{
    const char* end = std::find(text, text + size, '\0');
    return QString::fromUtf8(text, int(end - text));
}
QString FromEngine(const Text& text) { return FromEngine(text.data(), text.size()); }

// The buffer starts zeroed and at most 255 bytes are copied, so the result is NUL-terminated
// whatever the length. Longer text is cut by bytes, which can split a UTF-8 character; the callers
// for typed fields refuse long text first.
Text ToEngine(const QString& typed)
{
    Text text{};
    const QByteArray bytes = typed.toUtf8();
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), qsizetype(text.size() - 1)), text.begin());
    return text;
}

// Text of a field for the engine's parser: nullopt when it is longer than `most` characters.
std::optional<Text> FieldText(const QLineEdit* field, int most = kFieldMostChars)
{
    if (field->text().size() > most)
        return std::nullopt;
    return ToEngine(field->text());
}

// The whole text as a finite number in the C locale (no comma, no "nan"), else nullopt.
std::optional<float> CNumber(const QString& typed)
{
    // A character outside Latin-1 cannot pass as a digit after this conversion, so the parser
    // below refuses it.
    const QByteArray bytes = typed.trimmed().toLatin1();
    if (bytes.isEmpty() || bytes.size() != typed.trimmed().size())
        return std::nullopt;
    double value = 0.0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // All three tests are needed. "1,5" parses as 1 and stops at the comma, so ptr is not the end;
    // "1e999" reports a range error; "inf" parses completely and is caught by isfinite. A leading
    // plus sign is refused too, since from_chars does not take one.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return float(value);
}

// A field's text for the engine when it is wholly a number and not too long, else nullopt.
std::optional<Text> NumberText(const QLineEdit* field, int most = kFieldMostChars)
{
    if (!CNumber(field->text()))
        return std::nullopt;
    // The spaces CNumber trimmed for its check are still in this text: the engine gets the field
    // as typed.
    return FieldText(field, most);
}

// Lets of() find the editor without the controller knowing its type. The constructor sets it, so
// the editor built last is the one found, and it turns null when that editor is destroyed.
QPointer<CQuKSubwooferEditor> gSubwooferEditor;

using NotchList = std::vector<CQuKSubWooferView::NotchValues>;

// Calls the engine, so it belongs inside a job. The list has kNotches entries in the engine's
// notch order, which makes the index usable as notch number.
NotchList ReadNotches()
{
    NotchList notches;
    for (int i = 0; i < kvt_subgraph::kNotches; ++i) {
        CQuKSubWooferView::NotchValues v;
        CEngineAPI::GetSubNotch(i, v.hz, v.dB, v.q);
        notches.push_back(v);
    }
    return notches;
}

} // namespace

// What opening a subwoofer reads from the engine, on the EngineWorker.
struct CQuKSubwooferEditor::Opening {
    QString name, model, serial;
    // Phase is in steps of 15 degrees and level10 in tenths of a dB; the others are menu indexes,
    // which showSubwoofer bounds before use.
    int phase = 0, level10 = 0, crossover = 0, lfeBand = 0, lfeGain = 0, rollOff = 0;
    bool redirect = false, cancel = false, hasLfe = false;
    QString distance, delay, cancelDistance, caption;
    int unit = 0;
    QStringList channels;
    NotchList notches;
    std::vector<double> response;
};

// The controller argument is ignored; the answer is null before an editor is built and after it is
// gone.
CQuKSubwooferEditor* CQuKSubwooferEditor::of(const CQuKSystemController*) { return gSubwooferEditor.data(); }

// The controller becomes the QObject parent and so deletes this editor. The handlers below share
// one pattern: widgets are read and written on the GUI thread, engine calls go into job(), and
// results return through shared_ptr buffers to a completion on the GUI thread.
CQuKSubwooferEditor::CQuKSubwooferEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* setup,
                                         CQuKAcousticEditor* monitors)
    : QObject(controller)
    , m_controller(controller)
    , m_setup(setup)
    , m_monitors(monitors)
    , m_window(std::make_unique<CQuKSubWooferWindow>())
{
    setObjectName(QStringLiteral("CQuKSubwooferEditor"));
    gSubwooferEditor = this;
    QPointer<CQuKSubwooferEditor> self(this);
    // The controller can hold this callback longer than the editor lives, so it goes through a
    // QPointer and does nothing once the editor is gone.
    controller->setSubwooferEditor(m_window.get(), {[self] {
                                       if (self)
                                           self->cancelWoofer();
                                   }});
    m_window->ui()->m_pWooferDrawer->setSlider(controller->getMainWindow()->levelControl());
    connectControls();
    connectGraph();
    m_window->ensurePolished();
}

CQuKSubwooferEditor::~CQuKSubwooferEditor() = default;

CQuKSubWooferView* CQuKSubwooferEditor::view() const { return m_window->ui()->m_pSubwooferView; }

bool CQuKSubwooferEditor::isOpen() const { return m_window->isVisible(); }

// The flag belongs to the monitor editor. While it is set, Apply and Cancel return without doing
// anything. Without a monitor editor nothing is being read back.
bool CQuKSubwooferEditor::readingBack() const { return m_monitors != nullptr && m_monitors->readingFlag(); }

// Jobs go through the one queue m_jobs, and handlers rely on their order: a job posted later finds
// the effects of the earlier ones. `work` must not touch widgets; `then` may. Either can be empty.
void CQuKSubwooferEditor::job(std::function<void()> work, std::function<void()> then)
{
    KvtWorkerJob(this, m_jobs, std::move(work), std::move(then));
}

bool CQuKSubwooferEditor::dimOn() const { return m_controller->getMainWindow()->ui()->m_pDimButton->isChecked(); }

int CQuKSubwooferEditor::mainPosition() const { return m_controller->level()->position(); }

QString CQuKSubwooferEditor::subName() const { return m_window->ui()->m_pSubName->text(); }

// Column 0 is the edited settings, any other the stored ones. setChecked does not raise the
// group's idClicked, so changeModifiedWoofer does not run and nothing is sent.
void CQuKSubwooferEditor::setSwitch(int column)
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    (column == 0 ? ui->m_pModifiedNewWoofer : ui->m_pModifiedOldWoofer)->setChecked(true);
}

// The common end of the edit handlers. It enables Apply and sets the save question together, and
// clickOkSubWoofer asks only when both are on.
void CQuKSubwooferEditor::markNew()
{
    setSwitch(0);
    m_window->ui()->m_pButtonApplyWoofer->setEnabled(true);
    // Whatever marks new leaves something to ask about.
    m_controller->setShouldAskForSave(true);
}

int CQuKSubwooferEditor::getIndexOfCrossover() const
{
    return kvt_subgraph::ShownCrossoverTag(m_window->ui()->m_pBandwidthWoofer->currentIndex());
}

// The result, 0 to 3, serves both as row and as the engine's notch number; buttons and graph
// selections count from 1, so they take tag + 1. A widget outside the notch rows gives -1, which
// callers must check before indexing.
int CQuKSubwooferEditor::fieldTag(const QWidget* field) const
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    const QWidget* rows[4][3] = {{ui->m_pNotch1FreqField, ui->m_pNotch1GainField, ui->m_pNotch1QField},
                                 {ui->m_pNotch2FreqField, ui->m_pNotch2GainField, ui->m_pNotch2QField},
                                 {ui->m_pNotch3FreqField, ui->m_pNotch3GainField, ui->m_pNotch3QField},
                                 {ui->m_pNotch4FreqField, ui->m_pNotch4GainField, ui->m_pNotch4QField}};
    for (int t = 0; t < 4; ++t)
        for (const QWidget* w : rows[t])
            if (w == field)
                return t;
    return -1;
}

// ---- Wiring ---------------------------------------------------------------------------------------

void CQuKSubwooferEditor::connectControls()
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    auto* group = new QButtonGroup(m_window.get());
    group->addButton(ui->m_pModifiedNewWoofer, 0);
    group->addButton(ui->m_pModifiedOldWoofer, 1);
    // Done before the group is connected, so this first state runs no handler.
    ui->m_pModifiedOldWoofer->setChecked(true);

    // The signal is activated, which comes from a user's choice and not from setCurrentIndex. That
    // is why showSubwoofer can fill the menus without sending anything.
    auto activated = [this](QComboBox* box, void (CQuKSubwooferEditor::*handler)()) {
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, handler] { (this->*handler)(); });
    };
    activated(ui->m_pSignalTypeWoofer, &CQuKSubwooferEditor::changeInputWoofer);
    activated(ui->m_pChannelTypeWoofer, &CQuKSubwooferEditor::changeChannelWoofer);
    activated(ui->m_pBandwidthWoofer, &CQuKSubwooferEditor::changeBandwidthWoofer);
    activated(ui->m_pLFEBandwidthWoofer, &CQuKSubwooferEditor::changeLFEBandwidthWoofer);
    activated(ui->m_pBassRollWoofer, &CQuKSubwooferEditor::changeBassWoofer);
    activated(ui->m_pDistanceTypeWoofer, &CQuKSubwooferEditor::changeDistanceTypeWoofer);
    // The gain menu and the redirect box share one handler, because the engine takes both values
    // in one call.
    connect(ui->m_pLFEGainWoofer, qOverload<int>(&QComboBox::activated), this,
            [this] { changeLFEGainWoofer(m_window->ui()->m_pLFEGainWoofer); });
    connect(ui->m_pCheckRedirect, &QAbstractButton::clicked, this,
            [this] { changeLFEGainWoofer(m_window->ui()->m_pCheckRedirect); });
    // Unlike the menus, a slider reports setValue as well, so code that moves one of these three
    // must block its signals or it counts as a user's edit.
    connect(ui->m_pTrackBarSensitivityWoofer, &QSlider::valueChanged, this, [this] { changeSensitivityWoofer(); });
    connect(ui->m_pTrackBarPhaseWoofer, &QSlider::valueChanged, this, [this] { changePhaseWoofer(); });
    connect(ui->m_pInvertWoofer, &QAbstractButton::clicked, this, [this] { invertWoofer(); });
    connect(ui->m_pCancelModeON, &QAbstractButton::clicked, this, [this] { cancelModeCheckBoxClick(); });
    connect(ui->m_pSoloButtonWoofer, &QAbstractButton::clicked, this, [this] { soloWoofer(); });
    connect(group, &QButtonGroup::idClicked, this, [this] { changeModifiedWoofer(); });
    connect(ui->m_pButtonApplyWoofer, &QAbstractButton::clicked, this, [this] { applyWoofer(); });
    connect(ui->m_pButtonOKWoofer, &QAbstractButton::clicked, this, [this] { clickOkSubWoofer(); });
    connect(ui->m_pButtonCancelWoofer, &QAbstractButton::clicked, this, [this] { cancelWoofer(); });
    connect(ui->m_pHelpButtonWoofer, &QAbstractButton::clicked, this, [] {
        if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
            main->KVTHelp(); // the system controller's page for this window
    });
    const std::array<QAbstractButton*, 4> notches{ui->m_pNotch1Woofer, ui->m_pNotch2Woofer, ui->m_pNotch3Woofer,
                                                  ui->m_pNotch4Woofer};
    for (int n = 0; n < 4; ++n)
        connect(notches[size_t(n)], &QAbstractButton::clicked, this, [this, n] { notchClick(n + 1); });

    // A typed text commits on Return or when the field is left, and only a user's edit does.
    auto onCommit = [this](QLineEdit* field, std::function<void()> action) {
        // The event filter is what catches Escape in the field.
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, [field, action] {
            if (!field->isModified())
                return;
            // Cleared before the action: leaving the field after Return raises editingFinished
            // again, and the same text must not be committed twice.
            field->setModified(false);
            action();
        });
    };
    onCommit(ui->m_pSensitivityWooferField, [this] { textActionLevelSub(); });
    onCommit(ui->m_pDistanceFieldWoofer, [this] { textActionDistWoofer(); });
    // A new distance and a click on the box end in the same handler, which sends the box and the
    // distance together.
    onCommit(ui->m_pCancelModeDistance, [this] { cancelModeCheckBoxClick(); });
    QLineEdit* const rows[4][3] = {{ui->m_pNotch1FreqField, ui->m_pNotch1GainField, ui->m_pNotch1QField},
                                   {ui->m_pNotch2FreqField, ui->m_pNotch2GainField, ui->m_pNotch2QField},
                                   {ui->m_pNotch3FreqField, ui->m_pNotch3GainField, ui->m_pNotch3QField},
                                   {ui->m_pNotch4FreqField, ui->m_pNotch4GainField, ui->m_pNotch4QField}};
    for (auto& row : rows) {
        QLineEdit* freq = row[0];
        QLineEdit* gain = row[1];
        QLineEdit* q = row[2];
        // textEdited comes from typing, not from setText. editFields uses this flag beside the
        // modified mark and rewrites the fields when it is not set.
        connect(freq, &QLineEdit::textEdited, this, [this] { m_bEditedFieldsChanged = true; });
        onCommit(freq, [this, freq] { editFields(freq); });
        onCommit(gain, [this, gain] { editGain(gain); });
        onCommit(q, [this, q] { editQ(q); });
    }
    // The callback is held statically, beyond this object's control, so it checks the QPointer
    // before each use.
    QPointer<CQuKSubwooferEditor> self(this);
    CQuKEditFieldText::SetSelectNotchDown([self](CQuKEditFieldText* field) {
        if (self)
            self->selectNotchDown(field);
    });
    connect(ui->m_pQValueWoofer, &QSlider::valueChanged, this, [this] { qSliderAction(); });
    ui->m_pQValueWoofer->setSelf([this] { performMouseUp(); });
    // Closing the window acts as OK when there are unsaved edits and as Cancel otherwise. The
    // connection is queued so that the window's own close handling has returned before its panel
    // is taken away and it is closed.
    connect(
        m_window.get(), &KvtControllerWindow::closeRequested, this,
        [this] {
            if (m_controller->shouldAskForSave())
                clickOkSubWoofer();
            else
                cancelWoofer();
        },
        Qt::QueuedConnection);
    // Closes the loop from the graph: its valuesChanged hook posts "Notch", and the fields are
    // then refilled from the graph. The notifier is shared, so other names are ignored.
    connect(&KvtNotifier::instance(), &KvtNotifier::notification, this, [this](const QString& name) {
        if (name == QLatin1String("Notch"))
            updateValues();
        else if (name == QLatin1String("MousedownWoofer"))
            mousedownWoofer();
    });
}

void CQuKSubwooferEditor::connectGraph()
{
    CQuKSubWooferView::Hooks hooks;
    // The value goes into the edit copy in any case. The coefficients follow only if the graph
    // asks for it, no setup is being loaded and it is not demo mode. The flags are read when the
    // job runs, not when the handle moved.
    hooks.setNotch = [this](int notch, int hz, double dB, double q, bool send) {
        job([notch, hz, dB, q, send] {
            CEngineAPI::SetSubNotch(notch, hz, dB, q);
            if (send && !CEngineAPI::GetSetupLoad() && !CEngineAPI::CheckDemo())
                CEngineAPI::SendSubSetupNotchCoefficients(notch);
        });
    };
    hooks.wantResponse = [this] {
        // Full size and zeroed before the engine writes into it, and shared so that it outlives
        // the job until the graph has taken it.
        auto response = std::make_shared<std::vector<double>>(size_t(kvt_subgraph::kResponseValues), 0.0);
        job([response] { CEngineAPI::GetSubResponseData(response->data()); },
            [this, response] { view()->setResponse(*response); });
    };
    // Asked for on each use rather than stored, so the graph follows the crossover menu without
    // being told of a change.
    hooks.crossoverTag = [this] { return getIndexOfCrossover(); };
    hooks.mouseDown = [this] {
        KvtNotifier::instance().post(QStringLiteral("MousedownWoofer"));
        subwooferDown();
    };
    hooks.dragged = [this] { m_controller->setShouldAskForSave(true); };
    // During a drag the setNotch hook can send single notches; letting go sends the edit copy as a
    // whole once.
    hooks.mouseUp = [this] { job([] { CEngineAPI::LoadNewSubSettings(); }); };
    hooks.valuesChanged = [] { KvtNotifier::instance().post(QStringLiteral("Notch")); };
    view()->setHooks(std::move(hooks));
}

// Escape in a field drops the typing and shows a kept value again: the slider's level, the stored
// distances, or the graph's notch values.
bool CQuKSubwooferEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (auto* field = qobject_cast<QLineEdit*>(watched)) {
            Ui::CQuKSubWooferWindow* ui = m_window->ui();
            // Without this the field would still count as edited, and leaving it would commit the
            // text that Escape has just dropped.
            field->setModified(false);
            if (field == ui->m_pSensitivityWooferField)
                changeSensitivityWoofer();
            else if (field == ui->m_pDistanceFieldWoofer)
                readDistanceWoofer();
            else if (field == ui->m_pCancelModeDistance)
                showStoredCancelDistance();
            else
                updateValues();
            // The key ends here, so nothing further along treats this Escape as its own.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- Opening --------------------------------------------------------------------------------------

void CQuKSubwooferEditor::acousticSetup(bool fromSetupWindow, bool demo)
{
    // A second opening would overwrite the edits in the visible window, so it is ignored.
    if (isOpen())
        return;
    m_demo = demo;
    m_controller->EditingWooferLostPutDialog(false); // one owed to an earlier opening
    // Filled on the worker and read on the GUI thread afterwards. The two never use it at the same
    // time, so it needs no lock.
    auto o = std::make_shared<Opening>();
    job(
        [o, fromSetupWindow] {
            // Coming from the setup window, the subwoofer's data must first be loaded into the
            // edit copy. The setup-load flag goes up before that, so that loading does not count
            // as an edit to be sent; it is lowered further down, whichever way the window was
            // opened.
            if (fromSetupWindow) {
                CEngineAPI::StartSubwooferSetup();
                CEngineAPI::SetSetupLoad();
                CEngineAPI::LoadSubSetupData(0);
            }
            Text name{}, model{}, serial{}, hardware{}, controller{}, dsp{};
            CEngineAPI::GetLoudspeakerString(name.data(), model.data(), serial.data(), hardware.data(),
                                             controller.data(), dsp.data());
            o->name = FromEngine(name);
            o->model = FromEngine(model);
            o->serial = FromEngine(serial);
            Text distance{}, cancelDistance{}, caption{};
            int spare = 0;
            CEngineAPI::GetSubSetupControlData(o->phase, o->level10, o->crossover, o->lfeBand, o->lfeGain, o->rollOff,
                                               o->redirect, o->cancel, spare, o->hasLfe, distance.data(),
                                               cancelDistance.data(), caption.data());
            o->distance = FromEngine(distance);
            o->caption = FromEngine(caption);
            o->notches = ReadNotches();
            int position = 0, count = 1, node = 0;
            // Ends at the first refusal or after 25 calls. A channel with an empty name is left
            // out of the menu but still uses up one of the calls.
            for (int names = 0; names < kMostChannelNames; ++names) {
                Text channel{};
                if (!CEngineAPI::AddTestSignalChannels(true, position, channel.data(), count, node))
                    break;
                if (channel[0] != '\0')
                    o->channels << FromEngine(channel);
            }
            // With false the call reads the unit into the variable; with true, below, it sets it.
            CEngineAPI::DistanceUnit(false, o->unit);
            CEngineAPI::ResetSetupLoad();
            // The distance texts in the setup's unit (the unit stays as it is).
            bool a = true, b = false;
            Text present{}, delay{};
            CEngineAPI::ChangeDistance(present.data(), delay.data(), a, b);
            // The engine's present distance may differ from the text in the setup. In that case
            // the setup's text is entered as though it had been typed, and the texts read below
            // then belong to it; equal texts need no edit.
            if (FromEngine(present) != o->distance) {
                Text typed = ToEngine(o->distance);
                char key = kReturn;
                CEngineAPI::DistanceEdited(typed.data(), key);
            }
            // A copy, because the call takes a variable it can write to and o->unit is still
            // needed for the window.
            int unit = o->unit;
            CEngineAPI::DistanceUnit(true, unit);
            CEngineAPI::ChangeDistance(present.data(), delay.data(), a, b);
            o->distance = FromEngine(present);
            o->delay = FromEngine(delay);
            CEngineAPI::GetSubCancelModeDistance(cancelDistance.data());
            o->cancelDistance = FromEngine(cancelDistance);
            // The buffer gets its full size before its pointer is handed over; the engine does not
            // resize it.
            o->response.assign(size_t(kvt_subgraph::kResponseValues), 0.0);
            CEngineAPI::GetSubResponseData(o->response.data());
        },
        [this, o, fromSetupWindow] { showSubwoofer(*o, fromSetupWindow); });
}

// Runs on the GUI thread when the reading is done. It fills the controls, takes the panel over
// from the setup window and shows this one. The order matters where a step reads what an earlier
// one set, such as the notch selection after the graph's initialize.
void CQuKSubwooferEditor::showSubwoofer(const Opening& o, bool fromSetupWindow)
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    ui->m_pSubName->setTextFormat(Qt::PlainText);
    ui->m_pSubName->setText(QStringLiteral("%1, %2, %3").arg(o.name, o.model, o.serial));
    {
        // These three sliders have valueChanged handlers. Without the blockers, setting them here
        // would send the values back to the subwoofer and mark a freshly opened window as edited.
        const QSignalBlocker b1(ui->m_pTrackBarPhaseWoofer), b2(ui->m_pTrackBarSensitivityWoofer),
            b3(ui->m_pQValueWoofer);
        ui->m_pDistanceFieldWoofer->setText(o.distance);
        ui->m_pDelayFieldWoofer->setText(o.delay);
        ui->m_pCancelModeDistance->setText(o.cancelDistance);
        ui->m_pCancelModeON->setChecked(o.cancel);
        ui->m_pBassRollOff->setText(o.caption);
        // An index outside a menu's list is shown at its nearest end; nothing is sent for it.
        ui->m_pBandwidthWoofer->setCurrentIndex(kvt_subgraph::ShownCrossoverTag(o.crossover));
        ui->m_pLFEBandwidthWoofer->setCurrentIndex(std::clamp(o.lfeBand, 0, ui->m_pLFEBandwidthWoofer->count() - 1));
        ui->m_pLFEGainWoofer->setCurrentIndex(std::clamp(o.lfeGain, 0, 1));
        ui->m_pBassRollWoofer->setCurrentIndex(std::clamp(o.rollOff, 0, ui->m_pBassRollWoofer->count() - 1));
        ui->m_pTrackBarPhaseWoofer->setValue(o.phase);
        // The slider is held to -400 to 0 while the field shows the level as it was read: with
        // -450 the slider stands at -40 dB and the field says -45.0.
        ui->m_pTrackBarSensitivityWoofer->setValue(std::clamp(o.level10, kLevelLowestDb * 10, 0));
        ui->m_pSensitivityWooferField->setText(QString::asprintf("%.1f", o.level10 / 10.0));
        ui->m_pCheckRedirect->setChecked(o.redirect);
        // Without an LFE input these three still show the stored values but cannot be used.
        for (QWidget* w : {static_cast<QWidget*>(ui->m_pLFEBandwidthWoofer),
                           static_cast<QWidget*>(ui->m_pLFEGainWoofer), static_cast<QWidget*>(ui->m_pCheckRedirect)})
            w->setEnabled(o.hasLfe);
        // Any unit other than 0 means inches and is folded to 1, the index used in the menu.
        m_unitTag = o.unit != 0 ? 1 : 0;
        ui->m_pDistanceTypeWoofer->setCurrentIndex(m_unitTag);
        ui->m_pCancelModeUnit->setText(m_unitTag != 0 ? QStringLiteral("inches") : QStringLiteral("meters"));
    }
    view()->initialize(o.notches);
    // The channel menu: "none - OFF" and the channels that can carry the test signal.
    while (ui->m_pChannelTypeWoofer->count() > 1)
        ui->m_pChannelTypeWoofer->removeItem(ui->m_pChannelTypeWoofer->count() - 1);
    // The first entry, the one for off, was left in place, since testSignalOff selects it by index
    // 0.
    ui->m_pChannelTypeWoofer->addItems(o.channels);
    testSignalOff();
    // Needs the graph filled, because it takes the Q slider's position from the notch stored
    // there.
    notchClick(1);
    // Steps of 15 degrees: -3 shows as -45 and 12 as 180.
    ui->m_pPhaseField->setText(QString::number(o.phase * 15));
    // Apply off and the switch on the stored settings: right after opening there is nothing
    // edited.
    ui->m_pButtonApplyWoofer->setEnabled(false);
    setSwitch(1);

    // The panel is one widget shared by the two windows and is moved, not copied;
    // backToSetupWindow returns it.
    if (m_setup)
        m_window->putInPanel(m_setup->takeFromPanel());
    m_controller->setWindow(m_window.get());
    view()->apply();
    view()->setResponse(o.response);
    // The size is settled after the panel is in and before centring, which needs the final size.
    m_window->adjustSize();
    KvtCentreOnScreen(m_window.get(), kWindowShift);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Hidden last, when this window is already up, so that there is no moment without either.
    if (fromSetupWindow && m_setup)
        m_setup->hide(); // back with the way out of this window
    emit subwooferShown();
}

// ---- Test signal and channel ----------------------------------------------------------------------

void CQuKSubwooferEditor::changeInputWoofer()
{
    // A menu without a selection gives -1, which becomes 0. The choice is kept in demo mode too,
    // though nothing is sent there.
    m_signalTag = std::clamp(m_window->ui()->m_pSignalTypeWoofer->currentIndex(), 0, 2);
    if (m_demo)
        return;
    // Copied now, because the job runs later on another thread and must not read members that the
    // window can change meanwhile.
    const int slot = m_pChannelWooferCount, play = m_signalTag;
    job([slot, play] { CEngineAPI::SubTestSignalChange(CEngineAPI::GetCurrentID(), slot, play); });
}

// Sends the channel slot with the signal chosen earlier. It also serves changeBandwidthWoofer,
// which sends the test signal again after a new crossover.
void CQuKSubwooferEditor::changeChannelWoofer()
{
    QComboBox* channels = m_window->ui()->m_pChannelTypeWoofer;
    m_pChannelWooferCount = channels->currentIndex();
    // No selection counts as the first entry, off, and the menu is set to match.
    if (m_pChannelWooferCount < 0) {
        m_pChannelWooferCount = 0;
        channels->setCurrentIndex(0);
    }
    if (m_demo)
        return;
    const int slot = m_pChannelWooferCount, play = m_signalTag;
    job([slot, play] { CEngineAPI::SubTestSignalChange(CEngineAPI::GetCurrentID(), slot, play); });
}

// Resets the controls and the remembered choice without a word to the engine. A caller that must
// silence the loudspeaker sends SubTestSignalChange with slot 0 itself, and in demo mode leaves
// that out.
void CQuKSubwooferEditor::testSignalOff()
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    ui->m_pSignalTypeWoofer->setCurrentIndex(0);
    m_signalTag = 0; // the next window's channel choice plays the sine
    ui->m_pSoloButtonWoofer->setChecked(false);
    ui->m_pChannelTypeWoofer->setCurrentIndex(0);
    m_pChannelWooferCount = 0;
}

// ---- Crossover, LFE, roll-off ---------------------------------------------------------------------

void CQuKSubwooferEditor::changeBandwidthWoofer()
{
    // The index is used as the engine's crossover tag directly, so -1 or anything beyond the known
    // tags is turned away before it gets there.
    const int tag = m_window->ui()->m_pBandwidthWoofer->currentIndex();
    if (tag < 0 || tag >= kvt_subgraph::kCrossoverTags)
        return;
    job([tag] {
        // The engine's change calls want two flag variables; what is in them afterwards is not
        // used here.
        bool a = true, b = false;
        CEngineAPI::ChangeBandwidth(tag, a, b);
        // The change call alters the edit copy, and this sends the copy as a whole. Both are in
        // one job, so no other job of this window comes between them.
        CEngineAPI::LoadNewSubSettings();
    });
    view()->setUpDrawing(); // the red part follows the crossover
    changeChannelWoofer(); // the crossover's sine follows
    markNew();
}

void CQuKSubwooferEditor::changeLFEBandwidthWoofer()
{
    const int index = m_window->ui()->m_pLFEBandwidthWoofer->currentIndex();
    if (index < 0)
        return;
    job([index] {
        bool a = true, b = false;
        CEngineAPI::ChangeLFEBandwidth(index, a, b);
        CEngineAPI::LoadNewSubSettings();
    });
    markNew();
}

void CQuKSubwooferEditor::changeLFEGainWoofer(QObject*)
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    // Anything but the second entry, a missing selection included, means gain 0.
    const int gain = ui->m_pLFEGainWoofer->currentIndex() == 1 ? 1 : 0;
    const bool redirect = ui->m_pCheckRedirect->isChecked();
    job([redirect, gain] {
        bool a = true, b = false;
        CEngineAPI::ToggleLFE(redirect, gain, a, b);
        CEngineAPI::LoadNewSubSettings();
    });
    markNew();
}

void CQuKSubwooferEditor::changeBassWoofer()
{
    const int tag = m_window->ui()->m_pBassRollWoofer->currentIndex();
    if (tag < 0)
        return;
    job([tag] {
        bool a = true, b = false;
        CEngineAPI::ChangeSubRollOff(tag, a, b);
    });
    // The edit copy is not sent in the job that changes the roll-off. First the notches are read
    // back and handed to the graph, and only then does it go out.
    reloadNotches([this] { job([] { CEngineAPI::LoadNewSubSettings(); }); });
    markNew();
}

// `then` is called on the GUI thread after the graph has the notches. The reading is queued, so an
// edit posted just before the call is already included.
void CQuKSubwooferEditor::reloadNotches(std::function<void()> then)
{
    auto notches = std::make_shared<NotchList>();
    job([notches] { *notches = ReadNotches(); },
        [this, notches, then = std::move(then)] {
            view()->changeBassRollOff(*notches);
            if (then)
                then();
        });
}

void CQuKSubwooferEditor::reloadNotch(int notch)
{
    auto v = std::make_shared<CQuKSubWooferView::NotchValues>();
    job([notch, v] { CEngineAPI::GetSubNotch(notch, v->hz, v->dB, v->q); },
        [this, notch, v] {
            // The graph must have the new notch first, because updateValues fills the fields from
            // the graph.
            view()->setNotch(notch, *v);
            updateValues();
        });
}

// ---- Level ------------------------------------------------------------------------------------------

void CQuKSubwooferEditor::changeSensitivityWoofer()
{
    // The slider holds tenths of a dB: -123 is -12.3 dB. The field gets the text the engine makes
    // of it. The same function puts the slider's level back after a refused typing.
    const int tenths = m_window->ui()->m_pTrackBarSensitivityWoofer->value();
    auto text = std::make_shared<Text>();
    job(
        [tenths, text] {
            bool a = true, b = false;
            CEngineAPI::ChangeLevel(text->data(), tenths, a, b);
        },
        [this, text] { m_window->ui()->m_pSensitivityWooferField->setText(FromEngine(*text)); });
    markNew();
    m_monitors->setTheGainLevel(float(tenths) / 10.0f);
}

void CQuKSubwooferEditor::textActionLevelSub()
{
    // Two checks come before anything is stored: this one, on the GUI thread, for length and
    // number format, and then the engine's own parser in the job. The text has to pass both.
    const std::optional<Text> text = FieldText(m_window->ui()->m_pSensitivityWooferField);
    if (!text || !CNumber(m_window->ui()->m_pSensitivityWooferField->text())) {
        // Too long, or not wholly a number in the C locale: the slider's level again.
        changeSensitivityWoofer();
        return;
    }
    auto parsed = std::make_shared<std::optional<double>>();
    job(
        [text, parsed] {
            Text copy = *text;
            char key = kReturn;
            double value = 0.0;
            if (CEngineAPI::Sensitivity_Edited(copy.data(), key, value) == 1 && std::isfinite(value))
                *parsed = value;
        },
        [this, parsed] {
            Ui::CQuKSubWooferWindow* ui = m_window->ui();
            // Empty when the engine refused the text or gave no finite number.
            if (!parsed->has_value()) {
                changeSensitivityWoofer();
                return;
            }
            double dB = **parsed;
            if (dB > 0.0)
                dB = -dB; // a level is an attenuation: 12 means -12 dB
            // A typed 45 has become -45 by now and is refused. A typed 12.5 passes as -12.5 and
            // becomes -125 tenths for the slider and the engine.
            if (dB < kLevelLowestDb) {
                changeSensitivityWoofer(); // refused: the slider's level again
                return;
            }
            const int tenths = int(dB * 10.0);
            {
                // With the signals on, moving the slider would run changeSensitivityWoofer and
                // send the level a second time.
                const QSignalBlocker block(ui->m_pTrackBarSensitivityWoofer);
                ui->m_pTrackBarSensitivityWoofer->setValue(tenths);
            }
            ui->m_pSensitivityWooferField->setText(QString::asprintf("%.1f", dB));
            job([tenths] {
                Text out{};
                bool a = true, b = false;
                CEngineAPI::ChangeLevel(out.data(), tenths, a, b);
                CEngineAPI::LoadNewSubSettings();
            });
            m_monitors->setTheGainLevel(float(tenths) / 10.0f);
            markNew();
        });
}

// ---- Phase ------------------------------------------------------------------------------------------

void CQuKSubwooferEditor::changePhaseWoofer()
{
    // One step is 15 degrees. The text in the phase field comes from the engine and appears when
    // the job is done.
    const int steps = m_window->ui()->m_pTrackBarPhaseWoofer->value();
    auto text = std::make_shared<Text>();
    job(
        [steps, text] {
            bool a = true, b = false;
            CEngineAPI::ChangeSubPhase(text->data(), steps, a, b);
        },
        [this, text] { m_window->ui()->m_pPhaseField->setText(FromEngine(*text)); });
    markNew();
}

// Turns the phase by 180 degrees, 12 steps, towards the other side of zero so that it stays in
// range: 60 degrees (4) becomes -120 (-8), and -45 (-3) becomes 135 (9). The ends both land on 0,
// which is why the end left behind is remembered.
void CQuKSubwooferEditor::invertWoofer()
{
    QSlider* slider = m_window->ui()->m_pTrackBarPhaseWoofer;
    const int v = slider->value();
    int next = v;
    if (v < 0) {
        next = v + kPhaseEnd;
        if (v == -kPhaseEnd)
            Old_Phase_Value = -kPhaseEnd;
    } else if (v > 0) {
        // From 12 the result is 0 and the 12 is noted, so the next press finds 0 and goes back to
        // 12 instead of -12.
        next = v - kPhaseEnd;
        if (v == kPhaseEnd)
            Old_Phase_Value = kPhaseEnd;
    } else {
        // Back to the end remembered by the press that came to 0; from any other 0, to -180.
        next = std::abs(Old_Phase_Value) == kPhaseEnd ? Old_Phase_Value : -kPhaseEnd;
        Old_Phase_Value = 0;
    }
    {
        // Blocked because changePhaseWoofer is called below; otherwise it would run twice for one
        // press.
        const QSignalBlocker block(slider);
        slider->setValue(next);
    }
    job([] { CEngineAPI::LoadNewSubSettings(); });
    changePhaseWoofer();
}

// ---- Distance and cancel mode -------------------------------------------------------------------

void CQuKSubwooferEditor::textActionDistWoofer()
{
    const std::optional<Text> typed = NumberText(m_window->ui()->m_pDistanceFieldWoofer);
    if (!typed) {
        readDistanceWoofer(); // refused: the stored distance again
        return;
    }
    // Distance and delay come back together, since the delay shown belongs to the distance the
    // engine kept.
    auto texts = std::make_shared<std::array<Text, 2>>();
    auto accepted = std::make_shared<bool>(false);
    job(
        [typed, texts, accepted] {
            Text copy = *typed;
            char key = kReturn;
            *accepted = CEngineAPI::DistanceEdited(copy.data(), key) == 1;
            bool a = true, b = false;
            // The stored distance, corrected, and its delay: a refused entry shows it again.
            CEngineAPI::ChangeDistance((*texts)[0].data(), (*texts)[1].data(), a, b);
            // A refused entry changes nothing, so there is nothing to send and the window is not
            // marked as edited.
            if (*accepted)
                CEngineAPI::LoadNewSubSettings();
        },
        [this, texts, accepted] {
            m_window->ui()->m_pDistanceFieldWoofer->setText(FromEngine((*texts)[0]));
            m_window->ui()->m_pDelayFieldWoofer->setText(FromEngine((*texts)[1]));
            if (*accepted)
                markNew();
        });
}

// Shows the engine's distance and delay again, for a refused or abandoned typing; the window is
// not marked as edited.
void CQuKSubwooferEditor::readDistanceWoofer()
{
    auto texts = std::make_shared<std::array<Text, 2>>();
    job(
        [texts] {
            bool a = true, b = false;
            CEngineAPI::ChangeDistance((*texts)[0].data(), (*texts)[1].data(), a, b);
        },
        [this, texts] {
            m_window->ui()->m_pDistanceFieldWoofer->setText(FromEngine((*texts)[0]));
            m_window->ui()->m_pDelayFieldWoofer->setText(FromEngine((*texts)[1]));
        });
}

void CQuKSubwooferEditor::changeDistanceTypeWoofer()
{
    // Anything but the second entry counts as metres.
    const int unit = m_window->ui()->m_pDistanceTypeWoofer->currentIndex() == 1 ? 1 : 0;
    distanceUnitJob(unit, true);
}

// The unit is changed in the engine and the three texts are then fetched anew, so no conversion
// happens here. With `marks` false the unit changes without counting as an edit.
void CQuKSubwooferEditor::distanceUnitJob(int unit, bool marks)
{
    m_unitTag = unit;
    // Read here because the job may not touch widgets.
    const QString field = m_window->ui()->m_pDistanceFieldWoofer->text();
    auto texts = std::make_shared<std::array<Text, 3>>();
    job(
        [unit, field, texts] {
            bool a = true, b = false;
            Text present{}, delay{};
            // Fetched just to see whether the field holds something the engine does not have yet:
            // 3.5 typed under metres has to be taken as 3.5 m before the unit becomes inches.
            CEngineAPI::ChangeDistance(present.data(), delay.data(), a, b);
            if (FromEngine(present) != field && field.size() <= kFieldMostChars) {
                // A distance typed and not yet entered is taken in the old unit first.
                Text typed = ToEngine(field);
                char key = kReturn;
                CEngineAPI::DistanceEdited(typed.data(), key);
            }
            int value = unit;
            // From here on the engine makes its texts in the new unit, so the fetches below must
            // come after this call.
            CEngineAPI::DistanceUnit(true, value);
            CEngineAPI::ChangeDistance((*texts)[0].data(), (*texts)[1].data(), a, b);
            CEngineAPI::GetSubCancelModeDistance((*texts)[2].data());
        },
        [this, texts, unit] {
            Ui::CQuKSubWooferWindow* ui = m_window->ui();
            ui->m_pDistanceFieldWoofer->setText(FromEngine((*texts)[0]));
            ui->m_pDelayFieldWoofer->setText(FromEngine((*texts)[1]));
            ui->m_pCancelModeUnit->setText(unit != 0 ? QStringLiteral("inches") : QStringLiteral("meters"));
            ui->m_pCancelModeDistance->setText(FromEngine((*texts)[2]));
        });
    if (marks)
        markNew();
}

void CQuKSubwooferEditor::showStoredCancelDistance()
{
    auto text = std::make_shared<Text>();
    job([text] { CEngineAPI::GetSubCancelModeDistance(text->data()); },
        [this, text] { m_window->ui()->m_pCancelModeDistance->setText(FromEngine(*text)); });
}

// Sends the box and the distance as one change. It serves the click on the box and the commit of
// the distance, so a click while the field holds no usable number is refused as well.
void CQuKSubwooferEditor::cancelModeCheckBoxClick()
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    const QString typed = ui->m_pCancelModeDistance->text();
    const std::optional<float> distance =
        typed.size() <= kCancelDistanceMostChars ? CNumber(typed) : std::optional<float>();
    if (!distance) {
        // Not wholly a number, or too long: nothing is sent and the stored distance shows again.
        const QSignalBlocker block(ui->m_pCancelModeON);
        showStoredCancelDistance();
        return;
    }
    const bool on = ui->m_pCancelModeON->isChecked();
    // Goes in as the present state of the switch and of Apply and comes back as the engine wants
    // them. It is shared because the completion reads what the job wrote.
    auto flags = std::make_shared<std::pair<bool, bool>>(ui->m_pModifiedNewWoofer->isChecked(),
                                                         ui->m_pButtonApplyWoofer->isEnabled());
    const float value = *distance;
    job([on, value, flags] { CEngineAPI::ChangeSubCancelMode(on, value, flags->first, flags->second); },
        [this, flags] {
            Ui::CQuKSubWooferWindow* ui = m_window->ui();
            // A true flag turns its control on; a false one leaves it as it is, so an edit made
            // meanwhile is not taken back.
            if (flags->first)
                setSwitch(0);
            if (flags->second)
                ui->m_pButtonApplyWoofer->setEnabled(true);
            if (flags->first || flags->second)
                m_controller->setShouldAskForSave(true);
        });
}

// ---- Solo ---------------------------------------------------------------------------------------------

void CQuKSubwooferEditor::soloWoofer()
{
    if (m_window->ui()->m_pSoloButtonWoofer->isChecked()) {
        job([] { CEngineAPI::SoloCurrent(); });
    } else if (!m_demo) {
        m_controller->tableViewSelectionDidChangeGroup();
        job([] { CEngineAPI::GroupMode(unsigned(CEngineAPI::GetCurrentID()), true, false, true); });
    }
    const bool dim = dimOn();
    const int position = mainPosition();
    // Queued behind the solo or group change, so the dim state and main level are set again after
    // it; both were read on the GUI thread.
    job([dim, position] { CEngineAPI::DimVolume(dim, position); });
}

// ---- Notches ------------------------------------------------------------------------------------------

void CQuKSubwooferEditor::setQSlider(double q)
{
    // The slider works in tenths, rounded: 4.26 becomes 43. Its signals are blocked because
    // qSliderAction would take the move for a user's and write the Q back.
    const QSignalBlocker block(m_window->ui()->m_pQValueWoofer);
    m_window->ui()->m_pQValueWoofer->setValue(int(std::lround(q * 10.0)));
}

void CQuKSubwooferEditor::selectNotchButtons(int notch)
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    const std::array<QAbstractButton*, 4> buttons{ui->m_pNotch1Woofer, ui->m_pNotch2Woofer, ui->m_pNotch3Woofer,
                                                  ui->m_pNotch4Woofer};
    // Goes through all four so that a single one stays checked; a number outside 1 to 4 would
    // clear them all.
    for (int n = 0; n < 4; ++n)
        buttons[size_t(n)]->setChecked(n + 1 == notch);
}

void CQuKSubwooferEditor::notchClick(int notch)
{
    if (notch < 1 || notch > 4)
        return;
    selectNotchButtons(notch);
    view()->setSelectedNotch(notch);
    // A click shows the Q cut to a whole number: 4.7 puts the slider at 40. The stored Q is not
    // changed by this.
    setQSlider(std::trunc(view()->notch(notch - 1).q));
}

// Called when a notch field is pressed, so that the slider and the graph work on the notch being
// typed into. Widgets outside the notch rows are ignored.
void CQuKSubwooferEditor::selectNotchDown(QLineEdit* field)
{
    const int tag = fieldTag(field);
    if (tag < 0)
        return;
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    const std::array<QAbstractButton*, 4> buttons{ui->m_pNotch1Woofer, ui->m_pNotch2Woofer, ui->m_pNotch3Woofer,
                                                  ui->m_pNotch4Woofer};
    if (buttons[size_t(tag)]->isChecked())
        return; // already the selected notch
    const std::array<QLineEdit*, 4> qs{ui->m_pNotch1QField, ui->m_pNotch2QField, ui->m_pNotch3QField,
                                       ui->m_pNotch4QField};
    selectNotchButtons(tag + 1);
    view()->setSelectedNotch(tag + 1);
    // Taken from the field's text, not from the graph; text that is no number reads as 0 before
    // ShownQ gets it.
    setQSlider(kvt_subgraph::ShownQ(qs[size_t(tag)]->text().toDouble()));
}

// Fills all twelve fields from the graph without asking the engine, and by that also replaces a
// refused typing. setText clears the modified mark, so nothing written here is committed later.
void CQuKSubwooferEditor::updateValues()
{
    Ui::CQuKSubWooferWindow* ui = m_window->ui();
    QLineEdit* const rows[4][3] = {{ui->m_pNotch1FreqField, ui->m_pNotch1GainField, ui->m_pNotch1QField},
                                   {ui->m_pNotch2FreqField, ui->m_pNotch2GainField, ui->m_pNotch2QField},
                                   {ui->m_pNotch3FreqField, ui->m_pNotch3GainField, ui->m_pNotch3QField},
                                   {ui->m_pNotch4FreqField, ui->m_pNotch4GainField, ui->m_pNotch4QField}};
    CQuKSubWooferView* graph = view();
    for (int n = 0; n < 4; ++n) {
        const CQuKSubWooferView::NotchValues v = graph->notch(n);
        rows[n][0]->setText(QString::asprintf("%.0f", double(v.hz)));
        rows[n][1]->setText(QString::asprintf("%.1f", v.dB));
        rows[n][2]->setText(QString::asprintf("%.1f", v.q));
    }
    const int selected = graph->selectedNotch();
    // With no notch selected the buttons and the slider stay as they were.
    if (selected >= 1 && selected <= 4) {
        selectNotchButtons(selected);
        setQSlider(graph->notch(selected - 1).q);
    }
    m_bRefreshButtons = false;
}

// Pressing in the graph already counts as an edit, before any handle has moved.
void CQuKSubwooferEditor::mousedownWoofer() { markNew(); }

void CQuKSubwooferEditor::editFields(QLineEdit* field)
{
    const int t = fieldTag(field);
    if (t < 0)
        return;
    m_controller->setShouldAskForSave(true);
    // The field was committed without typing since the last commit, so the graph's values are
    // shown again and nothing is sent.
    if (!m_bEditedFieldsChanged) {
        updateValues();
        return;
    }
    // Cleared before the text is checked, so a refused text does not leave the flag set for the
    // next commit.
    m_bEditedFieldsChanged = false;
    m_EditedFieldValue = t;
    selectNotchButtons(t + 1);
    const std::optional<Text> text = NumberText(field);
    if (!text) {
        updateValues(); // refused: the stored frequency again
        return;
    }
    auto result = std::make_shared<int>(0);
    job(
        [text, t, result] {
            Text copy = *text;
            char key = kReturn;
            *result = CEngineAPI::FrequencyEdited(copy.data(), t, key);
            // Only a result of 1 means the frequency was taken; otherwise the subwoofer is sent
            // nothing.
            if (*result == 1)
                CEngineAPI::LoadNewSubSettings();
        },
        [this, t, result] {
            reloadNotch(t); // the stored value, also after a refused text
            if (*result == 1) {
                view()->setUpDrawing();
                markNew();
            }
        });
}

// Frequency has its own handler, while gain and Q differ in a single engine call, so they share
// the function below.
void CQuKSubwooferEditor::editGain(QLineEdit* field) { editNotchValue(field, &CEngineAPI::GainEdited); }

void CQuKSubwooferEditor::editQ(QLineEdit* field) { editNotchValue(field, &CEngineAPI::QEdited); }

// `edited` is the engine's parser for the value. It is a plain function pointer, so the job can
// hold it by value. All notches are read back afterwards, and the edit copy goes out once the
// graph shows them.
void CQuKSubwooferEditor::editNotchValue(QLineEdit* field, int (*edited)(char* text, int band, char& key))
{
    const int t = fieldTag(field);
    if (t < 0)
        return;
    m_controller->setShouldAskForSave(true);
    const std::optional<Text> text = NumberText(field);
    if (!text) {
        updateValues();
        return;
    }
    auto result = std::make_shared<int>(0);
    job([text, t, result, edited] {
        Text copy = *text;
        char key = kReturn;
        *result = edited(copy.data(), t, key);
    });
    reloadNotches([this, result] {
        // Checked after the reload, so a refused value has been replaced in the graph by the
        // stored one before leaving here.
        if (*result != 1)
            return;
        job([] { CEngineAPI::LoadNewSubSettings(); });
        markNew();
    });
}

void CQuKSubwooferEditor::qSliderAction()
{
    QSlider* slider = m_window->ui()->m_pQValueWoofer;
    double q = slider->value() / 10.0;
    // A Q below 1.0 is lifted to it and the slider moved along; setQSlider blocks the signal, so
    // this function does not call itself.
    if (q < 1.0) {
        q = 1.0;
        setQSlider(q);
    }
    // The graph takes the Q first, then the fields are refilled from the graph.
    view()->updateQ(q);
    updateValues();
    markNew();
    // Leaves the drawing set-up to performMouseUp, so it is not repeated for each step of a drag.
    m_bSubQAction = true;
}

void CQuKSubwooferEditor::performMouseUp()
{
    m_controller->setShouldAskForSave(true);
    // Without a Q change since the last release there is nothing to draw again.
    if (m_bSubQAction) {
        view()->setUpDrawing();
        m_bSubQAction = false;
    }
}

// ---- Switch and Apply -----------------------------------------------------------------------------

void CQuKSubwooferEditor::changeModifiedWoofer()
{
    // Switches between hearing the edited and the stored settings: one side sends the edit copy,
    // the other has the engine load the old settings by the subwoofer's name. The edits are not
    // discarded here.
    const bool edited = m_window->ui()->m_pModifiedNewWoofer->isChecked();
    // The label's whole text, "name, model, serial" as showSubwoofer wrote it. It is read here
    // because the job may not use widgets.
    const QByteArray name = subName().toUtf8();
    auto changed = std::make_shared<bool>(false);
    job(
        [edited, name, changed] {
            if (edited) {
                CEngineAPI::LoadNewSubSettings();
                *changed = CEngineAPI::GetSetupChanged();
            } else {
                Text text = ToEngine(QString::fromUtf8(name));
                CEngineAPI::LoadOldSubSettings(text.data());
            }
        },
        [this, edited, changed] { m_window->ui()->m_pButtonApplyWoofer->setEnabled(edited && *changed); });
    // Apply goes off at once on the stored side, without waiting for the job. On the edited side
    // it depends on whether the engine reports a changed setup.
    if (!edited)
        m_window->ui()->m_pButtonApplyWoofer->setEnabled(false);
}

void CQuKSubwooferEditor::applyWoofer()
{
    if (readingBack())
        return;
    m_controller->setShouldAskForSave(false);
    // The edit copy becomes the subwoofer's data first; only then is the changed flag dropped. The
    // setup-load flag ends lowered, so later edits are sent again.
    job([] {
        CEngineAPI::ChangeSubwooferData();
        CEngineAPI::ResetSetupChanged();
        CEngineAPI::SetSetupLoad();
        CEngineAPI::ResetSetupLoad();
    });
    view()->apply();
    // What was edited is now the stored state, so the switch moves to that side and Apply has
    // nothing left to do.
    setSwitch(1);
    m_window->ui()->m_pButtonApplyWoofer->setEnabled(false);
    m_controller->saveFile(); // queued behind the job above
}

// ---- Leaving --------------------------------------------------------------------------------------

void CQuKSubwooferEditor::backToSetupWindow(bool selectionBeforePanel)
{
    // Hands the shared panel back and closes this window. Without a setup window there is nowhere
    // to return to, and this window stays open.
    if (!m_setup)
        return;
    m_controller->AddLoudspeakers();
    // Cancel wants the selection taken up before the panel moves; the other ways out pass false.
    if (selectionBeforePanel)
        m_controller->tableViewSelectionDidChange();
    m_setup->putInPanel(m_window->takeFromPanel());
    KvtReturnToSetupWindow(m_controller);
    m_window->closeNow();
}

// The empty job runs behind everything queued so far, so the closing flag is lowered and
// subwooferClosed sent after the last engine work of this window.
void CQuKSubwooferEditor::finishClosing()
{
    job({}, [this] {
        m_controller->closeSubOperation().store(false);
        emit subwooferClosed();
    });
}

// Leaves without keeping the edits. In order: raise the closing flag, silence the test signal,
// restore group mode and level, load the stored settings, return the panel. A call while the
// window is shut or settings are being read back is ignored.
void CQuKSubwooferEditor::cancelWoofer()
{
    if (readingBack() || !isOpen())
        return;
    m_controller->closeSubOperation().store(true);
    testSignalOff();
    if (!m_demo) {
        const bool dim = dimOn();
        const int position = mainPosition();
        // Signal off before the group comes back, so the test tone is not carried into the
        // restored group; level and dim follow last.
        job([dim, position] {
            const int rid = CEngineAPI::GetCurrentID();
            CEngineAPI::SubTestSignalChange(rid, 0, 0);
            CEngineAPI::GroupMode(unsigned(rid), true, false, true);
            CEngineAPI::DimVolume(dim, position);
        });
    }
    const QByteArray name = subName().toUtf8();
    job([name] {
        Text text = ToEngine(QString::fromUtf8(name));
        // Puts the stored settings back in place of the edits; after that the setup no longer
        // counts as changed.
        CEngineAPI::LoadOldSubSettings(text.data());
        CEngineAPI::ResetSetupChanged();
    });
    backToSetupWindow(true);
    m_controller->setShouldAskForSave(false); // not owed to the next window
    finishClosing();
    m_monitors->closeIREWindow();
}

// Asks first when there is something to save, otherwise leaves straight away. While the question
// is up, m_sheetUp keeps a further OK or close request from opening a second one.
void CQuKSubwooferEditor::clickOkSubWoofer()
{
    if (m_sheetUp || !isOpen())
        return;
    if (m_controller->shouldAskForSave() && m_window->ui()->m_pButtonApplyWoofer->isEnabled()) {
        if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
            main->setDialogDisplayed();
        m_sheetUp = true;
        QPointer<CQuKSubwooferEditor> self(this);
        ShowAlertSheet(m_window.get(),
                       {"KVT", "ManualAcousticSaveConfirm", "OK_String", "Don't_Write_String", "Cancel_String"},
                       [self](int answer) {
                           if (self)
                               self->sheetDidEndOKSubwoofer(answer);
                       });
        // The window stays open; the answer continues in sheetDidEndOKSubwoofer.
        return;
    }
    // Reached when nothing is left to save. Unlike Cancel, this path does not load the old
    // settings, so what was applied stays in effect.
    m_controller->closeSubOperation().store(true);
    testSignalOff();
    if (!m_demo) {
        const bool dim = dimOn();
        const int position = mainPosition();
        job([dim, position] {
            CEngineAPI::SubTestSignalChange(CEngineAPI::GetCurrentID(), 0, 0);
            CEngineAPI::DimVolume(dim, position);
        });
    }
    backToSetupWindow(false);
    m_controller->tableViewSelectionDidChangeGroup();
    m_controller->tableViewSelectionDidChange();
    finishClosing();
    m_monitors->closeIREWindow();
}

// Answer 1 writes and leaves, 0 leaves without writing, and any other keeps the window open with
// its edits. The selection is taken up again in each case.
void CQuKSubwooferEditor::sheetDidEndOKSubwoofer(int answer)
{
    // Released first, so that OK works again if the window stays open.
    m_sheetUp = false;
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->setDialogFalse();
    if (answer == 0)
        cancelWoofer();
    else if (answer == 1)
        writeAndLeave();
    m_controller->tableViewSelectionDidChangeGroup();
    m_controller->tableViewSelectionDidChange();
    // The subwoofer went while the question was up: its alert now, ending in Cancel.
    if (isOpen() && answer != 1)
        m_controller->EditingWooferLostPutDialog();
}

// Puts the edits into the setup and saves it, and leaves only when the save has succeeded. The
// engine work is queued before saveFile, so the file is written with the new data.
void CQuKSubwooferEditor::writeAndLeave()
{
    m_controller->closeSubOperation().store(true);
    testSignalOff();
    const bool demo = m_demo;
    const bool dim = dimOn();
    const int position = mainPosition();
    job([demo, dim, position] {
        const int rid = CEngineAPI::GetCurrentID();
        if (!demo) {
            CEngineAPI::SubTestSignalChange(rid, 0, 0);
            CEngineAPI::GroupMode(unsigned(rid), true, false, true);
            CEngineAPI::DimVolume(dim, position);
        }
        // Done in demo mode as well: it changes the setup to be saved, while the calls skipped
        // above are for the loudspeakers.
        CEngineAPI::ChangeSubwooferData();
    });
    // The one save of the setup, under the engine's lock: the old file stays until the new one is
    // in place; a failure shows its error sheet and keeps this window with its edits.
    QPointer<CQuKSubwooferEditor> self(this);
    m_controller->saveFile([self](bool saved) {
        if (!self)
            return;
        if (!saved) {
            // The window stays, so closing is called off again; a lost-subwoofer alert held back
            // meanwhile can now be shown.
            self->m_controller->closeSubOperation().store(false);
            if (self->isOpen())
                self->m_controller->EditingWooferLostPutDialog();
            return;
        }
        self->m_controller->resetSave();
        // The changed flag is dropped here and not before the save, so after a failure the engine
        // still knows of the edits.
        self->job([] {
            CEngineAPI::ResetSetupChanged();
            CEngineAPI::SetSetupLoad();
            CEngineAPI::ResetSetupLoad();
        });
        self->backToSetupWindow(false);
        // Both calls clear what this window may still owe, the save question and the
        // lost-subwoofer alert, so the next window does not inherit them.
        self->m_controller->setShouldAskForSave(false);
        self->m_controller->EditingWooferLostPutDialog(false);
        self->finishClosing();
        self->m_monitors->closeIREWindow();
    });
}
