/*
 * Turns the main window's level controls (main slider, three presets, mute, dim, bypass, dB
 * display panel) into engine calls and shows what the engine answers. Levels go out through a
 * LevelSender; other engine calls go through engine(), which runs a job on the EngineWorker and
 * then its follow-up on the GUI thread. Widgets and members are read before a job is queued or in
 * its follow-up, so the jobs themselves work on copies and shared results. Setting a level and
 * sending it are separate steps: setLevel() moves the model and the slider, sendLevel() posts the
 * model's position with the dim state.
 */
#include "SystemLevel.h"

#include "CEngineAPI.h"
#include "CQuKMainWindow.h"
#include "CQuKdBDisplayPanel.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "LevelControls.h"
#include "Notifier.h"
#include "WindowPlacement.h"
#include "ui_CQuKMainWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The engine's text slots: a level or preset text is a few characters, a typed text and a
// folder path take at most a path slot (304 bytes with the final NUL).
constexpr std::size_t kTextSlot = 64;
constexpr std::size_t kPathSlot = 304;
constexpr char kReturnKey = 13;
// Outside the levels handled here, so a result that starts with it and is never written reads as
// "no level". sliderText() and showSetup() also compare the engine's own answer with it.
constexpr int kRejected = -200;
constexpr int kMutedPosition = -140;
// Written to the engine by showSetup() when the presets are not to be read from the setup file.
constexpr int kDefaultPresets[3] = {-60, -80, -100};
constexpr const char* kTitleMaker = "Vartelo Kovanti";
// The mute indicator's red while every loudspeaker is muted.
const QString kMutedStyle = QStringLiteral("background-color: rgb(160, 6, 8); color: white;");

// These flags belong to the program and not to one object, so the static readers need no instance.
// While gFaderOnly is set, setSetupFile() leaves the window title alone.
std::atomic<bool> gFaderOnly{false};
std::atomic<bool> gMuteDisabled{false};
std::atomic<bool> gLevelDisabled{false};
std::atomic<bool> gBypassDisabled{false};

// A typed text in an engine text slot; none when it does not fit (refused, never cut).
std::optional<std::array<char, kPathSlot>> TextSlot(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    // The size counts UTF-8 bytes, not characters: 303 bytes fit and leave one for the final NUL,
    // 304 are refused.
    if (static_cast<std::size_t>(bytes.size()) >= kPathSlot)
        return std::nullopt;
    // The slot starts zeroed, which supplies the final NUL that the copy below does not write.
    std::array<char, kPathSlot> slot{};
    std::memcpy(slot.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return slot;
}

// A typed level below -98 dB, the lowest the engine's conversion covers (its arithmetic wraps
// below, so -150 would play at -90 dB): such a level mutes.
constexpr double kLowestTypedDb = -98.0;
// The sign is ignored: "120" and "-120" both count as -120 and are below the limit, while "98"
// gives exactly -98 and is not. A text that is no number gives false and is left for the engine to
// judge.
bool TypedBelowLowest(const QString& text)
{
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    return number && -std::fabs(value) < kLowestTypedDb;
}

// Calls the engine, so it is used inside engine jobs. The index is 0 to 2 here, while the sliders
// and fields are numbered 1 to 3; callers subtract one.
QString PresetString(int index)
{
    std::array<char, kTextSlot> text{};
    CEngineAPI::GetPresetLevelString(index, text.data());
    // Ends the text inside the array even if the engine filled the slot to its last byte.
    text.back() = '\0';
    return QString::fromUtf8(text.data());
}

} // namespace

