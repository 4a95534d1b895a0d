#include "CQuKApplicationController.h"

#include "CQuKMainController.h"

#include <QFileInfo>
#include <QPointer>

#include <cstdio>

CQuKApplicationController::CQuKApplicationController(CQuKMainController* mainController, QObject* parent)
    : QObject(parent)
    , m_pMainController(mainController)
{
}

void CQuKApplicationController::applicationDidFinishLaunching(const QStringList& documents)
{
    if (!documents.isEmpty())
        openFiles(documents);
    m_pMainController->applicationDidFinishLaunching();
}

void CQuKApplicationController::applicationShouldTerminate() { m_pMainController->terminateKVT(); }

void CQuKApplicationController::openFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    const QFileInfo document(files.first());
    if (!document.isFile()) {
        std::fprintf(stderr, "KVT: %s is not a setup file (no regular file there); not opened\n",
                     files.first().toLocal8Bit().constData());
        return;
    }
    const QString path = document.absoluteFilePath();
    QPointer<CQuKMainController> main(m_pMainController);
    m_pMainController->loadBasics([main, path] {
        // Setups are loaded by the File menu, which this build does not have yet: the start goes on
        // to the window of an ordinary launch.
        std::fprintf(stderr, "KVT: opening the setup %s needs the File menu, which is not part of this build\n",
                     path.toLocal8Bit().constData());
        if (main)
            main->showStartWindow();
    });
}
