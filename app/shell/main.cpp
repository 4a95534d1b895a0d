// bin/KVT: the application. The engine lock exists before any window; the idle inhibitor keeps the
// computer awake while KVT controls loudspeakers; SIGTERM and SIGINT quit as Quit does.
#include "CQuChannelController.h"
#include "CQuKApplicationController.h"
#include "CQuKMainController.h"
#include "EngineMutex.h"
#include "GuiInboxNotifier.h"
#include "IdleInhibitor.h"
#include "TerminationSignals.h"
#include "Translations.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    EngineMutex();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vartelo");
    QCoreApplication::setApplicationName("KVT");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(":/kvt/kvt.png"));
    InstallTranslations();
    GuiInboxNotifier inbox;

    IdleInhibitor inhibitor;
    CQuKMainController mainController;
    KvtConnectChannelOrder(&mainController);
    CQuKApplicationController delegate(&mainController);
    InstallTerminationSignals(&app, [&delegate] { delegate.applicationShouldTerminate(); });

    QStringList documents = QCoreApplication::arguments().mid(1);
    QTimer::singleShot(0, &delegate, [&delegate, documents] { delegate.applicationDidFinishLaunching(documents); });
    return app.exec();
}