// The sender is made before the controls are connected, because a moved slider posts a level at
// once.
KvtSystemLevel::KvtSystemLevel(CQuKMainWindow* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_panel(std::make_unique<CQuKdBDisplayPanel>())
    , m_alive(std::make_shared<std::atomic<bool>>(true))
{
    setObjectName("KvtSystemLevel");
    // The sender's results reach the GUI thread through the inbox; the flag tells a result that
    // arrives after this object went.
    auto alive = m_alive;
    // The callback copies the result and only queues it. Both the check of the flag and the
    // destructor's clearing of it happen on the GUI thread, so the object cannot go between the
    // check and the call.
    m_sender = std::make_unique<LevelSender>([this, alive](const LevelResult& result) {
        PostToGui([this, alive, result] {
            if (alive->load())
                showLevelResult(result);
        });
    });
    connectControls();
    // ---- Custom controls ----
    // The level fields, the selection text and the scroll wheel step this level.
    KvtWireLevelControls(*this);
    // ---- end of custom controls ----
    Ui::CQuKMainWindow* ui = m_window->ui();
    m_level.set(kLevelMin);
    // The slider is already connected and m_settingSlider is not raised here, so if this moves the
    // slider its handler runs and posts a level.
    ui->m_pMainSlider->setValue(kMutedPosition);
    ui->m_pMainSliderValue->setText(QStringLiteral("--"));
    ui->m_pSPLBox->hide();
    m_panel->showLevel(0.0f, -0.0);
}

// The flag is cleared first, so results and follow-ups still waiting in the inbox do nothing. Jobs
// already queued on the EngineWorker may still run after this object is gone; that is why none of
// them captures this.
KvtSystemLevel::~KvtSystemLevel()
{
    m_alive->store(false);
    m_sender->stop(std::chrono::milliseconds(2000));
}

void KvtSystemLevel::setHooks(KvtLevelHooks hooks) { m_hooks = std::move(hooks); }

// Runs job on the engine worker, then the optional follow-up on the GUI thread. A job runs whether
// or not this object still lives, so it must hold values or shared pointers only; the follow-up
// may use this, as it is skipped once the object is gone.
void KvtSystemLevel::engine(std::function<void()> job, std::function<void()> then)
{
    // The counter goes up and down on the GUI thread only, so it needs no lock.
    ++m_jobsInFlight;
    auto alive = m_alive;
    EngineWorker::instance().post([this, alive, job = std::move(job), then = std::move(then)]() mutable {
        job();
        PostToGui([this, alive, then = std::move(then)] {
            if (!alive->load())
                return;
            // Counted down before the follow-up runs, so a follow-up that queues another job, as
            // afterUnmute() does, leaves the count at one and settled() stays false.
            --m_jobsInFlight;
            if (then)
                then();
        });
    });
}

// True when nothing is on its way any more. An idle sender is not enough, since its last result
// may still wait in the inbox; comparing the shown serial with the number of posts covers that
// gap.
bool KvtSystemLevel::settled() const
{
    return m_jobsInFlight == 0 && m_sender->idle() && m_shownSerial == m_sender->postedCount();
}

// The index is 1 to 3; anything other than 1 or 2 gives the third slider, so callers check the
// range first.
QSlider* KvtSystemLevel::presetSlider(int index) const
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    return index == 1 ? ui->m_pSlider1 : (index == 2 ? ui->m_pSlider2 : ui->m_pSlider3);
}

QLineEdit* KvtSystemLevel::presetField(int index) const
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    return index == 1 ? ui->m_pSlider1Value : (index == 2 ? ui->m_pSlider2Value : ui->m_pSlider3Value);
}

void KvtSystemLevel::connectControls()
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    // setLevel() raises m_settingSlider while it moves the slider. Without this test the slider's
    // whole number would be written back over the level just set, and an extra level would be
    // sent.
    connect(ui->m_pMainSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_settingSlider)
            return;
        m_level.set(value);
        mainSliderAction(true);
    });
    connect(ui->m_pMainSliderValue, &QLineEdit::returnPressed, this, &KvtSystemLevel::sliderText);
    for (int i = 1; i <= 3; ++i) {
        connect(presetField(i), &QLineEdit::returnPressed, this, [this, i] { sliderTextPreset(i); });
        // A preset slider moved by hand stores the presets ("Click").
        QSlider* slider = presetSlider(i);
        // Covers a drag, once, when the handle is let go; the moves in between store nothing.
        connect(slider, &QSlider::sliderReleased, this, &KvtSystemLevel::updateSlider);
        // Covers keys and page steps. Qt emits actionTriggered before value() has changed, so the
        // update is queued; called directly it would store the old preset. SliderMove is left out
        // because the release above handles a drag.
        connect(slider, &QSlider::actionTriggered, this, [this, slider](int action) {
            if (action != QAbstractSlider::SliderMove)
                QMetaObject::invokeMethod(this, &KvtSystemLevel::updateSlider, Qt::QueuedConnection);
            (void)slider;
        });
    }
    connect(ui->m_pPreset1Button, &QPushButton::clicked, this, &KvtSystemLevel::preset1);
    connect(ui->m_pPreset2Button, &QPushButton::clicked, this, &KvtSystemLevel::preset2);
    connect(ui->m_pPreset3Button, &QPushButton::clicked, this, &KvtSystemLevel::preset3);
    // A click has already flipped the button when this runs; true tells muteAll() not to flip it
    // again.
    connect(ui->m_pMuteAllButton, &QPushButton::clicked, this, [this] { muteAll(true); });
    connect(ui->m_pMuteAllFaderButton, &QPushButton::clicked, this, &KvtSystemLevel::muteAllFader);
    connect(ui->m_pDimButton, &QPushButton::clicked, this, &KvtSystemLevel::dimAction);
    connect(ui->m_pByPassButton, &QPushButton::clicked, this, [this] { clickByPassSub(true); });
    connect(ui->m_pByPassFaderButton, &QPushButton::clicked, this, &KvtSystemLevel::clickByPassSubFader);
    connect(ui->m_pFaderOnlyButton, &QPushButton::clicked, this, &KvtSystemLevel::faderOnly);
    connect(ui->m_pBackToMainButton, &QPushButton::clicked, this, &KvtSystemLevel::backToMain);
    connect(ui->m_pOptionaldBValueCheckBox, &QCheckBox::clicked, this, &KvtSystemLevel::optionaldBDisplayCheckBox);
    connect(ui->m_pTransperencySlider, &QSlider::valueChanged, this, &KvtSystemLevel::setTransperency);
    // setChecked() does not emit clicked, so unticking the box here does not run
    // optionaldBDisplayCheckBox() again.
    connect(m_panel.get(), &CQuKdBDisplayPanel::closed, this,
            [this] { m_window->ui()->m_pOptionaldBValueCheckBox->setChecked(false); });
    connect(&KvtNotifier::instance(), &KvtNotifier::notification, this, [this](const QString& name) {
        if (name == QLatin1String("Click"))
            updateSlider();
        else if (name == QLatin1String("ClickNoSave"))
            updateSliderNoSave();
    });
}

