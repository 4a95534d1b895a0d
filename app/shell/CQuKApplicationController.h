// The application's delegate: it hands Quit to the main controller and opens a setup document
// given when KVT is started.
#pragma once

#include <QObject>
#include <QStringList>

class CQuKMainController;

class CQuKApplicationController : public QObject {
    Q_OBJECT
public:
    explicit CQuKApplicationController(CQuKMainController* mainController, QObject* parent = nullptr);

    // The launch: the documents first (the start sequence's document variant), then the ordinary
    // start, which finds the start done when a document ran it.
    void applicationDidFinishLaunching(const QStringList& documents);
    // Quit from the desktop (SIGTERM, SIGINT, the session): always the main controller's way out.
    void applicationShouldTerminate();
    // The first of `files` is opened; the others are ignored. A path that is no regular file is
    // refused with a line on standard error.
    void openFiles(const QStringList& files);

private:
    CQuKMainController* m_pMainController;
};
