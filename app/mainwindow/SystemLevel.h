// KvtSystemLevel: the level of the loudspeaker system as the main level window shows it. It owns
// the level model (-140..0 in half steps), the level sender, the floating dB display and its
// settings, and drives the window's level controls: the main and preset sliders and their texts,
// typed levels, presets, mute-all, dim and bypass (and their fader-only twins), the fader-only
// window, the dB display, and the knob's turn.
//
// Everything here runs on the GUI thread and never waits on the engine: level changes go to the
// LevelSender (the newest pending level only), the other engine calls are EngineWorker jobs (in
// order, under EngineLock) whose results come back through the GUI inbox.
//
// The system controller owns one and gives it what only the controller knows (KvtLevelHooks): the
// window the user works in, and the group outline's solo and mute.
#pragma once

#include "DbDisplaySettings.h"
#include "LevelModel.h"
#include "LevelSender.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class CQuKMainWindow;
class CQuKdBDisplayPanel;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSlider;

struct KvtLevelHooks {
    // Whether the level window rule lets the knob and the scroll wheel act: the current window is
    // the main, setup or an acoustic window or the channel-order window, or the main window is
    // miniaturized while KVT is active. Unset: always.
    std::function<bool()> levelWindowRule;
    // The same rule without the channel-order window (the fader twins). Unset: levelWindowRule.
    std::function<bool()> faderWindowRule;
    // The outline's solo or mute is sent again after an unmute (EngineWorker jobs of its own);
    // returns false when neither is in force (or, for the fader twin, the main level window is
    // not the application's main window), and the loudspeakers' states are sent instead.
    std::function<bool(bool faderTwin)> restoreOutlineSoloMute;
    // After the fader twin's unmute and the level sent again: the current acoustic window's solo
    // is applied again. Unset: nothing.
    std::function<void()> acousticSoloAgain;
    // After the knob changed the group (Command + turn): unset, nothing.
    std::function<void(int direction)> changeGroup;
    // The main controller's validateOpenRecent, after leaving the fader-only window.
    std::function<void()> validateOpenRecent;
};

class KvtSystemLevel : public QObject {
    Q_OBJECT
public:
    KvtSystemLevel(CQuKMainWindow* window, QObject* parent = nullptr);
    ~KvtSystemLevel() override;

    void setHooks(KvtLevelHooks hooks);
    CQuKMainWindow* window() const { return m_window; }
    CQuKdBDisplayPanel* dBDisplayPanel() const { return m_panel.get(); }
    LevelSender& sender() { return *m_sender; }

    // ---- The setup on screen --------------------------------------------------------------
    // The level half of putting a setup on screen (after the engine has loaded it): the title,
    // the start-up level, the dim state sent, the presets (from the setup file after
    // ReadPresetsFromFile, else -60, -80, -100), the bypass buttons (disabled on an analog
    // system), the level texts and the dB display's settings. `done` runs on the GUI thread once
    // all of it is shown.
    void showSetup(const QString& setupPath, std::function<void()> done = {});
    // The title "Vartelo Kovanti - <file name>" and the setup whose dB display settings are kept.
    void setSetupFile(const QString& setupPath);
    QString setupFile() const { return m_setupPath; }
    // The file name without folder and extension.
    QString setupName() const;
    void ReadPresetsFromFile() { m_bReadPresetsFromFile = true; }
    bool presetsFromFile() const { return m_bReadPresetsFromFile; }
    void clearPresetsFromFile() { m_bReadPresetsFromFile = false; }

    // ---- The level --------------------------------------------------------------------------
    double level() const { return m_level.value(); }
    int position() const { return m_level.position(); }
    // Sets the level model (and the main slider) without applying it.
    void setLevel(double level);
    // Applies the main level: sends it and shows its texts (mainSliderAction:). `fromControl`
    // is false for the callers without a sender (knob, typed level, the main controller).
    void mainSliderAction(bool fromControl = false);
    // "Click": the save-needed flag, then as updateSliderNoSave.
    void updateSlider();
    // "ClickNoSave": the three presets stored, the main level applied.
    void updateSliderNoSave();
    // The knob and the scroll wheel: the level moved by `delta` positions under the window rule.
    void moveMainSlider(int delta);
    // The typed main level (Return in the level field); text that is no level changes nothing.
    void sliderText();
    // The typed preset `index` 1..3.
    void sliderTextPreset(int index);
    void sliderText1() { sliderTextPreset(1); }
    void sliderText2() { sliderTextPreset(2); }
    void sliderText3() { sliderTextPreset(3); }
    // The preset buttons: the main level moves to preset `index` 1..3.
    void preset(int index);
    void preset1() { preset(1); }
    void preset2() { preset(2); }
    void preset3() { preset(3); }