// ---- The setup on screen ------------------------------------------------------------------------

void KvtSystemLevel::setSetupFile(const QString& setupPath)
{
    m_setupPath = setupPath;
    // Only the last extension is dropped: "Hall.A.kvt" gives "Hall.A". The dB display's folder is
    // derived from this name, so it must be set before the display's settings are read or saved.
    m_setupName = QFileInfo(setupPath).completeBaseName();
    m_panelSetupName = m_setupName + QStringLiteral(".kvt");
    if (!gFaderOnly.load())
        m_window->setWindowTitle(QStringLiteral("%1 - %2").arg(kTitleMaker, QFileInfo(setupPath).fileName()));
}

QString KvtSystemLevel::setupName() const { return m_setupName; }

// Takes two trips through the engine worker: the first reads start-up level, digital state and
// presets, the second, in UpdateOptionaldBDisplay(), finds the folder and reads the display's
// settings. setupShown and done come after both, so done must not be expected before this returns.
void KvtSystemLevel::showSetup(const QString& setupPath, std::function<void()> done)
{
    setSetupFile(setupPath);
    struct Loaded {
        int startUp = kRejected;
        bool digital = false;
        std::array<int, 3> presets{};
        std::array<QString, 3> texts;
    };
    auto loaded = std::make_shared<Loaded>();
    // Copied on the GUI thread because the job runs on another one and must not read the member.
    const bool fromFile = m_bReadPresetsFromFile;
    engine(
        [loaded, fromFile] {
            loaded->startUp = CEngineAPI::GetKVTStartUpVolume();
            loaded->digital = CEngineAPI::CheckDigital();
            for (int i = 0; i < 3; ++i) {
                if (fromFile)
                    loaded->presets[i] = CEngineAPI::GetPresetLevel(i);
                else
                    CEngineAPI::SetPresetLevel(i, loaded->presets[i] = kDefaultPresets[i]);
                loaded->texts[i] = PresetString(i);
            }
        },
        [this, loaded, done = std::move(done)]() mutable {
            Ui::CQuKMainWindow* ui = m_window->ui();
            // The analog system has no bass management to bypass.
            ui->m_pByPassButton->setEnabled(loaded->digital);
            ui->m_pByPassFaderButton->setEnabled(loaded->digital);
            for (int i = 1; i <= 3; ++i) {
                QSignalBlocker block(presetSlider(i));
                presetSlider(i)->setValue(LevelModel::Position(loaded->presets[i - 1]));
                presetField(i)->setText(loaded->texts[i - 1]);
            }
            // A start-up level the engine does not have becomes the lowest level, so the setup
            // comes up quiet.
            setLevel(loaded->startUp == kRejected ? kLevelMin : loaded->startUp);
            // setLevel() sends nothing by itself; this posts the start-up level to the engine.
            mainSliderAction(false);
            UpdateOptionaldBDisplay([this, done = std::move(done)] {
                emit setupShown();
                if (done)
                    done();
            });
        });
}

// ---- The level ----------------------------------------------------------------------------------

void KvtSystemLevel::setLevel(double level)
{
    m_level.set(level);
    m_settingSlider = true;
    m_window->ui()->m_pMainSlider->setValue(m_level.position());
    m_settingSlider = false;
}

void KvtSystemLevel::sendLevel()
{
    // Position and dim state are read together at the moment of posting, so a change of either
    // needs a new call; dimAction() is nothing more than that.
    m_sender->post(LevelRequest{m_level.position(), m_window->ui()->m_pDimButton->isChecked()});
}

void KvtSystemLevel::mainSliderAction(bool fromControl)
{
    (void)fromControl;
    sendLevel();
    // The level has the keyboard after each level action.
    if (m_window->ui()->m_pSelectedTextCont->frameShape() != QFrame::Box)
        m_window->ui()->m_pSelectedTextCont->setFrameShape(QFrame::Box);
}

