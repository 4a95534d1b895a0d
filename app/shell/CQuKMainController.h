// The main controller: one object for the life of the process. It owns the start-up windows (the
// launch window, the loudspeakers-online window, the first-launch window and the load list), runs
// the start sequence and the connection poll, answers close requests and Quit, enables menu items
// and opens the manual at the page of the front window.
//
// Everything here runs on the GUI thread and never waits on the engine: every engine call is a
// job of the EngineWorker (in order, under EngineLock), whose result comes back through the GUI
// inbox; the pauses between the start-up steps are timers on the application's time scale.
#pragma once

#include "WindowController.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuKSplashWindow;
class CQuKLoudSpeakerOnlineWindow;
class CQuKFirstLaunchWindow;
class CQuKLoadListWindow;
class QFileDialog;
struct AlertTexts;

// The connection poll's busy guard: non-zero while a poll is in flight.
extern std::atomic<int> gConnectionPollBusy;

class CQuKMainController : public KvtWindowController {
    Q_OBJECT
public:
    explicit CQuKMainController(QObject* parent = nullptr);
    ~CQuKMainController() override;

    // Every engine entry point that the start sequence and the poll call.
    static const std::vector<const char*>& EntryPointsCalled();

    // The start sequence of an ordinary launch. Returns at once; the steps follow on timers.
    void applicationDidFinishLaunching();
    // The start sequence of a launch by a setup document: false when the start had already run;
    // else true, and `done` runs once the sequence has ended (the caller then opens the document).
    bool loadBasics(std::function<void()> done = {});

    // One connection poll; returns at once (the poll is one EngineWorker job, at most one in flight).
    void handleTimer();

    // After a launch by document: the window an ordinary launch would show (setups are not opened
    // from documents in this build).
    void showStartWindow();

    void loudSpeakerOnlineNext();
    void launchWiindowCancel();
    void cancel(QWidget* window);
    void windowShouldClose(QWidget* window);
    void menuClose();
    void terminateKVT();
    // Brings KVT's window to the front (the remote control's "activateKVT" on the session bus).
    Q_SLOT void activateKVTWindow();
    // Whether the menu item with `tag` and `title` is enabled now.
    bool validateMenuItem(int tag, const QString& title) const;

    int getHelpPageForWindow(const QWidget* window) const override;
    int getHelpPageNumber(const QWidget* window) const;
    void KVTHelp();

    // The window the main controller shows now (launch, online, first launch, load list).
    QWidget* currentWindow() const { return m_currentWindow; }
    // The application's main window: the active window, else the current one.
    QWidget* mainWindow() const;
    CQuKSplashWindow* launchWindow() const { return m_pLaunchWindow.get(); }
    CQuKLoudSpeakerOnlineWindow* loudSpeakerOnlineWindow() const { return m_pLoudSpeakerOnline.get(); }
    CQuKFirstLaunchWindow* firstLaunchWindow() const { return m_pFirstLaunchWindow.get(); }
    CQuKLoadListWindow* loadListWindow() const { return m_pLoadListWindow.get(); }
    bool isPollTimerActive() const { return m_pTimer.isActive(); }
    bool panelOpen() const { return m_bPanelOpen; }

    // The one way out of the process: stops the poll, joins the EngineWorker (bounded), calls
    // Close_KVT when `closeEngine`, then ends the process with `status`.
    void exitKVT(bool closeEngine, int status);
    // How the process ends (default: the event loop returns `status` to main). Tests record it.
    static void SetExitHandler(std::function<void(int status)> handler);

signals:
    // The start sequence has shown its window or its question.
    void startSequenceEnded();
    // A connection poll's result has reached the GUI thread.
    void pollFinished();

private:
    void startSequence(bool byDocument, std::function<void()> done);
    void afterRefresh(bool wizardDone, const std::string& systemFolder);
    void interfaceFound();
    void progressStep(int value);
    void interfaceFoundEnd();
    void noInterface();
    void noInterfaceStep(int value);
    void demoAnswered(int answer);
    void showWizardDoneWindow(bool wizardDone);
    void finishStart();
    void stopOnBindingFailure(const char* key, const QString& detail);
    void pollThen(std::function<void()> next);
    void showCounts(int mains, int subs);
    void setCurrentWindow(QWidget* window, bool show);
    void updatedListBox();
    void cancelButtonSheetDidEnd(int answer);
    // Runs `job` on the EngineWorker; `then` gets its result on the GUI thread, unless the
    // controller is gone or quitting.
    void engine(std::function<void()> job, std::function<void()> then = {});
    // An alert of this controller (AlertSheet.h), closed when KVT exits or the controller goes.
    QMessageBox* showAlert(QWidget* window, const AlertTexts& texts, std::function<void(int)> done);
    void closeAlerts();
    // Runs `next` after `ms` milliseconds of the time scale, unless quitting.
    void after(int ms, std::function<void()> next);

    bool mPasswordwindowopen = false;
    bool mBFileLoaded = false;
    QTimer m_pTimer;
    bool m_bWindowCloseFlag = false;
    bool m_bWasNewMenuItemClicked = false;
    bool m_bIsDialogDisplayed = false;
    bool m_bPanelOpen = false;
    std::unique_ptr<CQuKSplashWindow> m_pLaunchWindow;
    std::unique_ptr<CQuKLoudSpeakerOnlineWindow> m_pLoudSpeakerOnline;
    std::unique_ptr<CQuKFirstLaunchWindow> m_pFirstLaunchWindow;
    std::unique_ptr<CQuKLoadListWindow> m_pLoadListWindow;
    QPointer<QWidget> m_currentWindow;

    bool m_byDocument = false;
    std::function<void()> m_documentDone;
    bool m_exiting = false;
    bool m_demo = false;
    bool m_startFailed = false;
    std::vector<QPointer<QMessageBox>> m_alerts;

    // ---- Saving (Save, Save As, EQ files) ----
public:
    // File > Save: the open setup saved into its file (a protected setup only past its password).
    void saveDocument();
    // File > Save As: the save panel on the main level window; savePanelDidEnd saves.
    void saveDocumentAs();
    // The chosen path of Save As: the setup written there (nothing is removed first), the
    // calibration folder carried to the new name, the title and the recent list in step.
    void savePanelDidEnd(const QString& path);
    // The EQ file of the edited loudspeaker's kind (1 "eq1", 2 "eq2", 3 "eq3"): save or open panel.
    void saveEqFile(int kind);
    void loadSettings(int kind);
    void saveEQPanelDidEnd(int kind, const QString& path);
    // The file is checked (a regular file of the kind's size) before the engine reads it.
    void openEQPanelDidEnd(int kind, const QString& path);
    // For another window (through the system controller): `path` saved as the open setup.
    void setFileOpenForMain(const QString& path);
    // A question of another controller is up: menu items are off meanwhile.
    void setDialogDisplayed() { m_bIsDialogDisplayed = true; }
    void setDialogFalse() { m_bIsDialogDisplayed = false; }
    // The save or open panel up now, if any.
    QFileDialog* panel() const;

signals:
    void saveAsFinished(bool saved);
    // An EQ file was written or read (true), or refused with an alert (false).
    void eqFileFinished(bool ok);
    // The engine has read an EQ file of `kind` into the edited loudspeaker's record.
    void eqFileRead(int kind);

private:
    QFileDialog* openEqPanel(int kind, bool save);
    void eqFileAlert(const char* message, const QString& path, const QString& detail);
    void saveAsTo(const QString& path, const std::array<char, 304>& slot, const QString& carryFrom,
                  const std::filesystem::path& setupFolder);
    QPointer<QFileDialog> m_pPanel;
};
