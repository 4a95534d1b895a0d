/*
 * Passes launch, quit and document opening on to the main controller. A document's setup is loaded
 * from the callback given to loadBasics, not directly.
 */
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
    // Runs in every case, also after a document was refused.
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
    // Made absolute now, so that a later change of working directory cannot redirect the callback.
    const QString path = document.absoluteFilePath();
    // If the controller is gone when the callback runs, the pointer is null and the load is
    // dropped.
    QPointer<CQuKMainController> main(m_pMainController);
    m_pMainController->loadBasics([main, path] {
        if (main)
            main->loadSetupForfile(path);
    });
}
