// The acoustic editor of the system setup window: the loudspeaker acoustic window of a monitor,
// opened by the acoustic-settings button or a double click on a loudspeaker row, with every
// handler of its controls (AcousticEditor.cpp) and of its filter section (MonitorFilters.cpp).
//
// Every control acts at once: the engine stores the value in its acoustic edit record, sends it
// to the loudspeaker and returns the text shown. The engine is called in EngineWorker jobs, in
// the order the user acts (a call may wait for the status thread's bus exchange); their results
// come back to the GUI thread. A subwoofer opens its own window (SubwooferEditor.cpp).
#pragma once

#include "CQuKLoudspeakerView.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CQuKMonitorWindow;
class CQuKSubwooferEditor;
class CQuKSystemController;
class CQuKSystemSetupWindow;
class QAbstractButton;
class QLineEdit;

// Makes the editor for `controller` (its child) and wires the setup window's acoustic-settings
// button to it. Called once, when the controller makes its setup window.
void KvtConnectAcousticEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* window);

class CQuKAcousticEditor : public QObject {
    Q_OBJECT
public:
    CQuKAcousticEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* setup);
    ~CQuKAcousticEditor() override;

    // The editor of the process's system controller (nullptr before its setup window exists).
    static CQuKAcousticEditor* of(const CQuKSystemController* controller);

    CQuKMonitorWindow* monitorWindow() const { return m_window.get(); }
    CQuKLoudspeakerView* view() const;
    // No engine job of the editor under way.
    bool settled() const { return m_jobs == 0; }
    bool isOpen() const;

    // ---- The window ------------------------------------------------------------------------------
    void acousticSetup(bool fromSetupWindow = true);
    void changeVerticalAxis();
    void textActionVerticalAxisMonitor();
    void changeSensitivityMonitor();
    void textActionLevelSensitivityMonitor();
    void readDistance();
    void changeDistanceType();
    void changeInputMonitor();
    void changeTestCheck();
    void changeCompensation(QObject* sender);
    void changeOptionalSensitivity();
    void soloClick();
    void changeModified();
    void apply();
    void clickOkMonitor();
    void cancelMonitor();
    void performMouseUp();
    // Nothing to stop: the Q slider runs no thread of its own.
    void stopSliderThread() { }
    void resetReadingFromNVRamFlag() { m_bReadingFlag.store(false); }
    void setReadingFlag(bool on) { m_bReadingFlag.store(on); }
    bool readingFlag() const { return m_bReadingFlag.load(); }
    // The subwoofer window's editor, made with this one.
    CQuKSubwooferEditor* subwooferEditor() const { return m_subwoofer; }

    // ---- Filters -----------------------------------------------------------------------------------
    // A filter button by its selection code (1 to 10).
    void filterClick(int selection);
    void hShelve3Click() { filterClick(3); }
    void selectNotchDownLS(QLineEdit* field);
    void updateValuesLoudspeaker();
    void loudspeakerDown() { m_bRefreshButtons = true; }
    void setTopState();
    void mousedownLoudspeaker();
    void editFieldsMonitor(QLineEdit* field);
    void editGainMonitor(QLineEdit* field);
    void editQMonitor(QLineEdit* field);
    void qSliderMonitorAction();

    // The field tag (0 to 9) of a filter field; -1 for another widget.
    int fieldTag(const QWidget* field) const { return m_fieldTags.value(field, -1); }
    // The button of a selection code (1 to 10).
    QAbstractButton* filterButton(int selection) const;

    // The room-response window of the calibration (the system controller's, AcousticMemory.cpp):
    // the level handed to it, the button shown when a result exists, the window closed.
    void setTheGainLevel(float level);
    void checkAndEnableTheIREButton();
    void closeIREWindow();
    // The window shows a three-way (else a two-way) monitor.
    bool threeWay() const { return m_threeWay; }

signals:
    // The window is filled and shown.
    void monitorShown();
    // The window closed and the setup window is back.
    void monitorClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Opening;
    void showMonitor(const Opening& o, bool fromSetupWindow);
    void layoutForModel(bool threeWay, bool coaxial);
    // EngineWorker job; `then` runs on the GUI thread while the editor exists.
    void job(std::function<void()> work, std::function<void()> then = {});
    void markNew();
    void setSwitch(int column);
    bool demo() const { return m_demo; }
    void leavingNetwork();
    void backToSetupWindow(bool selectionBeforePanel);
    void finishClosing();
    void sheetDidEndOKMonitor(int answer);
    void writeAndLeave();
    void reloadBands(std::function<void()> then = {});
    void restoreField(QLineEdit* field);
    bool testState(int which) const;
    bool dimOn() const;
    int mainPosition() const;
    void connectControls();
    void connectFilters();
    void setQSlider(double q);
    double qSliderValue() const;
    void selectFilterButtons(int selection);
    void manualEqFirst();

    CQuKSystemController* m_controller;
    QPointer<CQuKSystemSetupWindow> m_setup;
    std::unique_ptr<CQuKMonitorWindow> m_window;
    int m_jobs = 0;
    bool m_demo = false;
    bool m_threeWay = false;
    int m_inputTag = 0;
    int m_unitTag = 0;
    int m_extraTag = 0;
    bool m_sheetUp = false;
    std::atomic<bool> m_bReadingFlag{false};
    bool m_bMonitorQAction = false;
    bool m_bRefreshButtons = false;
    bool m_bDontUpdate = false;
    int m_EditedFieldValue = 0, m_sGainMonitorValue = 0, m_sQMonitorFieldValue = 4;
    QHash<const QWidget*, int> m_fieldTags;
    CQuKSubwooferEditor* m_subwoofer = nullptr;
    friend void KvtConnectAcousticEditor(CQuKSystemController*, CQuKSystemSetupWindow*);
};
