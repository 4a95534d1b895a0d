// The loudspeaker acoustic window: opening, the general controls, the two-position switch,
// Apply, OK with its question, Cancel, and the way back to the system setup window.
#include "AcousticEditor.h"

#include "AcousticMemory.h"
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKMonitorWindow.h"
#include "CQuKSliderCell.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "Notifier.h"
#include "Registry.h"
#include "SetupProcedures.h"
#include "SubwooferEditor.h"
#include "SystemLevel.h"
#include "WindowPlacement.h"
#include "WorkerJob.h"
#include "ui_CQuKMainWindow.h"
#include "ui_CQuKMonitorWindow.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kWindowShift = 100; // the acoustic and setup windows sit 100 points right of centre
constexpr int kFieldMostChars = 12; // a longer typed text is refused
// Levels in this window are counted in tenths of a dB, from this value up to 0. The opening clamps
// the level it reads to that range, and a typed level below it is refused.
constexpr int kLevelMostTenths = -300; // -30.0 dB
// Handed to the engine's parsers as the key when a field commits, also when the commit came from
// the field losing the focus, because editingFinished covers both cases.
constexpr char kReturn = '\r';

using Text = std::array<char, 256>;

// Reads up to the first zero, or all 256 bytes when there is none, so a text without its
// terminator cannot run past the buffer.
QString FromEngine(const Text& text)
{
    const auto end = std::find(text.begin(), text.end(), '\0');
    return QString::fromUtf8(text.data(), int(end - text.begin()));
}

// Text of a field for the engine's parser: nullopt when it is too long to be taken.
std::optional<Text> FieldText(const QLineEdit* field)
{
    const QString typed = field->text();
    if (typed.size() > kFieldMostChars)
        return std::nullopt;
    // The array starts as all zeros and the copy below stops one byte short of its end, so the
    // text that reaches the parser is terminated.
    Text text{};
    const QByteArray bytes = typed.toUtf8();
    // The 12 characters let through above give at most 36 bytes of UTF-8, so the limit here does
    // not cut a character.
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), qsizetype(text.size() - 1)), text.begin());
    return text;
}

// The axis in whole steps of 4 degrees from a typed angle: the nearest step, a remainder of 2 or
// -2 away from zero.
int AxisSteps(int degrees)
{
    int steps = degrees / 4;
    const int rest = degrees % 4;
    // C++ division drops the fraction and the remainder takes the sign of the angle, so both signs
    // need their own case. 7 gives 1 rest 3 and becomes 2, -6 gives -1 rest -2 and becomes -2, and
    // 5 gives 1 rest 1 and stays 1.
    if (rest >= 2)
        ++steps;
    else if (rest <= -2)
        --steps;
    // The result is not limited to the slider's range; the slider cuts it when the value is set.
    return steps;
}

// The one editor of the process. The controller owns it as its parent, and the QPointer turns null
// by itself when the editor is deleted.
QPointer<CQuKAcousticEditor> gEditor;

} // namespace

// What opening a monitor reads from the engine, on the EngineWorker.
struct CQuKAcousticEditor::Opening {
    // The running ID of the loudspeaker to edit; 0 stops the opening before anything else is read.
    int rid = 0;
    bool demo = false;
    bool subwoofer = false, twoWay = false, threeWay = false, coaxial = false;
    QString name, model, serial;
    // The level is in tenths of a dB and the axis in steps of 4 degrees, the units of the two
    // sliders that show them.
    int unit = 0, input = 0, level10 = 0, axis = 0, placement = 0;
    bool extraGainShown = false;
    int extraGain = 0;
    // The compensation word: the low byte is the index of the placement list and bit 0x10000 the
    // tick of the top compensation. changeCompensation builds the same word.
    int word = 0;
    std::vector<CQuKLoudspeakerView::BandValues> bands;
    QString distance, levelText, delay;
    std::vector<double> response;
};

// The pointer is set before the subwoofer and memory parts are built, so of() already answers
// while they are being made.
void KvtConnectAcousticEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* window)
{
    auto* editor = new CQuKAcousticEditor(controller, window);
    gEditor = editor;
    editor->m_subwoofer = new CQuKSubwooferEditor(controller, window, editor);
    KvtConnectAcousticMemory(controller, editor);
    window->connectAction(window->ui()->m_pAcousticSettingsButton, [editor] { editor->acousticSetup(true); });
}

// Ignores the controller it is given, since there is one editor per process. Answers null before
// the editor is connected and after it has been deleted.
CQuKAcousticEditor* CQuKAcousticEditor::of(const CQuKSystemController*) { return gEditor.data(); }

CQuKAcousticEditor::CQuKAcousticEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* setup)
    : QObject(controller)
    , m_controller(controller)
    , m_setup(setup)
    , m_window(std::make_unique<CQuKMonitorWindow>())
{
    setObjectName(QStringLiteral("CQuKAcousticEditor"));
    // The controller keeps the cancel callback, so the callback checks through a QPointer that the
    // editor still exists before it calls into it.
    QPointer<CQuKAcousticEditor> self(this);
    controller->setAcousticEditor(m_window.get(), {[self] {
                                      if (self)
                                          self->cancelMonitor();
                                  }});
    // The wheel over the level panel moves the main level, as over the setup window's.
    m_window->ui()->m_pLoudspeakerDrawer->setSlider(controller->getMainWindow()->levelControl());
    connectControls();
    connectFilters();
    m_window->ensurePolished();
}

CQuKAcousticEditor::~CQuKAcousticEditor() = default;

CQuKLoudspeakerView* CQuKAcousticEditor::view() const { return m_window->ui()->m_pLoudspeakerView; }

bool CQuKAcousticEditor::isOpen() const { return m_window->isVisible(); }

// Work runs on the engine worker and must not touch widgets, so callers copy what they need from
// the window into the lambda first. The second function updates the window, with results passed
// through a shared_ptr that both lambdas hold. Several methods rely on jobs running in the order
// they were queued.
void CQuKAcousticEditor::job(std::function<void()> work, std::function<void()> then)
{
    KvtWorkerJob(this, m_jobs, std::move(work), std::move(then));
}