void KvtSystemLevel::showLevelResult(const LevelResult& result)
{
    // An older result that arrives after a newer one is dropped, so the display never steps back
    // to an earlier level.
    if (result.serial < m_shownSerial)
        return;
    m_shownSerial = result.serial;
    showLevelTexts(QString::fromUtf8(result.text.c_str()), QString::fromUtf8(result.splText.c_str()), true);
    // Must follow showLevelTexts(), because the panel takes its number from the level field. The
    // value passed here only tells muted (-140) from not muted (0).
    setdBValueInOptionalWindowWithValue(result.request.position == kMutedPosition ? -140.0f : 0.0f);
    emit levelShown(result.request.position);
}

void KvtSystemLevel::showLevelTexts(const QString& text, const QString& spl, bool redrawNow)
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    // Setting a line edit's text drops its selection and moves the cursor, so an unchanged text is
    // left alone.
    if (ui->m_pMainSliderValue->text() != text)
        ui->m_pMainSliderValue->setText(text);
    // "-" means there is no sound pressure level to show. isCalibrationEnabled() later reads its
    // answer from whether this box is hidden.
    if (spl == QLatin1String("-")) {
        ui->m_pSPLBox->hide();
    } else {
        if (ui->m_pSPLText->text() != spl)
            ui->m_pSPLText->setText(spl);
        ui->m_pSPLBox->show();
    }
    if (redrawNow)
        ui->m_pMainSliderValue->update();
}

// As updateSliderNoSave(), but sets m_bSetNeedsDialog first, at once and not when the engine has
// stored the values.
void KvtSystemLevel::updateSlider()
{
    m_bSetNeedsDialog = true;
    updateSliderNoSave();
}

// Stores all three preset sliders in the engine, even when only one moved, and shows the texts the
// engine makes of them. The fields therefore show the engine's wording and not the slider's
// number.
void KvtSystemLevel::updateSliderNoSave()
{
    // The sliders are read here, on the GUI thread; the job gets only the numbers.
    std::array<int, 3> values{};
    for (int i = 0; i < 3; ++i)
        values[i] = presetSlider(i + 1)->value();
    auto texts = std::make_shared<std::array<QString, 3>>();
    engine(
        [values, texts] {
            for (int i = 0; i < 3; ++i) {
                CEngineAPI::SetPresetLevel(i, values[i]);
                (*texts)[i] = PresetString(i);
            }
        },
        [this, texts] {
            for (int i = 1; i <= 3; ++i) {
                presetField(i)->setText((*texts)[i - 1]);
                emit presetShown(i);
            }
        });
    // The main level is posted straight away and does not wait for the presets to be stored.
    mainSliderAction(false);
}

// Steps from the model's value, not from the slider. When a levelWindowRule hook is set and
// refuses, nothing moves and nothing is sent; with no hook the step is allowed.
void KvtSystemLevel::moveMainSlider(int delta)
{
    if (m_hooks.levelWindowRule && !m_hooks.levelWindowRule())
        return;
    setLevel(m_level.value() + delta);
    mainSliderAction(false);
}

// Three ways through the job: "-120" is below the limit and gives the muted position -140; a text
// too long for the slot leaves kRejected; anything else, "-98" included, goes to the engine, which
// returns a level or kRejected.
void KvtSystemLevel::sliderText()
{
    const QString typed = m_window->ui()->m_pMainSliderValue->text();
    const std::optional<std::array<char, kPathSlot>> slot = TextSlot(typed);
    const bool belowLowest = TypedBelowLowest(typed);
    auto result = std::make_shared<int>(kRejected);
    engine(
        [slot, result, belowLowest] {
            if (belowLowest) {
                *result = kMutedPosition;
                return;
            }
            if (!slot)
                return;
            // The engine takes a writable buffer, and what the lambda captured is const, so it
            // gets a copy.
            std::array<char, kPathSlot> text = *slot;
            char key = kReturnKey;
            *result = CEngineAPI::VolumeTextEdit(text.data(), key);
        },
        [this, result] {
            // A text that is no level leaves the slider; the level's own text comes back.
            if (*result != kRejected)
                setLevel(*result);
            mainSliderAction(false);
        });
}

