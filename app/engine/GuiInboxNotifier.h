// The GUI thread's side of the inbox (GuiInbox.h): a QSocketNotifier on the queue's eventfd that
// runs the queued functions in order. Make one, on the GUI thread, before the first thread posts.
#pragma once

#include <QObject>

class QSocketNotifier;
class GuiInboxQueue;

class GuiInboxNotifier : public QObject {
    Q_OBJECT
public:
    explicit GuiInboxNotifier(GuiInboxQueue& queue, QObject* parent = nullptr);
    // On the application's inbox.
    explicit GuiInboxNotifier(QObject* parent = nullptr);
    ~GuiInboxNotifier() override;

private:
    void drain();

    GuiInboxQueue& queue_;
    QSocketNotifier* notifier_ = nullptr;
};