bool CQuKAcousticEditor::dimOn() const { return m_controller->getMainWindow()->ui()->m_pDimButton->isChecked(); }

int CQuKAcousticEditor::mainPosition() const { return m_controller->level()->position(); }

// The index is 0 pink, 1 tweeter, 2 middle, 3 woofer, the order in which SetMonTestItems takes its
// flags. It is not checked, so callers must stay within 0..3.
bool CQuKAcousticEditor::testState(int which) const
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    const QAbstractButton* buttons[] = {ui->m_pTestPinkMonitor, ui->m_pTestTweeterMonitor, ui->m_pTestMiddleMonitor,
                                        ui->m_pTestWooferMonitor};
    return buttons[which]->isChecked();
}

// Column 0 is the new settings, anything else the old ones. Setting the button from code does not
// emit idClicked, so changeModified does not run and the engine does not switch its settings; a
// caller that needs this must call changeModified itself.
void CQuKAcousticEditor::setSwitch(int column)
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    (column == 0 ? ui->m_pModifiedNew : ui->m_pModifiedOld)->setChecked(true);
}

// Changes the look of the window and nothing in the engine: the switch goes to the new settings
// and Apply becomes available. The edit itself is sent by the caller's own job.
void CQuKAcousticEditor::markNew()
{
    setSwitch(0);
    m_window->ui()->m_pButtonApply->setEnabled(true);
}

// ---- Wiring ---------------------------------------------------------------------------------------

void CQuKAcousticEditor::connectControls()
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    auto* group = new QButtonGroup(m_window.get());
    group->addButton(ui->m_pModifiedNew, 0);
    group->addButton(ui->m_pModifiedOld, 1);
    ui->m_pModifiedOld->setChecked(true);
    // Each list entry carries its own index as data, which the handlers read back as the engine's
    // value.
    for (int i = 0; i < 2; ++i)
        ui->m_pDistanceTypeMonitor->setItemData(i, i);
    for (int i = 0; i < 5; ++i)
        ui->m_pInputTypeMonitor->setItemData(i, i);
    for (int i = 0; i < 4; ++i) {
        ui->m_pPresetTypeMonitor->setItemData(i, i);
        ui->m_pOptionalSensitivity->setItemData(i, i);
    }
    // Steps of 4 degrees, so the slider covers -40 to 40 degrees. The opening clamps the engine's
    // value to these same limits.
    ui->m_pTrackBar_Axis->setRange(-10, 10);
    ui->m_pCover->hide();

    // valueChanged also fires when code sets the slider, not just for the mouse, wheel and keys.
    // Code that fills a slider without wanting a send must therefore block its signals.
    connect(ui->m_pTrackBar_Axis, &QSlider::valueChanged, this, [this] { changeVerticalAxis(); });
    connect(ui->m_pTrackBar_Sensitivity, &QSlider::valueChanged, this, [this] { changeSensitivityMonitor(); });
    auto onCommit = [this](QLineEdit* field, std::function<void()> action) {
        // The filter gives the field its Escape key, which puts the present value back.
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, [field, action] {
            if (!field->isModified())
                return; // only a user's edit commits
            // Cleared before the action runs, so that losing the focus after a Return does not
            // commit the same text a second time. Texts set from code clear this flag too and so
            // do not commit either.
            field->setModified(false);
            action();
        });
    };
    onCommit(ui->m_pVerticalAxisField, [this] { textActionVerticalAxisMonitor(); });
    onCommit(ui->m_pSensitivityMonitorField, [this] { textActionLevelSensitivityMonitor(); });
    onCommit(ui->m_pDistanceField, [this] { readDistance(); });
    // activated fires for a choice by the user and not for setCurrentIndex, so filling the lists
    // at opening sends nothing.
    connect(ui->m_pDistanceTypeMonitor, qOverload<int>(&QComboBox::activated), this, [this] { changeDistanceType(); });
    connect(ui->m_pInputTypeMonitor, qOverload<int>(&QComboBox::activated), this, [this] { changeInputMonitor(); });
    connect(ui->m_pPresetTypeMonitor, qOverload<int>(&QComboBox::activated), this,
            [this] { changeCompensation(m_window->ui()->m_pPresetTypeMonitor); });
    connect(ui->m_pTopCompensation, &QAbstractButton::clicked, this,
            [this] { changeCompensation(m_window->ui()->m_pTopCompensation); });
    connect(ui->m_pOptionalSensitivity, qOverload<int>(&QComboBox::activated), this,
            [this] { changeOptionalSensitivity(); });
    for (QAbstractButton* test : {static_cast<QAbstractButton*>(ui->m_pTestPinkMonitor),
                                  static_cast<QAbstractButton*>(ui->m_pTestTweeterMonitor),
                                  static_cast<QAbstractButton*>(ui->m_pTestMiddleMonitor),
                                  static_cast<QAbstractButton*>(ui->m_pTestWooferMonitor)})
        connect(test, &QAbstractButton::clicked, this, [this] { changeTestCheck(); });
    connect(ui->m_pSoloButton, &QAbstractButton::clicked, this, [this] { soloClick(); });
    // idClicked comes from a user's click alone, which keeps setSwitch free of engine calls.
    connect(group, &QButtonGroup::idClicked, this, [this] { changeModified(); });
    connect(ui->m_pButtonApply, &QAbstractButton::clicked, this, [this] { apply(); });
    connect(ui->m_pButtonOK, &QAbstractButton::clicked, this, [this] { clickOkMonitor(); });
    connect(ui->m_pButtonCancel, &QAbstractButton::clicked, this, [this] { cancelMonitor(); });
    connect(ui->m_pHelpButton, &QAbstractButton::clicked, this, [] {
        if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
            main->KVTHelp(); // page 46, the system controller's answer for this window
    });
    // The close box acts as OK while there is something to ask about, else as Cancel.
    // Queued: the window cannot be closed from inside its own close event.
    connect(
        m_window.get(), &KvtControllerWindow::closeRequested, this,
        [this] {
            if (m_controller->shouldAskForSave())
                clickOkMonitor();
            else
                cancelMonitor();
        },
        Qt::QueuedConnection);
    ui->m_pQValueMonitor->setSelf([this] { performMouseUp(); });
}