// Stores a typed preset and then reads back level and text in the same job. A text that was
// refused changes nothing in the engine, so the read-back puts the stored preset into the field
// again.
void KvtSystemLevel::sliderTextPreset(int index)
{
    if (index < 1 || index > 3)
        return;
    m_bSetNeedsDialog = true;
    const QString typed = presetField(index)->text();
    const std::optional<std::array<char, kPathSlot>> slot = TextSlot(typed);
    const bool belowLowest = TypedBelowLowest(typed);
    auto value = std::make_shared<int>(kRejected);
    auto text = std::make_shared<QString>();
    engine(
        [slot, index, value, text, belowLowest] {
            if (belowLowest) {
                CEngineAPI::SetPresetLevel(index - 1, kMutedPosition);
            } else if (slot) {
                std::array<char, kPathSlot> typed = *slot;
                char key = kReturnKey;
                CEngineAPI::PresetTextEdit(typed.data(), key, index - 1);
            }
            *value = CEngineAPI::GetPresetLevel(index - 1);
            *text = PresetString(index - 1);
        },
        [this, index, value, text] {
            // The slider follows the engine's stored level, not the typed text. Its signals are
            // blocked because this is an answer from the engine and not a move by the user.
            if (*value != kRejected) {
                QSignalBlocker block(presetSlider(index));
                presetSlider(index)->setValue(LevelModel::Position(*value));
            }
            presetField(index)->setText(*text);
            emit presetShown(index);
        });
}

// Recalls a preset: its slider's value becomes the main level and is also stored as that preset in
// the engine. The level is posted without waiting for that job, whose follow-up only refreshes the
// preset's field.
void KvtSystemLevel::preset(int index)
{
    if (index < 1 || index > 3)
        return;
    const int value = presetSlider(index)->value();
    setLevel(value);
    auto text = std::make_shared<QString>();
    engine(
        [index, value, text] {
            CEngineAPI::SetPresetLevel(index - 1, value);
            *text = PresetString(index - 1);
        },
        [this, index, text] {
            presetField(index)->setText(*text);
            emit presetShown(index);
        });
    mainSliderAction(false);
}

// ---- Mute, dim, bypass --------------------------------------------------------------------------

void KvtSystemLevel::updateMuteIndicator()
{
    QLabel* field = m_window->ui()->m_pTextFieldForBackgroundColor;
    // Read once, on the first call, before the red is ever added, so repeated muting does not pile
    // up style text. A style sheet given to the label later is replaced at the next call.
    static const QString base = field->styleSheet();
    field->setStyleSheet(m_window->ui()->m_pMuteAllButton->isChecked() ? base + kMutedStyle : base);
    m_panel->dBValue()->update();
}

// With fromControl the button already shows the wanted state. Without it the call comes from
// elsewhere, so the window rule is asked and the button flipped here. The fader button then
// follows the main one.
void KvtSystemLevel::muteAll(bool fromControl)
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    if (!fromControl && m_hooks.levelWindowRule && !m_hooks.levelWindowRule())
        return;
    if (!fromControl)
        ui->m_pMuteAllButton->setChecked(!ui->m_pMuteAllButton->isChecked());
    ui->m_pMuteAllFaderButton->setChecked(ui->m_pMuteAllButton->isChecked());
    applyMute(false);
}

void KvtSystemLevel::applyMute(bool faderTwin)
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    updateMuteIndicator();
    // The wanted state is fixed when the job is queued, so a later click does not change what this
    // job does.
    const bool want = ui->m_pMuteAllButton->isChecked();
    auto demo = std::make_shared<bool>(false);
    engine(
        [want, demo] {
            *demo = CEngineAPI::CheckDemo();
            // In demo mode the engine's mute is left alone; the follow-up still sends the level.
            if (*demo)
                return;
            // ToggleMute flips the engine's state and reports it: the button's state is the one
            // wanted, whatever the engine held (a restarted link has cleared it).
            bool muted = false;
            CEngineAPI::ToggleMute(muted);
            // Example with want true: an engine that was not muted reports true after the first
            // toggle and is done; one that was already muted reports false, and the second toggle
            // brings it back to muted.
            if (muted != want)
                CEngineAPI::ToggleMute(muted);
            if (want)
                CEngineAPI::ChangeLoudspeakerStates();
        },
        [this, want, demo, faderTwin] {
            // After muting, the loudspeaker states were already sent inside the job. After
            // unmuting, they wait for afterUnmute(), because a solo or mute from the outline may
            // have to be restored instead.
            if (!*demo && !want)
                afterUnmute(faderTwin);
            // The level goes out again once the engine's mute state is the new one.
            sendLevel();
            if (faderTwin && !want && m_hooks.acousticSoloAgain)
                m_hooks.acousticSoloAgain();
        });
}

// When the restoreOutlineSoloMute hook returns true it has dealt with the loudspeakers, and the
// general state change is left out.
void KvtSystemLevel::afterUnmute(bool faderTwin)
{
    if (m_hooks.restoreOutlineSoloMute && m_hooks.restoreOutlineSoloMute(faderTwin))
        return;
    engine([] { CEngineAPI::ChangeLoudspeakerStates(); });
}

