#include "GuiInboxNotifier.h"

#include "GuiInbox.h"

#include <QSocketNotifier>

GuiInboxNotifier::GuiInboxNotifier(GuiInboxQueue& queue, QObject* parent)
    : QObject(parent)
    , queue_(queue)
{
    if (queue_.fd() >= 0) {
        notifier_ = new QSocketNotifier(queue_.fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &GuiInboxNotifier::drain);
    }
    // What was posted before this notifier existed runs on the first turn of the event loop.
    if (queue_.size() > 0)
        QMetaObject::invokeMethod(this, &GuiInboxNotifier::drain, Qt::QueuedConnection);
}

GuiInboxNotifier::GuiInboxNotifier(QObject* parent)
    : GuiInboxNotifier(GuiInboxQueue::instance(), parent)
{
}

GuiInboxNotifier::~GuiInboxNotifier() = default;

void GuiInboxNotifier::drain() { queue_.runPending(); }