// Returning true swallows the Escape, so it goes no further than the field and does not reach the
// window. Other keys and other widgets take the normal path.
bool CQuKAcousticEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (auto* field = qobject_cast<QLineEdit*>(watched)) {
            restoreField(field);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Drops what was typed and writes the value in force again. The axis comes straight from the
// slider, the level and distance come back from the engine by a job, and fields not named here are
// refreshed together by updateValuesLoudspeaker.
void CQuKAcousticEditor::restoreField(QLineEdit* field)
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    // Must come first: with the flag still set, the field would commit the abandoned text on
    // losing the focus.
    field->setModified(false);
    if (field == ui->m_pVerticalAxisField) {
        field->setText(QString::number(ui->m_pTrackBar_Axis->value() * 4));
    } else if (field == ui->m_pSensitivityMonitorField) {
        // This sends the slider's level again and, through markNew, also moves the switch to the
        // new settings.
        changeSensitivityMonitor();
    } else if (field == ui->m_pDistanceField) {
        auto texts = std::make_shared<std::array<Text, 2>>();
        job(
            [texts] {
                bool a = true, b = false;
                CEngineAPI::ChangeDistance((*texts)[0].data(), (*texts)[1].data(), a, b);
            },
            [this, texts] {
                m_window->ui()->m_pDistanceField->setText(FromEngine((*texts)[0]));
                m_window->ui()->m_pDelayField->setText(FromEngine((*texts)[1]));
            });
    } else {
        updateValuesLoudspeaker();
    }
}

// ---- Opening --------------------------------------------------------------------------------------

void CQuKAcousticEditor::acousticSetup(bool fromSetupWindow)
{
    if (isOpen() || m_setup == nullptr || (m_subwoofer != nullptr && m_subwoofer->isOpen()))
        return;
    m_controller->getMainWindow()->ui()->m_pMainSliderValue->clearFocus();
    // The loudspeakers play their stored settings again before editing.
    KvtByPassEqOff(m_controller);
    resetReadingFromNVRamFlag();
    m_controller->EditingLoudLostPutDialog(false); // one owed to an earlier opening
    checkAndEnableTheIREButton();

    auto o = std::make_shared<Opening>();
    // The slider's limits are fetched here because the job may not read widgets.
    const int axisLow = m_window->ui()->m_pTrackBar_Axis->minimum();
    const int axisHigh = m_window->ui()->m_pTrackBar_Axis->maximum();
    job(
        [o, axisLow, axisHigh] {
            o->rid = CEngineAPI::GetCurrentID();
            if (o->rid == 0)
                return;
            o->demo = CEngineAPI::CheckDemo();
            CEngineAPI::ResetCanShowMain();
            // Skipped in demo mode, like the later frames of this opening.
            if (!o->demo)
                CEngineAPI::GroupMode(unsigned(o->rid), true, false, true);
            o->subwoofer = CEngineAPI::SubwooferType();
            if (o->subwoofer)
                return; // the subwoofer window fills itself
            // The three-way question is asked only when the two-way one failed, and the coaxial
            // one only for a three-way model, so at most one of the two types is set.
            o->twoWay = CEngineAPI::TwoWayType();
            o->threeWay = !o->twoWay && CEngineAPI::ThreeWayType();
            if (!o->twoWay && !o->threeWay)
                return;
            o->coaxial = o->threeWay && CEngineAPI::CoAxial(o->rid);
            CEngineAPI::StartMonitorSetup();
            Text name{}, model{}, serial{}, hardware{}, controller{}, dsp{};
            CEngineAPI::GetLoudspeakerString(name.data(), model.data(), serial.data(), hardware.data(),
                                             controller.data(), dsp.data());
            o->name = FromEngine(name);
            o->model = FromEngine(model);
            o->serial = FromEngine(serial);
            // The setup-load flag covers the reads up to ResetSetupLoad. performMouseUp counts an
            // edit as a change only while this flag is clear.
            CEngineAPI::SetSetupLoad();
            CEngineAPI::DistanceUnit(false, o->unit);
            o->input = CEngineAPI::GetMonInput();
            CEngineAPI::ReadMonData(0, o->level10, o->axis, o->placement);
            // Keeps the level within what the slider can show: -350 becomes -300 and 20 becomes 0.
            // The clamped value, not the one read, is what ChangeLevel gets further down.
            o->level10 = std::clamp(o->level10, kLevelMostTenths, 0);
            o->axis = std::clamp(o->axis, axisLow, axisHigh);
            // The optional sensitivity is read for three-way models that support it; otherwise its
            // panel stays hidden.
            if (o->threeWay && CEngineAPI::getModelSupportsDBM(model.data())) {
                o->extraGainShown = true;
                CEngineAPI::getExtraGain(o->extraGain);
            }
            CEngineAPI::GetCompensations(true, o->word);
            for (int band = 0; band < kvt_graph::kBands; ++band) {
                int hz = 0;
                double dB = 0.0, q = 0.0;
                // Stops at the first band the engine does not answer, so the list can be shorter
                // than kBands but has no gaps: entry i is band i.
                if (!CEngineAPI::GetAllMonFilterValues(band, hz, dB, q))
                    break;
                o->bands.push_back({hz, dB, q});
            }
            // Must be cleared before the three Change calls below, or they would run as part of
            // loading.
            CEngineAPI::ResetSetupLoad();
            Text distance{}, delay{}, level{}, axis{};
            CEngineAPI::GetDistance(distance.data());
            bool changed = true, changed2 = false;
            // The setup-load flag is clear again: level, distance and tweeter delay are sent.
            CEngineAPI::ChangeLevel(level.data(), o->level10, changed, changed2);
            CEngineAPI::ChangeDistance(distance.data(), delay.data(), changed, changed2);
            CEngineAPI::ChangeMonAxis(axis.data(), o->axis, changed, changed2);
            o->distance = FromEngine(distance);
            o->delay = FromEngine(delay);
            o->levelText = FromEngine(level);
            if (!o->demo) {
                CEngineAPI::GroupMode(unsigned(o->rid), true, false, true);
                CEngineAPI::SendMonitorInput(unsigned(o->rid), o->input);
            }
            // The buffer gets its full size first because the engine writes through the bare
            // pointer. The response is read last, after the values above have been sent.
            o->response.assign(size_t(kvt_graph::kResponseValues), 0.0);
            CEngineAPI::GetResponseData(o->response.data());
        },
        [this, o, fromSetupWindow] {
            // The job stopped early for a subwoofer, so apart from the ID and the demo flag
            // nothing was read; the flag is handed on.
            if (o->rid != 0 && o->subwoofer && m_subwoofer != nullptr) {
                m_subwoofer->acousticSetup(fromSetupWindow, o->demo);
                return;
            }
            if (o->rid == 0 || (!o->twoWay && !o->threeWay))
                return; // nothing selected, a subwoofer, or a model without this window
            showMonitor(*o, fromSetupWindow);
        });
}