void KvtSystemLevel::muteAllFader()
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    // The fader button has its own window rule; where none is set, the general level rule applies.
    const auto& rule = m_hooks.faderWindowRule ? m_hooks.faderWindowRule : m_hooks.levelWindowRule;
    if (rule && !rule()) {
        // The click has already flipped the fader button, so a refusal sets it back to the main
        // button's state.
        ui->m_pMuteAllFaderButton->setChecked(ui->m_pMuteAllButton->isChecked());
        return;
    }
    ui->m_pMuteAllButton->setChecked(ui->m_pMuteAllFaderButton->isChecked());
    applyMute(true);
}

void KvtSystemLevel::dimAction() { sendLevel(); }

// ToggleBypass() flips the engine's state, and unlike applyMute() nothing compares it with the
// button. Each call that reaches the engine must therefore go with exactly one change of the
// button.
void KvtSystemLevel::clickByPassSub(bool fromControl)
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    // A disabled button means there is no bass management to bypass: both buttons are cleared if
    // the call came from a control, and the engine is not touched.
    if (!ui->m_pByPassButton->isEnabled()) {
        if (fromControl) {
            ui->m_pByPassButton->setChecked(false);
            ui->m_pByPassFaderButton->setChecked(false);
        }
        return;
    }
    if (!fromControl && m_hooks.levelWindowRule && !m_hooks.levelWindowRule())
        return;
    if (!fromControl)
        ui->m_pByPassButton->setChecked(!ui->m_pByPassButton->isChecked());
    ui->m_pByPassFaderButton->setEnabled(ui->m_pByPassButton->isEnabled());
    ui->m_pByPassFaderButton->setChecked(ui->m_pByPassButton->isChecked());
    // Remembered apart from the button, so that setBypass() can bring the state back after the
    // button was disabled or redrawn.
    m_bByPassDown = ui->m_pByPassButton->isChecked();
    // The level goes out again in the follow-up, so it is posted after the engine has switched the
    // bypass.
    engine([] { CEngineAPI::ToggleBypass(); }, [this] { sendLevel(); });
}

void KvtSystemLevel::clickByPassSubFader()
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    const auto& rule = m_hooks.faderWindowRule ? m_hooks.faderWindowRule : m_hooks.levelWindowRule;
    if (rule && !rule()) {
        ui->m_pByPassFaderButton->setChecked(ui->m_pByPassButton->isChecked());
        return;
    }
    ui->m_pByPassButton->setEnabled(ui->m_pByPassFaderButton->isEnabled());
    ui->m_pByPassButton->setChecked(ui->m_pByPassFaderButton->isChecked());
    m_bByPassDown = ui->m_pByPassButton->isChecked();
    engine([] { CEngineAPI::ToggleBypass(); });
}

// Only restores what the two buttons show; setChecked() emits no click, so the engine is not
// toggled. A disabled button shows as off while m_bByPassDown keeps its value.
void KvtSystemLevel::setBypass()
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    const bool state = ui->m_pByPassButton->isEnabled() && m_bByPassDown;
    ui->m_pByPassButton->setChecked(state);
    ui->m_pByPassFaderButton->setChecked(state);
}

void KvtSystemLevel::resetBypassAndDimButtons()
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    if (ui->m_pByPassButton->isChecked() && ui->m_pByPassButton->isEnabled()) {
        // Cleared before the call, since clickByPassSub(true) takes the button's state as the new
        // one. The test above makes sure the engine is toggled only when the bypass was on.
        ui->m_pByPassButton->setChecked(false);
        clickByPassSub(true);
    }
    if (ui->m_pDimButton->isChecked()) {
        ui->m_pDimButton->setChecked(false);
        dimAction();
    }
    // The loudspeakers go silent; the slider keeps its place.
    m_sender->post(LevelRequest{kMutedPosition, ui->m_pDimButton->isChecked()});
}

void KvtSystemLevel::resetMuteButton()
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    if (ui->m_pMuteAllButton->isChecked()) {
        // setChecked() emits no click, so muteAll() has to be called here; it reads the cleared
        // button as the wish to unmute.
        ui->m_pMuteAllButton->setChecked(false);
        muteAll(true);
    }
}

void KvtSystemLevel::resetMuteAndDimButtons()
{
    resetMuteButton();
    Ui::CQuKMainWindow* ui = m_window->ui();
    if (ui->m_pDimButton->isChecked()) {
        ui->m_pDimButton->setChecked(false);
        dimAction();
    }
    m_sender->post(LevelRequest{kMutedPosition, false});
}

void KvtSystemLevel::resetAllButtons()
{
    resetMuteButton();
    Ui::CQuKMainWindow* ui = m_window->ui();
    // A button that is checked but disabled gets here too; clickByPassSub() then clears both
    // buttons and leaves the engine alone.
    if (ui->m_pByPassButton->isChecked()) {
        ui->m_pByPassButton->setChecked(false);
        clickByPassSub(true);
    }
    m_sender->post(LevelRequest{kMutedPosition, ui->m_pDimButton->isChecked()});
}

// ---- Fader-only window --------------------------------------------------------------------------

