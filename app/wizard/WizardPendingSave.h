// The end of a setup wizard run: the new setup saved as a setup file and handed to the system
// window, which then asks for the acoustic set-up. One object serves both wizards; whose save it
// is (the manual wizard's group page or the rapid wizard's summary page) is named when it starts.
//
//   wizard->pendingSave()->start(summaryPage, KvtWizardPendingSave::Owner::RapidSummary,
//                                [] { CEngineAPI::SetDefaultsForRapid(); });
//   connect(wizard->pendingSave(), &KvtWizardPendingSave::finished, ...);
//
// The run of one save:
//   1. `prepare` (the owner's engine steps) and the setup folder (made when missing) on the
//      EngineWorker; then the save panel as a sheet on the owner page: types "kvt" and "set",
//      proposed name "*.kvt", in the setup folder.
//   2. A chosen path that is too long for the recent list (254 bytes of UTF-8), names no file or
//      names a folder is refused with a sheet. A file there that is protected by a password is
//      replaced only past the password window (the password checked on the EngineWorker with
//      KvtPasswordMatches, the file's slot and the typed text wiped after); a wrong password
//      leaves the file untouched.
//   3. The engine's copy is put in place through the system controller's one save: nothing is
//      removed first, and a failed save leaves the old file, shows its error sheet on the owner
//      page and ends without a hand-over (the page stays, so the user can save again).
//   4. With no loudspeaker online outside demo mode, "CouldNotFindAllLoudspeakers" warns first.
//      The owner page closes, and the hand-over runs: the wizard's poll stopped, the system
//      controller found or made, its flags reset, the master level at step -100, the wizard
//      marked new and done, the main window showing the new setup, the file handed to the main
//      controller (which saves it there once more), and once that save has ended, after a 0.5 s
//      single-shot pause, the main controller's acousticSetup.
//
// The hand-over has three variants: the manual one (the owner's own save of the group page, and
// any save that ended in the warning after the password window) closes the main window after
// acousticSetup and sends the level twice; the password one (the password window, loudspeakers
// online) and the rapid one (the summary page's own save) close it before and have the engine read
// every online loudspeaker again (DefineNodes).
//
// GUI thread; the engine and the disk only in EngineWorker jobs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class CQuKWizardPasswordWindow;
class QFileDialog;
class QWidget;

class KvtWizardPendingSave : public QObject {
    Q_OBJECT
public:
    // The page whose save it is.
    enum class Owner { GroupPage, RapidSummary };
    enum class HandOver { Manual, Password, Rapid };

    explicit KvtWizardPendingSave(QObject* parent = nullptr);
    ~KvtWizardPendingSave() override;

    // Starts the save for `page` (step 1). False, and nothing happens, while a save is pending.
    bool start(QWidget* page, Owner owner, std::function<void()> prepare = {});
    // The path chosen in the save panel (steps 2 to 4).
    void savePanelDidEnd(const QString& chosen);

    bool pending() const { return m_pending; }
    QWidget* ownerPage() const { return m_page.data(); }
    Owner owner() const { return m_owner; }
    // The save panel (made by the first save and kept for the next ones); up while it is visible.
    QFileDialog* panel() const;
    CQuKWizardPasswordWindow* passwordWindow() const { return m_pOldPassWindow.get(); }

signals:
    // The save panel is on the owner page.
    void panelShown();
    // The save ended: true once handed over (acousticSetup has been sent), false when it was
    // cancelled, refused or failed (the owner page stays).
    void finished(bool handedOver);

private:
    void askPassword();
    void OKPassword();
    void cancelPassword();
    // The save itself; `throughPassword`: the password window's.
    void save(bool throughPassword);
    void handOver(HandOver variant);
    void end(bool handedOver);
    void closeOwnerPage();

    std::unique_ptr<CQuKWizardPasswordWindow> m_pOldPassWindow;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_pPanel;
    Owner m_owner = Owner::GroupPage;
    bool m_pending = false;
    bool m_checking = false; // a password is being checked
    QString m_pPanelFileName; // the chosen path
    // The chosen file's password slot, from CheckPassWord2; wiped once it has been compared.
    std::shared_ptr<std::array<char, 256>> m_slot;
};