// Arranges the notch rows for the model. It runs at each opening, so both branches set everything
// the other may have changed: the positions of rows 3 and 4, the visibility of the three-way
// controls, the cover and the axis panel.
void CQuKAcousticEditor::layoutForModel(bool threeWay, bool coaxial)
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    struct Row {
        QWidget* button;
        QWidget* fields[3];
    };
    const Row rows[] = {
        {ui->m_pNotch3, {ui->m_pLoudNotch3FreqField, ui->m_pLoudNotch3GainField, ui->m_pLoudNotch3QField}},
        {ui->m_pNotch4, {ui->m_pLoudNotch4FreqField, ui->m_pLoudNotch4GainField, ui->m_pLoudNotch4QField}},
        {ui->m_pNotch5, {ui->m_pLoudNotch5FreqField, ui->m_pLoudNotch5GainField, ui->m_pLoudNotch5QField}},
        {ui->m_pNotch6, {ui->m_pLoudNotch6FreqField, ui->m_pLoudNotch6GainField, ui->m_pLoudNotch6QField}},
    };
    // Frames are kept bottom-up in the rows' area, as the model's positions are given.
    const int height = ui->m_pNotchRows->height();
    // Turns a height measured from the bottom into Qt's measure from the top. In an area 120 high,
    // a widget 20 high at y 40 gets its top edge at 120 - 40 - 20 = 60.
    auto place = [height](QWidget* w, int x, int y) { w->move(x, height - y - w->height()); };
    auto x = [](QWidget* w) { return w->x(); };
    const QList<QWidget*> threeWayOnly = {
        ui->m_pNotch5,           ui->m_pLoudNotch5FreqField, ui->m_pLoudNotch5GainField, ui->m_pLoudNotch5QField,
        ui->m_pNotch6,           ui->m_pLoudNotch6FreqField, ui->m_pLoudNotch6GainField, ui->m_pLoudNotch6QField,
        ui->m_pTestMiddleMonitor};
    if (!threeWay) {
        // Notches 3 and 4 take exactly the frames of the rows of notches 5 and 6.
        for (int r = 0; r < 2; ++r) {
            // Index r + 2 leads from notch 3 to 5 and from notch 4 to 6. Rows 5 and 6 are not
            // moved here, so their frames stay valid as the source for later openings.
            rows[r].button->setGeometry(rows[r + 2].button->geometry());
            for (int f = 0; f < 3; ++f)
                rows[r].fields[f]->setGeometry(rows[r + 2].fields[f]->geometry());
        }
        for (QWidget* w : threeWayOnly)
            w->hide();
        ui->m_pCover->hide();
        ui->m_pAxis->show();
        return;
    }
    for (QWidget* w : threeWayOnly)
        w->show();
    // Bottom-up heights of rows 3 and 4. The fields have their own values, 2 and 3 points above
    // those of the buttons.
    const int yButtons[2] = {40, 13};
    const int yFields[2] = {42, 16};
    for (int r = 0; r < 2; ++r) {
        place(rows[r].button, x(rows[r].button), yButtons[r]);
        for (int f = 0; f < 3; ++f)
            place(rows[r].fields[f], x(rows[r].fields[f]), yFields[r]);
    }
    // The cover and the axis panel exclude each other: a coaxial model shows the cover and has no
    // axis control.
    ui->m_pCover->setVisible(coaxial);
    ui->m_pAxis->setVisible(!coaxial);
    // Showing a widget does not change its place among its siblings, so the cover is brought to
    // the top to hide what lies beneath it.
    if (coaxial)
        ui->m_pCover->raise();
}