void KvtSystemLevel::faderOnly()
{
    // Set before anything else, so that a setup loaded while the small window is shown does not
    // put its name in the title.
    gFaderOnly.store(true);
    m_window->setWindowTitle(qtTrId("KVT"));
    // Read before the layout and size change, so the small window can be put back at the same
    // corner.
    const QPoint origin = m_window->pos();
    m_window->showFaderColumnOnly(true);
    m_window->setFixedSize(205, 580);
    m_window->move(origin);
}

void KvtSystemLevel::backToMain()
{
    gFaderOnly.store(false);
    // Puts the setup's title back; this works only because the flag was cleared one line earlier.
    setSetupFile(m_setupPath);
    m_window->showFaderColumnOnly(false);
    // setFixedSize() set both the minimum and the maximum. Both limits must be lifted before the
    // resize, or the window would stay at 205 by 580.
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->resize(814, 592);
    KvtCentreOnScreen(m_window);
    if (m_hooks.validateOpenRecent)
        m_hooks.validateOpenRecent();
}

bool KvtSystemLevel::faderBool() { return gFaderOnly.load(); }

// ---- dB display ---------------------------------------------------------------------------------

void KvtSystemLevel::setdBValueInOptionalWindowWithValue(float value)
{
    // The name is made once per setup file: this runs on every level change.
    if (m_panel->setupName()->text() != m_panelSetupName)
        m_panel->setupName()->setText(m_panelSetupName);
    // A field text that is no number, such as "--", converts to 0, the same as a level of 0; the
    // value argument is what marks the muted state.
    m_panel->showLevel(value, m_window->ui()->m_pMainSliderValue->text().toDouble());
}

void KvtSystemLevel::updatedBDisplayWindow()
{
    setdBValueInOptionalWindowWithValue(m_window->ui()->m_pMainSliderValue->text().toFloat());
}

void KvtSystemLevel::optionaldBDisplayCheckBox()
{
    if (!m_window->ui()->m_pOptionaldBValueCheckBox->isChecked()) {
        m_panel->hide();
        return;
    }
    // The panel is filled before it is shown, so it does not appear with an old level.
    setdBValueInOptionalWindowWithValue(m_level.position() == kMutedPosition ? -140.0f : 0.0f);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void KvtSystemLevel::setTransperency()
{
    m_panel->setWindowOpacity(m_window->ui()->m_pTransperencySlider->value() / 100.0);
}

// Empty until UpdateOptionaldBDisplay() has learned the setup folder from the engine; until then
// the settings live in memory only.
std::optional<std::filesystem::path> KvtSystemLevel::dBDisplayFolder() const
{
    if (m_setupFolder.empty())
        return std::nullopt;
    return DbDisplayFolder(m_setupFolder, setupName().toStdString());
}

DbDisplaySettings KvtSystemLevel::dBDisplaySettings() const
{
    DbDisplaySettings settings;
    settings.visible = m_window->ui()->m_pOptionaldBValueCheckBox->isChecked();
    settings.x = m_panel->x();
    settings.y = m_panel->y();
    settings.transparency = m_window->ui()->m_pTransperencySlider->value() / 100.0;
    return settings;
}

// Applies position, visibility and transparency in one go. Setting the check box and the blocked
// slider triggers nothing, so the two handlers are called at the end.
void KvtSystemLevel::applydBDisplaySettings(const DbDisplaySettings& settings)
{
    Ui::CQuKMainWindow* ui = m_window->ui();
    QPoint origin(settings.x, settings.y);
    // A place on no screen (a screen since unplugged) puts the panel on the primary screen.
    bool onScreen = false;
    // The panel's top-left corner must lie at least 20 pixels inside the right and bottom edges,
    // so that some of it can be grabbed. On a 1920 by 1080 screen at (0, 0), x = 1899 is accepted
    // and x = 1900 is not.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().adjusted(0, 0, -20, -20).contains(origin))
            onScreen = true;
    if (!onScreen) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), m_panel->size());
            frame.moveCenter(primary->availableGeometry().center());
            origin = frame.topLeft();
            std::fprintf(stderr,
                         "KVT: the dB display's place (%d, %d) is on no screen; it is put on the primary screen\n",
                         settings.x, settings.y);
        }
    }
    m_panel->move(origin);
    ui->m_pOptionaldBValueCheckBox->setChecked(settings.visible);
    {
        QSignalBlocker block(ui->m_pTransperencySlider);
        // Rounded, not cut: 0.29 times 100 comes out just under 29 in floating point, and cutting
        // would lower the slider to 28 on each such round trip.
        ui->m_pTransperencySlider->setValue(static_cast<int>(std::lround(settings.transparency * 100.0)));
    }
    optionaldBDisplayCheckBox();
    setTransperency();
}

