// The input editor: the connections of one loudspeaker, the engine's current node. A subwoofer's
// four inputs each take a cable, and channel A (and channel B in digital single-wire mode) of
// each cable can be switched on or off; a subwoofer can be set to pass-through mode. A monitor
// takes one cable and, in digital single-wire mode, plays channel A, channel B or both. The
// editor also renames the loudspeaker and plays its identification tone.
//
// Every change is made in the engine at once, and what reaches the loudspeaker is sent at once,
// under EngineMutex; the editor keeps no loudspeaker state but the serial text, which the status
// thread may ask for (getSerialString) and which is therefore kept under a lock of its own.
//
// The editor has two modes: the system setup window's input-settings window, and the setup
// wizard's connection page. The wizard's page takes EngineLock once around each whole action
// (never across a sheet), shows its sheets on itself with no follow-up, and has no undo: a
// cable set to "-no cable-" is cleared in the engine at once.
#pragma once

#include "ControllerWindow.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CQuKSystemController;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace Ui {
class CQuKEditSubWooferController;
}

class CQuKEditSubWooferController : public KvtControllerWindow {
    Q_OBJECT
public:
    enum class Mode {
        SystemSetup, // the system setup window's input settings (save and cancel are the window's)
        Wizard, // the setup wizard's connection page (Back, Next and Cancel are the wizard's)
    };

    explicit CQuKEditSubWooferController(Mode mode = Mode::SystemSetup, QWidget* parent = nullptr);
    ~CQuKEditSubWooferController() override;

    Mode mode() const { return m_mode; }
    Ui::CQuKEditSubWooferController* ui() const { return m_ui.get(); }
    // The window's Save Inputs and Cancel buttons, which the system controller answers.
    QPushButton* saveButton() const;
    QPushButton* cancelButton() const;

    // The system controller the editor reports back to (ifLost, loudspeakerSameNameSheetDidEnd).
    void setSysController(CQuKSystemController* controller);
    // Fills the editor for the engine's current loudspeaker and makes it play its tone.
    void addData();
    // The name field still reads the name addData loaded.
    bool getNameComparision() const;
    // The save's rename: nothing with an empty field; else the rename, then the save goes on
    // (loudspeakerSameNameSheetDidEnd), or "NameIgnoredAlert" when another loudspeaker has the
    // name and the save goes on once it is dismissed (unless the loudspeaker was lost meanwhile).
    void doTextEditedAction();
    // The serial text of the loudspeaker shown; any thread.
    std::string getSerialString() const;

    // The combo boxes' items: "-no cable-", then each cable as the engine writes it.
    const QStringList& comboItems() const { return the_pArray; }

    // ---- The wizard's connection page ----
    // The window that takes the title and the one that carries the sheets (both this page).
    void setSpeakerWindow(QWidget* window) { m_pSpeakerWindow = window; }
    void setThisWindow(QWidget* window) { m_pThisWindow = window; }
    // The wizard's rename on Next and Back: false with an empty field; true when another
    // loudspeaker has the name (nothing renamed); an accepted name is stored. The caller holds
    // EngineLock.
    bool changeSubWooferName();
    // The page's Help, Cancel, Back and Next buttons (hidden in the system window).
    QPushButton* wizardButton(const char* name) const;

private:
    // The actions of the controls; `sender` false means: show the stored state.
    void cableSel(int input, bool sender);
    void bassMan(int input, bool channelB, bool on);
    void useAsSlave(bool sender);
    void cableSel11(bool sender);
    void reproduce1A(bool sender);
    void reproduce1B(bool sender);
    void textAction();
    void testTone();

    void clear();
    void refreshCombos();
    void visibleItems(bool subwoofer);
    void AddSubwooferData();
    void AddMonitorData();
    void addSingleWireData();
    void addDualAnalogueData();
    void resetInputBoxes(int input);
    void showAlert(const char* key, bool critical, std::function<void()> then);
    void sheetDidEndLFE();
    void sheetDidEndSameName();
    void setSerialString(const QString& serial);
    bool wizard() const { return m_mode == Mode::Wizard; }
    // Runs a control's action: in the wizard under one EngineLock for the whole action.
    void act(const std::function<void()>& action);

    QWidget* titleWindow() const;
    QComboBox* subCombo(int input) const;
    QCheckBox* boxA(int input) const;
    QCheckBox* boxB(int input) const;

    Mode m_mode;
    std::unique_ptr<Ui::CQuKEditSubWooferController> m_ui;
    QPointer<CQuKSystemController> m_pSystemController;
    QPointer<QWidget> m_pSpeakerWindow;
    QPointer<QWidget> m_pThisWindow;
    QStringList the_pArray;
    QString TempName; // the name addData loaded
    QString m_pOldName;
    bool m_subwoofer = false;
    bool m_filling = false; // the combo boxes are being filled: their signals are not actions
    mutable std::mutex m_serialLock;
    std::string m_serial;
};