// Fills the window from what the job read, then moves the level controls over and shows it. The
// order matters: values go in with signals blocked, the switch is set to the old settings after
// the steps that could change it, and the setup window is hidden last.
void CQuKAcousticEditor::showMonitor(const Opening& o, bool fromSetupWindow)
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    m_demo = o.demo;
    m_threeWay = o.threeWay;
    layoutForModel(o.threeWay, o.coaxial);
    ui->m_pLoudName->setText(QStringLiteral("%1, %2, %3").arg(o.name, o.model, o.serial));
    // The name is free text, and plain format keeps Qt from reading markup in it.
    ui->m_pLoudName->setTextFormat(Qt::PlainText);
    {
        // Without the blockers the two setValue calls would send axis and level again and mark the
        // fresh window as edited.
        const QSignalBlocker b1(ui->m_pTrackBar_Axis), b2(ui->m_pTrackBar_Sensitivity);
        // Kept even when the list has no such entry, because this number is sent again when solo
        // ends and when the window closes.
        m_inputTag = o.input;
        if (o.input >= 0 && o.input < ui->m_pInputTypeMonitor->count())
            ui->m_pInputTypeMonitor->setCurrentIndex(o.input);
        ui->m_pTrackBar_Axis->setValue(o.axis);
        ui->m_pTrackBar_Sensitivity->setValue(o.level10);
        m_unitTag = o.unit;
        ui->m_pDistanceTypeMonitor->setCurrentIndex(o.unit != 0 ? 1 : 0);
        ui->m_pPanelOptionalSensitivity->setVisible(o.extraGainShown);
        if (o.extraGainShown) {
            // The gain comes in steps of 6 and the list in steps of 1: 12 gives entry 2. A result
            // outside 0..3 leaves the list as it is.
            m_extraTag = o.extraGain / 6;
            if (m_extraTag >= 0 && m_extraTag < 4)
                ui->m_pOptionalSensitivity->setCurrentIndex(m_extraTag);
        }
        // For a word of 0x10002 the low byte selects entry 2 and bit 0x10000 ticks the top
        // compensation.
        const int placement = o.word & 0xFF;
        if (placement >= 0 && placement < 4)
            ui->m_pPresetTypeMonitor->setCurrentIndex(placement);
        ui->m_pTopCompensation->setChecked((o.word & 0x10000) != 0);
    }
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(ui->m_pTestPinkMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestTweeterMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestMiddleMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestWooferMonitor), static_cast<QAbstractButton*>(ui->m_pSoloButton)})
        b->setChecked(false);
    // Setting the buttons above from code emits no clicked signal, so no test or solo command went
    // out.
    view()->initialize(o.threeWay, o.bands);
    ui->m_pButtonApply->setEnabled(false);
    hShelve3Click();
    ui->m_pDistanceField->setText(o.distance);
    ui->m_pDelayField->setText(o.delay);
    ui->m_pSensitivityMonitorField->setText(o.levelText);
    ui->m_pVerticalAxisField->setText(QString::number(o.axis * 4));
    // Set from the start, which makes the close box take the OK path. The question itself also
    // needs Apply to be enabled, so an untouched window still closes without one.
    m_controller->setShouldAskForSave(true);
    ui->m_pButtonApply->setEnabled(false);
    // The window starts on the stored settings; the first edit moves the switch through markNew.
    setSwitch(1);

    // The level controls move from the setup window's panel into this window's.
    if (m_setup)
        m_window->putInPanel(m_setup->takeFromPanel());
    m_controller->setWindow(m_window.get());
    view()->setFlagBezierNotRequired();
    view()->apply();
    view()->setResponse(o.response);
    m_window->adjustSize();
    KvtCentreOnScreen(m_window.get(), kWindowShift);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Hidden only after this window is up, so one of the two is on screen throughout.
    if (fromSetupWindow && m_setup)
        m_setup->hide(); // back with the way out of this window
    emit monitorShown();
}

// ---- General controls ------------------------------------------------------------------------------

void CQuKAcousticEditor::changeVerticalAxis()
{
    const int steps = m_window->ui()->m_pTrackBar_Axis->value();
    m_controller->setShouldAskForSave(true);
    job([steps] {
        Text text{};
        bool a = true, b = false;
        CEngineAPI::ChangeMonAxis(text.data(), steps, a, b);
    });
    markNew();
    m_window->ui()->m_pVerticalAxisField->setText(QString::number(steps * 4));
}

void CQuKAcousticEditor::textActionVerticalAxisMonitor()
{
    const std::optional<Text> text = FieldText(m_window->ui()->m_pVerticalAxisField);
    if (!text) {
        // A text that is too long is not parsed; the slider's value is sent again and replaces it
        // in the field.
        changeVerticalAxis();
        return;
    }
    auto parsed = std::make_shared<std::optional<double>>();
    job(
        [text, parsed] {
            // The captured text is const inside the lambda, while the parser takes a writable
            // buffer.
            Text copy = *text;
            char key = kReturn;
            double value = 0.0;
            // A result of 1 means the text was taken as a number. Otherwise parsed stays empty and
            // the slider keeps its value.
            if (CEngineAPI::Sensitivity_Edited(copy.data(), key, value) == 1)
                *parsed = value;
        },
        [this, parsed] {
            Ui::CQuKMonitorWindow* ui = m_window->ui();
            if (parsed->has_value()) {
                // The fraction is dropped before the rounding to steps: 13.9 becomes 13, then 3
                // steps, which is 12 degrees. 50 gives 13 steps, which the slider limits to 10, or
                // 40 degrees.
                const int steps = AxisSteps(int(std::trunc(**parsed)));
                // The call below does the sending, so the slider stays silent to avoid a second
                // send. The slider's own signal would not be enough, because it does not fire when
                // the typed angle rounds to the present step.
                const QSignalBlocker block(ui->m_pTrackBar_Axis);
                ui->m_pTrackBar_Axis->setValue(steps);
            }
            changeVerticalAxis(); // sends the slider's value and writes its angle
        });
}

// Sends the slider's level and shows the text the engine makes of it once the job is done. The
// curve does not wait for that and gets the level at once in dB: -125 gives -12.5.
void CQuKAcousticEditor::changeSensitivityMonitor()
{
    markNew();
    m_controller->setShouldAskForSave(true);
    const int tenths = m_window->ui()->m_pTrackBar_Sensitivity->value();
    auto text = std::make_shared<Text>();
    job(
        [tenths, text] {
            bool a = true, b = false;
            CEngineAPI::ChangeLevel(text->data(), tenths, a, b);
        },
        [this, text] { m_window->ui()->m_pSensitivityMonitorField->setText(FromEngine(*text)); });
    setTheGainLevel(float(tenths) / 10.0f);
}