    // ---- Mute, dim, bypass -----------------------------------------------------------------
    // The mute-all button (fromControl) or the knob (not: the button is toggled).
    void muteAll(bool fromControl);
    void muteAllFader();
    void dimAction();
    void clickByPassSub(bool fromControl);
    void clickByPassSubFader();
    // After a load: both bypass buttons show the remembered state when bypass is possible.
    void setBypass();
    void resetBypassAndDimButtons();
    void resetMuteButton();
    void resetMuteAndDimButtons();
    void resetAllButtons();

    // ---- Fader-only window ----------------------------------------------------------------
    void faderOnly();
    void backToMain();
    static bool faderBool();

    // ---- dB display -----------------------------------------------------------------------
    void setdBValueInOptionalWindowWithValue(float value);
    void updatedBDisplayWindow();
    // Shows or closes the panel as the check box says.
    void optionaldBDisplayCheckBox();
    void setTransperency();
    // Reads the setup's "dBDisplay.plist" (defaults without one) and shows the panel as it says.
    // dBDisplaySettingsRead() follows once it is applied.
    void UpdateOptionaldBDisplay(std::function<void()> then = {});
    // Writes the panel's place, visibility and opacity; false when the file could not be written
    // (the old one stays) or the setup name makes no folder name (kept in memory only).
    bool SaveOptionaldBDisplay();
    // The same with the file written on the EngineWorker (in order with the jobs after it), so the
    // GUI thread never waits on the disk; a failure is said on standard error.
    void SaveOptionaldBDisplayLater();
    DbDisplaySettings dBDisplaySettings() const;
    // The settings file of the setup on screen; none for a setup name that makes no folder name.
    std::optional<std::filesystem::path> dBDisplayFolder() const;
    int valueOfOptionaldBCheckbox() const;
    void setOptionaldBValueCheckBox(int state);

    // ---- The knob ---------------------------------------------------------------------------
    // A turn by `step` (+1 or -1) with the keyboard's Shift and Control (Command) as modifiers.
    void performActionForKnopRotation(int step);
    void changeGroupUpDown(int direction);
    bool isGroupChanging() const { return m_bGroupChanging.load(); }
    void setGroupChanging(bool changing) { m_bGroupChanging.store(changing); }
    // -- The knob thread's turn --
    // A turn handed over by the knob thread: performActionForKnopRotation, then isGroupChanging
    // read and cleared. True when the turn changed the group.
    bool knobTurn(int step);
    // --
    // The knob settings: each action can be switched off (read by the knob thread).
    static void setMuteDisabledCheckbox(bool disabled);
    static void setLevelDisabledCheckbox(bool disabled);
    static void setBypassDisabledCheckbox(bool disabled);
    static bool muteDisabled();
    static bool levelDisabled();
    static bool bypassDisabled();

    // ---- State ------------------------------------------------------------------------------
    // True while the SPL box is hidden (no SPL reference).
    bool isCalibrationEnabled() const;
    bool isSaveNeeded() const { return m_bSetNeedsDialog; }
    void resetSave() { m_bSetNeedsDialog = false; }
    void setNeedsDialog() { m_bSetNeedsDialog = true; }
    // The newest level result shown (its serial), for tests and benches.
    uint64_t shownSerial() const { return m_shownSerial; }
    // The level sender and the worker jobs of this object have all finished and their results
    // are shown.
    bool settled() const;

signals:
    // A level's texts reached the window (the sender's result).
    void levelShown(int position);
    // A preset's value and text were refreshed from the engine.
    void presetShown(int index);
    void dBDisplaySettingsRead();
    void setupShown();

private:
    void connectControls();
    void sendLevel();
    void showLevelResult(const LevelResult& result);
    void showLevelTexts(const QString& text, const QString& spl, bool redrawNow);
    void updateMuteIndicator();
    void afterUnmute(bool faderTwin);
    void applyMute(bool faderTwin);
    void refreshPreset(int index, bool fromEngine);
    // An EngineWorker job; `then` runs on the GUI thread unless this object is gone.
    void engine(std::function<void()> job, std::function<void()> then = {});
    QSlider* presetSlider(int index) const;
    QLineEdit* presetField(int index) const;
    void applydBDisplaySettings(const DbDisplaySettings& settings);

    CQuKMainWindow* m_window;
    std::unique_ptr<CQuKdBDisplayPanel> m_panel;
    std::unique_ptr<LevelSender> m_sender;
    KvtLevelHooks m_hooks;
    LevelModel m_level;
    QString m_setupPath;
    QString m_setupName; // the file's name without its extension
    QString m_panelSetupName = QStringLiteral(".kvt"); // as the dB display shows it
    std::filesystem::path m_setupFolder; // the engine's setup folder (GetSetupDir)
    DbDisplaySettings m_memorySettings; // kept while the setup name makes no folder name
    bool m_bReadPresetsFromFile = false;
    bool m_bSetNeedsDialog = false;
    bool m_bByPassDown = false;
    std::atomic<bool> m_bGroupChanging{false};
    bool m_settingSlider = false;
    uint64_t m_shownSerial = 0;
    int m_jobsInFlight = 0;
    std::shared_ptr<std::atomic<bool>> m_alive;
};