void KvtSystemLevel::UpdateOptionaldBDisplay(std::function<void()> then)
{
    auto folder = std::make_shared<std::string>();
    engine(
        [folder] {
            std::array<char, kPathSlot> path{};
            CEngineAPI::GetSetupDir(path.data());
            path.back() = '\0';
            *folder = path.data();
        },
        [this, folder, then = std::move(then)] {
            // Stored before dBDisplayFolder() is called below, which builds its path from it.
            m_setupFolder = *folder;
            DbDisplaySettings settings = m_memorySettings;
            if (m_setupFolder.empty())
                std::fputs("KVT: the engine names no setup folder; the dB display's settings are kept in memory\n",
                           stderr);
            else if (const std::optional<std::filesystem::path> dir = dBDisplayFolder()) {
                // The setup's folder is made when missing, as a save will need it.
                std::error_code ec;
                // The error code form does not throw; a failure is reported on standard error and
                // the settings are read all the same.
                std::filesystem::create_directories(*dir, ec);
                if (ec)
                    std::fprintf(stderr, "KVT: the folder %s cannot be made (%s)\n", dir->c_str(),
                                 ec.message().c_str());
                settings = ReadDbDisplaySettings(*dir);
            }
            applydBDisplaySettings(settings);
            emit dBDisplaySettingsRead();
            if (then)
                then();
        });
}

// Keeps the settings in memory first, so they survive when there is no folder. It writes on the
// calling thread and returns false when there is no folder or the write fails.
bool KvtSystemLevel::SaveOptionaldBDisplay()
{
    m_memorySettings = dBDisplaySettings();
    const std::optional<std::filesystem::path> dir = dBDisplayFolder();
    if (!dir)
        return false;
    return WriteDbDisplaySettings(*dir, m_memorySettings);
}

void KvtSystemLevel::SaveOptionaldBDisplayLater()
{
    m_memorySettings = dBDisplaySettings();
    const std::optional<std::filesystem::path> dir = dBDisplayFolder();
    if (!dir)
        return;
    // Posted directly and not through engine(): the job holds copies and needs no follow-up, so it
    // can finish after this object is gone. settled() does not count it, and a failed write is not
    // reported to the caller.
    EngineWorker::instance().post([dir = *dir, settings = m_memorySettings] { WriteDbDisplaySettings(dir, settings); });
}

int KvtSystemLevel::valueOfOptionaldBCheckbox() const
{
    return m_window->ui()->m_pOptionaldBValueCheckBox->isChecked() ? 1 : 0;
}

// Changes the tick only; the panel is shown or hidden by optionaldBDisplayCheckBox(), which a
// programmatic change does not call.
void KvtSystemLevel::setOptionaldBValueCheckBox(int state)
{
    m_window->ui()->m_pOptionaldBValueCheckBox->setChecked(state != 0);
}

// ---- The knob -----------------------------------------------------------------------------------

void KvtSystemLevel::performActionForKnopRotation(int step)
{
    // A knob turn is no keyboard or mouse event, so the keys are queried as they are now and not
    // as the last window event left them.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool command = mods.testFlag(Qt::ControlModifier);
    // Both keys must be tested first, since either single test would match as well. A step of 3
    // moves the level by 12 with both keys, by 6 with Shift and by 3 with none; Control alone
    // changes the group instead.
    if (shift && command) {
        moveMainSlider(step * 4);
    } else if (shift) {
        moveMainSlider(step * 2);
    } else if (command) {
        m_bGroupChanging.store(true);
        changeGroupUpDown(step);
    } else {
        moveMainSlider(step);
    }
}

// -- The knob thread's turn --
bool KvtSystemLevel::knobTurn(int step)
{
    performActionForKnopRotation(step);
    if (!isGroupChanging())
        return false;
    setGroupChanging(false);
    return true;
}
// --

void KvtSystemLevel::changeGroupUpDown(int direction)
{
    if (m_hooks.changeGroup)
        m_hooks.changeGroup(direction);
}

void KvtSystemLevel::setMuteDisabledCheckbox(bool disabled) { gMuteDisabled.store(disabled); }
void KvtSystemLevel::setLevelDisabledCheckbox(bool disabled) { gLevelDisabled.store(disabled); }
void KvtSystemLevel::setBypassDisabledCheckbox(bool disabled) { gBypassDisabled.store(disabled); }
bool KvtSystemLevel::muteDisabled() { return gMuteDisabled.load(); }
bool KvtSystemLevel::levelDisabled() { return gLevelDisabled.load(); }
bool KvtSystemLevel::bypassDisabled() { return gBypassDisabled.load(); }

// isHidden() reports whether the box itself was hidden, whatever the state of its window. The
// answer is true from construction until a level result brings a sound pressure text other than
// "-".
bool KvtSystemLevel::isCalibrationEnabled() const { return m_window->ui()->m_pSPLBox->isHidden(); }