void CQuKAcousticEditor::textActionLevelSensitivityMonitor()
{
    const std::optional<Text> text = FieldText(m_window->ui()->m_pSensitivityMonitorField);
    if (!text) {
        changeSensitivityMonitor();
        markNew();
        return;
    }
    auto parsed = std::make_shared<std::optional<double>>();
    job(
        [text, parsed] {
            Text copy = *text;
            char key = kReturn;
            double value = 0.0;
            if (CEngineAPI::Sensitivity_Edited(copy.data(), key, value) == 1)
                *parsed = value;
        },
        [this, parsed] {
            Ui::CQuKMonitorWindow* ui = m_window->ui();
            // Without a parsed value the 1.0 is a filler; the check for a value below sends that
            // case to the slider's level.
            double tenths = parsed->has_value() ? **parsed * 10.0 : 1.0;
            if (tenths > 0.0)
                tenths = -tenths; // a level is an attenuation: 3 means -3 dB
            // Typed 12.5 becomes 125, then -125, and is taken. Typed 31 becomes -310, which is
            // below -300, so the slider's level is written back instead.
            if (parsed->has_value() && tenths >= kLevelMostTenths) {
                const int level = int(tenths);
                {
                    // This branch sends the level and writes the text itself; a signal from the
                    // slider would do both again.
                    const QSignalBlocker block(ui->m_pTrackBar_Sensitivity);
                    ui->m_pTrackBar_Sensitivity->setValue(level);
                }
                ui->m_pSensitivityMonitorField->setText(QString::asprintf("%.1f", tenths / 10.0));
                m_controller->setShouldAskForSave(true);
                job([level] {
                    Text out{};
                    bool a = true, b = false;
                    CEngineAPI::ChangeLevel(out.data(), level, a, b);
                });
                setTheGainLevel(float(level) / 10.0f);
            } else {
                changeSensitivityMonitor(); // the slider's value again, and its text
            }
            markNew();
        });
}

// Gives the typed distance to the engine and then asks for both texts, so that distance and delay
// come from the same call. A text that is too long skips the parsing, and the field gets the
// engine's present distance back.
void CQuKAcousticEditor::readDistance()
{
    markNew();
    const std::optional<Text> typed = FieldText(m_window->ui()->m_pDistanceField);
    auto texts = std::make_shared<std::array<Text, 2>>();
    job(
        [typed, texts] {
            if (typed) {
                Text copy = *typed;
                char key = kReturn;
                CEngineAPI::DistanceEdited(copy.data(), key);
            }
            bool a = true, b = false;
            CEngineAPI::ChangeDistance((*texts)[0].data(), (*texts)[1].data(), a, b);
        },
        [this, texts] {
            m_window->ui()->m_pDistanceField->setText(FromEngine((*texts)[0]));
            m_window->ui()->m_pDelayField->setText(FromEngine((*texts)[1]));
        });
}

// Changes the unit in which the distance is shown and typed. The order inside the job is
// essential: an open entry is parsed in the old unit, then the unit changes, then the texts are
// fetched in the new one.
void CQuKAcousticEditor::changeDistanceType()
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    const int unit = ui->m_pDistanceTypeMonitor->currentData().toInt();
    m_unitTag = unit;
    // Read before the job is queued, because the worker may not touch the field.
    const QString field = ui->m_pDistanceField->text();
    auto texts = std::make_shared<std::array<Text, 2>>();
    job(
        [unit, field, texts] {
            bool a = true, b = false;
            Text present{}, delay{};
            CEngineAPI::ChangeDistance(present.data(), delay.data(), a, b);
            // A difference from the engine's own text is the sign of an entry that has not been
            // taken yet.
            if (FromEngine(present) != field) {
                // A distance typed and not yet entered is taken in the old unit first.
                Text typed{};
                const QByteArray bytes = field.toUtf8();
                std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), qsizetype(typed.size() - 1)),
                            typed.begin());
                char key = kReturn;
                CEngineAPI::DistanceEdited(typed.data(), key);
            }
            // The engine call takes a variable here, since the same function also reads the unit
            // when its first argument is false.
            int value = unit;
            CEngineAPI::DistanceUnit(true, value);
            CEngineAPI::ChangeDistance((*texts)[0].data(), (*texts)[1].data(), a, b);
        },
        [this, texts] {
            m_window->ui()->m_pDistanceField->setText(FromEngine((*texts)[0]));
            m_window->ui()->m_pDelayField->setText(FromEngine((*texts)[1]));
        });
}

// Takes effect on the loudspeaker directly and leaves the switch and Apply alone. The tag
// remembers the choice for the calls that send the input again later.
void CQuKAcousticEditor::changeInputMonitor()
{
    const int input = m_window->ui()->m_pInputTypeMonitor->currentData().toInt();
    m_inputTag = input;
    job([input] { CEngineAPI::SendMonitorInput(unsigned(CEngineAPI::GetCurrentID()), input); });
}

void CQuKAcousticEditor::changeTestCheck()
{
    const bool pink = testState(0), tweeter = testState(1), middle = testState(2), woofer = testState(3);
    job([pink, tweeter, middle, woofer] { CEngineAPI::SetMonTestItems(pink, tweeter, middle, woofer); });
}

// Serves both the placement list and the tick, and builds the whole word from the two whichever
// was used. Entry 2 with the tick gives 0x10002.
void CQuKAcousticEditor::changeCompensation(QObject*)
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    int word = ui->m_pPresetTypeMonitor->currentData().toInt();
    if (ui->m_pTopCompensation->isChecked()) {
        word += 0x10000;
        setQSlider(1.3); // the desktop notch's Q
    }
    job([word] {
        bool a = true, b = false;
        CEngineAPI::SetCompensations(true, word, a, b);
    });
    // Queued behind the job above, so the bands are read after the engine has the new
    // compensation.
    reloadBands();
    markNew();
    // markNew has to run first: changeModified looks at the switch, and would load the old
    // settings over the change if it still stood there. Its job then decides whether Apply stays
    // enabled.
    changeModified();
}

