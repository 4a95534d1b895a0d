// The subwoofer acoustic window's editor: filling and showing the window for the subwoofer the
// system setup window selected, and every handler of its controls and of its response graph.
//
// As in the monitor window, every control acts at once: the engine stores the value in its
// acoustic edit record, sends it to the subwoofer and returns the text shown. The engine is
// called in EngineWorker jobs (under EngineLock), in the order the user acts; their results come
// back to the GUI thread. The window's graph posts "Notch" after each redraw and "MousedownWoofer"
// at each mouse-down on the notifier; the editor observes both.
#pragma once

#include "CQuKSubWooferView.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CQuKAcousticEditor;
class CQuKSubWooferWindow;
class CQuKSystemController;
class CQuKSystemSetupWindow;
class QLineEdit;

class CQuKSubwooferEditor : public QObject {
    Q_OBJECT
public:
    // `monitors` is the monitor window's editor, which opens this window for a subwoofer and
    // holds the read-back flag both windows obey.
    CQuKSubwooferEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* setup, CQuKAcousticEditor* monitors);
    ~CQuKSubwooferEditor() override;

    static CQuKSubwooferEditor* of(const CQuKSystemController* controller);

    CQuKSubWooferWindow* window() const { return m_window.get(); }
    CQuKSubWooferView* view() const;
    bool settled() const { return m_jobs == 0; }
    bool isOpen() const;

    // The subwoofer branch of the opening: the engine's current node is a subwoofer, its group
    // mode already sent. `fromSetupWindow`: the edit record starts from the stored record.
    void acousticSetup(bool fromSetupWindow, bool demo);

    // ---- Handlers --------------------------------------------------------------------------------
    void changeInputWoofer();
    void changeChannelWoofer();
    void changeBandwidthWoofer();
    void changeLFEBandwidthWoofer();
    void changeLFEGainWoofer(QObject* sender);
    void changeBassWoofer();
    void changeSensitivityWoofer();
    void textActionLevelSub();
    void changePhaseWoofer();
    void invertWoofer();
    void textActionDistWoofer();
    void readDistanceWoofer();
    void changeDistanceTypeWoofer();
    void cancelModeCheckBoxClick();
    void soloWoofer();
    void changeModifiedWoofer();
    void applyWoofer();
    void clickOkSubWoofer();
    void cancelWoofer();
    void notchClick(int notch); // 1 to 4
    void selectNotchDown(QLineEdit* field);
    void editFields(QLineEdit* field);
    void editGain(QLineEdit* field);
    void editQ(QLineEdit* field);
    // A typed notch gain or Q: `edited` (the engine's GainEdited or QEdited) takes the text, the
    // notches are read back, and an accepted value reaches the subwoofer.
    void editNotchValue(QLineEdit* field, int (*edited)(char* text, int band, char& key));
    void qSliderAction();
    void updateValues();
    void mousedownWoofer();
    void subwooferDown() { m_bRefreshButtons = true; }
    int getIndexOfCrossover() const;
    void performMouseUp();

    // The notch (0 to 3) of a notch field; -1 for another widget.
    int fieldTag(const QWidget* field) const;
    int phaseRemembered() const { return Old_Phase_Value; }

signals:
    void subwooferShown();
    void subwooferClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Opening;
    void showSubwoofer(const Opening& o, bool fromSetupWindow);
    void job(std::function<void()> work, std::function<void()> then = {});
    void markNew();
    void setSwitch(int column);
    bool readingBack() const;
    void connectControls();
    void connectGraph();
    void distanceUnitJob(int unit, bool marks);
    void reloadNotches(std::function<void()> then = {});
    void reloadNotch(int notch);
    void showStoredCancelDistance();
    void testSignalOff();
    void backToSetupWindow(bool selectionBeforePanel);
    void finishClosing();
    void sheetDidEndOKSubwoofer(int answer);
    void writeAndLeave();
    void setQSlider(double q);
    void selectNotchButtons(int notch);
    QString subName() const;
    bool dimOn() const;
    int mainPosition() const;

    CQuKSystemController* m_controller;
    QPointer<CQuKSystemSetupWindow> m_setup;
    CQuKAcousticEditor* m_monitors;
    std::unique_ptr<CQuKSubWooferWindow> m_window;
    int m_jobs = 0;
    bool m_demo = false;
    bool m_sheetUp = false;
    int m_unitTag = 0;
    int m_signalTag = 0; // the test signal SubTestSignalChange plays
    int m_pChannelWooferCount = 0;
    int Old_Phase_Value = -12;
    bool m_bEditedFieldsChanged = false;
    int m_EditedFieldValue = 0;
    bool m_bSubQAction = false;
    bool m_bRefreshButtons = false;
};
