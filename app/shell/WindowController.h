// The common base of the application's window controllers: the controllers find each other through
// the registry (Registry.h) and each can tell which page of the manual belongs to one of its windows.
#pragma once

#include <QObject>

class QWidget;

class KvtWindowController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KvtWindowController() override = default;

    // The help page of `window`: 0 when the window is not this controller's, -1 when it has no
    // page, else the page of the manual.
    virtual int getHelpPageForWindow(const QWidget* window) const
    {
        (void)window;
        return 0;
    }
};