void CQuKAcousticEditor::changeOptionalSensitivity()
{
    markNew();
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    m_extraTag = ui->m_pOptionalSensitivity->currentData().toInt();
    m_controller->setShouldAskForSave(true);
    const int gain = m_extraTag * 6;
    const bool pink = testState(0), tweeter = testState(1), middle = testState(2), woofer = testState(3);
    job([gain, pink, tweeter, middle, woofer] {
        // The gain is set with all three drivers switched on, and the user's test choice returns
        // right after it. Both are in one job, so no other job can run in between.
        CEngineAPI::SetMonTestItems(pink, true, true, true);
        bool a = true, b = false;
        CEngineAPI::setExtraGain(gain, a, b);
        CEngineAPI::SetMonTestItems(pink, tweeter, middle, woofer);
    });
}

// Leaving solo takes more than entering it: the selection is applied again, then group mode and
// the remembered input are sent to the current loudspeaker. The dim state and main level follow in
// either case, also in demo mode.
void CQuKAcousticEditor::soloClick()
{
    const bool on = m_window->ui()->m_pSoloButton->isChecked();
    if (!demo()) {
        if (on) {
            job([] { CEngineAPI::SoloCurrent(); });
        } else {
            m_controller->tableViewSelectionDidChangeGroup();
            const int input = m_inputTag;
            job([input] {
                const unsigned rid = unsigned(CEngineAPI::GetCurrentID());
                CEngineAPI::GroupMode(rid, true, false, true);
                CEngineAPI::SendMonitorInput(rid, input);
            });
        }
    }
    const bool dim = dimOn();
    const int position = mainPosition();
    job([dim, position] { CEngineAPI::DimVolume(dim, position); });
}

// Switches the engine between the edited and the stored settings to compare them by ear. Apply
// becomes available only on the new side, and only when the engine reports a change.
void CQuKAcousticEditor::changeModified()
{
    const bool edited = m_window->ui()->m_pModifiedNew->isChecked();
    auto changed = std::make_shared<bool>(false);
    job(
        [edited, changed] {
            // This test state holds while the settings are exchanged; changeTestCheck at the end
            // queues the user's own choice behind this job.
            CEngineAPI::SetMonTestItems(false, true, true, true);
            if (edited) {
                CEngineAPI::LoadNewSettings();
                *changed = CEngineAPI::GetSetupChanged();
            } else {
                CEngineAPI::LoadOldSettings();
            }
        },
        [this, edited, changed] { m_window->ui()->m_pButtonApply->setEnabled(edited && *changed); });
    // On the old side the answer is known already, so the button does not wait for the job.
    if (!edited)
        m_window->ui()->m_pButtonApply->setEnabled(false);
    // Must stay after the job above, or the fixed test state would remain in force.
    changeTestCheck();
}

// Takes the edited values over as the setup and saves the file, with the window left open. Refused
// while a reading is in progress.
void CQuKAcousticEditor::apply()
{
    if (m_bReadingFlag.load())
        return;
    // With this cleared, OK asks no question and the close box takes the Cancel path until the
    // next edit sets it again.
    m_controller->setShouldAskForSave(false);
    const bool threeWay = m_threeWay;
    auto response = std::make_shared<std::vector<double>>(size_t(kvt_graph::kResponseValues), 0.0);
    job(
        [threeWay, response] {
            if (threeWay)
                CEngineAPI::ChangeThreeWaySetupData();
            else
                CEngineAPI::ChangeTwoWaySetupData();
            CEngineAPI::ResetSetupChanged();
            CEngineAPI::SetSetupLoad();
            CEngineAPI::ResetSetupLoad();
            CEngineAPI::GetResponseData(response->data());
        },
        [this, response] {
            view()->apply();
            view()->setResponse(*response);
        });
    // The edits have become the stored settings, so the switch returns to the old side, and the
    // next edit starts a new comparison.
    setSwitch(1);
    m_window->ui()->m_pButtonApply->setEnabled(false);
    m_controller->saveFile(); // queued behind the job above
}

// Called by the Q control when the mouse is released. The response is computed here once and not
// during the drag, and only if the drag really changed a Q, which m_bMonitorQAction tells.
void CQuKAcousticEditor::performMouseUp()
{
    m_controller->setShouldAskForSave(true);
    if (m_bMonitorQAction) {
        if (!demo())
            job([] {
                // Values set while a setup is loading are not edits, so they do not count as a
                // change.
                if (!CEngineAPI::GetSetupLoad())
                    CEngineAPI::SetSetupChanged();
            });
        view()->setUpDrawing(); // the response computed afresh
        m_bMonitorQAction = false;
    }
}

// ---- Leaving --------------------------------------------------------------------------------------

void CQuKAcousticEditor::leavingNetwork()
{
    if (demo())
        return;
    const int input = m_inputTag;
    const bool dim = dimOn();
    const int position = mainPosition();
    auto inputNow = std::make_shared<int>(input);
    job(
        [input, dim, position, inputNow] {
            const unsigned rid = unsigned(CEngineAPI::GetCurrentID());
            CEngineAPI::GroupMode(rid, true, false, true);
            CEngineAPI::SendMonitorInput(rid, input);
            CEngineAPI::SetMonTestItems(false, false, false, false);
            *inputNow = CEngineAPI::GetMonInput();
            CEngineAPI::DimVolume(dim, position);
        },
        [this, inputNow] { m_inputTag = *inputNow; });
}

// Swaps this window for the setup window. Cancel passes true to have the selection applied before
// the panel moves; the OK paths pass false and apply it themselves.
void CQuKAcousticEditor::backToSetupWindow(bool selectionBeforePanel)
{
    if (!m_setup)
        return;
    m_controller->AddLoudspeakers();
    if (selectionBeforePanel)
        m_controller->tableViewSelectionDidChange();
    // The level controls exist once and travel between the windows, so they must leave this window
    // before it closes.
    m_setup->putInPanel(m_window->takeFromPanel());
    KvtReturnToSetupWindow(m_controller); // the setup window in front, this window closed
    m_window->closeNow();
}

void CQuKAcousticEditor::finishClosing()
{
    // The status thread raises no lost-loudspeaker alert until the jobs of the closing are done.
    job({}, [this] {
        m_controller->closeSubOperation().store(false);
        emit monitorClosed();
    });
}

