// The loudspeaker-memory commands of the main controller: storing the edited loudspeaker's
// settings in its memory, every loudspeaker's (without or with the current level), and reading
// the edited one's back. Each asks first in a sheet on the main window; the work itself is the
// system controller's (AcousticMemory.cpp), whose bus work never runs on the GUI thread.
#include "CQuKMainController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKSystemController.h"
#include "EqFiles.h"
#include "MainMenu.h"
#include "Registry.h"

#include <QApplication>
#include <QMessageBox>

namespace {

CQuKSystemController* System() { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

// A sheet is up on `window`.
bool HasSheet(const QWidget* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return window != nullptr && modal != nullptr && modal->windowModality() == Qt::WindowModal &&
        modal->parentWidget() != nullptr && modal->parentWidget()->window() == window;
}

} // namespace

void CQuKMainController::initMemory()
{
    m_menu->setHandler(MenuItem::StoreSettings, [this] { StoreToNVRAM(); });
    m_menu->setHandler(MenuItem::StoreAllSettings, [this] { StoreAcousticToNVRAM(); });
    m_menu->setHandler(MenuItem::StoreAllSettingsLevel, [this] { StoreAcousticSettingsCurrentLevel(); });
    m_menu->setHandler(MenuItem::ReadStoredSettings, [this] { loadFromNVRAM(); });
}

bool CQuKMainController::acousticItemEnabled(int kind, const QString& title)
{
    if (kind == 0)
        return false;
    for (int k = kEqSubwoofer; k <= kEqThreeWay; ++k) {
        const QString save = qtTrId(QStringLiteral("Menu_SaveEq%1").arg(k).toLatin1().constData());
        const QString open = qtTrId(QStringLiteral("Menu_OpenEq%1").arg(k).toLatin1().constData());
        if (title == save || title == open)
            return k == kind; // an EQ file of another kind would not fit the edited record
    }
    return true;
}

void CQuKMainController::StoreToNVRAM()
{
    CQuKSystemController* system = System();
    if (system == nullptr || HasSheet(mainWindow()) || m_bIsDialogDisplayed || system->memoryBusy())
        return;
    m_bIsDialogDisplayed = true;
    QPointer<CQuKSystemController> target(system);
    showAlert(mainWindow(), {"Confirm_String", "StoreAcousticToSpeaker", "OK_String", "Cancel_String"},
              [this, target](int answer) {
                  m_bIsDialogDisplayed = false;
                  // The system controller stores nothing in demo mode.
                  if (answer == 1 && target)
                      target->storeSettingsToNVRAM();
              });
    emit memoryQuestionShown();
}

void CQuKMainController::StoreAcousticToNVRAM() { storeAllAsk(false); }

void CQuKMainController::StoreAcousticSettingsCurrentLevel() { storeAllAsk(true); }

void CQuKMainController::storeAllAsk(bool levelIncluded)
{
    CQuKSystemController* system = System();
    if (system == nullptr || HasSheet(mainWindow()) || m_bIsDialogDisplayed || system->memoryBusy())
        return;
    m_bIsDialogDisplayed = true; // the menu stays off from here to the question's end
    auto onNetwork = std::make_shared<bool>(false);
    QPointer<CQuKSystemController> target(system);
    engine([onNetwork] { *onNetwork = CEngineAPI::CheckSerials(true, 0); },
           [this, onNetwork, target, levelIncluded] {
               if (!target || HasSheet(mainWindow())) {
                   m_bIsDialogDisplayed = false;
                   return;
               }
               // The second text says that no loudspeaker online belongs to the setup.
               const char* message = *onNetwork ? "StoreAllAcousticToSpeakers" : "StoreAllAcousticToSpeakers2";
               showAlert(mainWindow(), {"Confirm_String", message, "OK_String", "Cancel_String"},
                         [this, target, levelIncluded](int answer) {
                             m_bIsDialogDisplayed = false;
                             if (answer != 1 || !target)
                                 return;
                             if (levelIncluded)
                                 target->storeAcousticSettingsCurrentLevel();
                             else
                                 target->storeSettingsToNVRAMAllSpeakers();
                         });
               emit memoryQuestionShown();
           });
}

void CQuKMainController::loadFromNVRAM()
{
    CQuKSystemController* system = System();
    if (system == nullptr || HasSheet(mainWindow()) || m_bIsDialogDisplayed || system->memoryBusy())
        return;
    m_bIsDialogDisplayed = true;
    QPointer<CQuKSystemController> target(system);
    showAlert(mainWindow(), {"Confirm_String", "ReadStoredSetting", "OK_String", "Cancel_String"},
              [this, target](int answer) {
                  m_bIsDialogDisplayed = false;
                  if (answer != 1 || !target)
                      return;
                  target->resetReadingFromNVRamFlag();
                  threadTaskForRead();
              });
    emit memoryQuestionShown();
}

void CQuKMainController::threadTaskForRead()
{
    // The read-back's bus work is an EngineWorker job of the system controller; nothing here
    // waits for it (demo mode reads nothing).
    if (CQuKSystemController* system = System())
        system->setNVRam();
}
