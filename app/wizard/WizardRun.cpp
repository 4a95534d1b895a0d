#include "WizardRun.h"

#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "ControllerWindow.h"
#include "EngineMutex.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// `window` fitted to its contents and centred on the primary screen.
void CentreWizardWindow(QWidget* window)
{
    window->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace

void ShowWizardPage(KvtControllerWindow* next, KvtControllerWindow* left)
{
    CentreWizardWindow(next);
    next->show();
    next->raise();
    next->activateWindow();
    if (left != nullptr && left != next)
        left->closeNow();
}

void QuitFromWizard(CQuKMainController* main)
{
    if (main != nullptr) {
        main->exitKVT(true, 0);
        return;
    }
    {
        EngineLock lock;
        CEngineAPI::Close_KVT();
    }
    QCoreApplication::exit(0);
}