// Leaves at once when there is nothing to decide, otherwise asks first. A second click while the
// question is up is ignored.
void CQuKAcousticEditor::clickOkMonitor()
{
    if (m_sheetUp)
        return;
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    // Both conditions are needed: the first is already true after opening, and the second tells
    // whether there are edits that were not applied.
    if (m_controller->shouldAskForSave() && ui->m_pButtonApply->isEnabled()) {
        if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
            main->setDialogDisplayed();
        m_sheetUp = true;
        // The sheet answers later, and the editor may be gone by then.
        QPointer<CQuKAcousticEditor> self(this);
        ShowAlertSheet(m_window.get(),
                       {"KVT", "ManualAcousticSaveConfirm", "OK_String", "Don't_Write_String", "Cancel_String"},
                       [self](int answer) {
                           if (self)
                               self->sheetDidEndOKMonitor(answer);
                       });
        return;
    }
    // Set before the closing jobs are queued and cleared by finishClosing after the last of them.
    m_controller->closeSubOperation().store(true);
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(ui->m_pTestPinkMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestTweeterMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestWooferMonitor), static_cast<QAbstractButton*>(ui->m_pSoloButton)})
        b->setChecked(false);
    // The loudspeaker's state is restored before the windows change, while the edited loudspeaker
    // is still the current one.
    leavingNetwork();
    backToSetupWindow(false);
    m_controller->tableViewSelectionDidChangeGroup();
    m_controller->tableViewSelectionDidChange();
    finishClosing();
    closeIREWindow();
}

void CQuKAcousticEditor::sheetDidEndOKMonitor(int answer)
{
    m_sheetUp = false;
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->setDialogFalse();
    // 0 discards the edits and leaves, 1 writes them and leaves, and any other answer keeps the
    // window open with its edits.
    if (answer == 0) {
        closeIREWindow();
        cancelMonitor();
    } else if (answer == 1) {
        writeAndLeave();
    }
    m_controller->tableViewSelectionDidChangeGroup();
    m_controller->tableViewSelectionDidChange();
    // The loudspeaker went while the question was up: its alert now, ending in Cancel.
    if (isOpen())
        m_controller->EditingLoudLostPutDialog();
}

// Writes the edits to the engine's setup, saves the file and closes the window only once the save
// has succeeded. Until the save answers, the window stays up.
void CQuKAcousticEditor::writeAndLeave()
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    m_controller->closeSubOperation().store(true);
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(ui->m_pTestPinkMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestTweeterMonitor),
          static_cast<QAbstractButton*>(ui->m_pTestWooferMonitor), static_cast<QAbstractButton*>(ui->m_pSoloButton)})
        b->setChecked(false);
    // Everything the job needs from the window is copied here, after the test and solo buttons
    // have been released.
    const bool demoMode = demo();
    const bool threeWay = m_threeWay;
    const int input = m_inputTag;
    const bool dim = dimOn();
    const int position = mainPosition();
    auto inputNow = std::make_shared<int>(input);
    job(
        [demoMode, threeWay, input, dim, position, inputNow] {
            const unsigned rid = unsigned(CEngineAPI::GetCurrentID());
            if (!demoMode) {
                CEngineAPI::SendMonitorInput(rid, input);
                CEngineAPI::SetMonTestItems(false, false, false, false);
                *inputNow = CEngineAPI::GetMonInput();
                CEngineAPI::GroupMode(rid, true, false, true);
            }
            CEngineAPI::SendMonitorInput(rid, *inputNow);
            if (threeWay)
                CEngineAPI::ChangeThreeWaySetupData();
            else
                CEngineAPI::ChangeTwoWaySetupData();
            CEngineAPI::DimVolume(dim, position);
        },
        [this, inputNow] { m_inputTag = *inputNow; });
    // The one save of the setup: the old file stays until the new one is in place; a failure
    // shows its error sheet and keeps this window with its question.
    QPointer<CQuKAcousticEditor> self(this);
    // Queued behind the job above, so the file is written with the edited values already in the
    // setup.
    m_controller->saveFile([self](bool saved) {
        if (!self)
            return;
        if (!saved) {
            // The window stays, so alerts for a lost loudspeaker must work again. The engine's
            // changed flag has not been touched, and OK can be tried again.
            self->m_controller->closeSubOperation().store(false);
            return;
        }
        self->m_controller->resetSave();
        // The changed flag is cleared only now that the file holds the values.
        self->job([] {
            CEngineAPI::ResetSetupChanged();
            CEngineAPI::SetSetupLoad();
            CEngineAPI::ResetSetupLoad();
        });
        self->backToSetupWindow(false);
        self->m_controller->setShouldAskForSave(false);
        self->finishClosing();
        self->closeIREWindow();
    });
}

// The way out without keeping edits, reached from the button, the close box, the controller's
// callback and the answer 0 of the question. It does nothing while a reading runs or when the
// window is already closed, so a repeated call is harmless.
void CQuKAcousticEditor::cancelMonitor()
{
    if (m_bReadingFlag.load() || !isOpen())
        return;
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    m_controller->closeSubOperation().store(true);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->m_pTestPinkMonitor),
                               static_cast<QAbstractButton*>(ui->m_pTestTweeterMonitor),
                               static_cast<QAbstractButton*>(ui->m_pTestMiddleMonitor),
                               static_cast<QAbstractButton*>(ui->m_pTestWooferMonitor)})
        b->setChecked(false);
    // The buttons were released from code, which emits no clicked signal, so the empty test state
    // has to be sent by hand.
    changeTestCheck();
    ui->m_pSoloButton->setChecked(false);
    leavingNetwork();
    // Loads the stored settings over the edits and clears the changed flag. This also runs in demo
    // mode, where leavingNetwork sends nothing.
    job([] {
        CEngineAPI::LoadOldSettings();
        CEngineAPI::ResetSetupChanged();
    });
    backToSetupWindow(true);
    // Cleared after the setup window is back, so that later closings no longer ask about the
    // dropped edits.
    m_controller->setShouldAskForSave(false);
    finishClosing();
    closeIREWindow();
}
