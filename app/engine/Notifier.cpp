/*
 * Emits the application's notifications: a post on the GUI thread emits at once, while one from
 * another thread goes through the inbox and builds its Qt strings there.
 */
#include "Notifier.h"

#include "GuiInbox.h"

KvtNotifier& KvtNotifier::instance()
{
    static KvtNotifier* notifier = new KvtNotifier;
    return *notifier;
}

void KvtNotifier::post(const QString& name, QStringList info) { emit notification(name, info); }

void KvtNotifier::postFromAnyThread(std::string name, std::vector<std::string> info)
{
    PostToGui([name = std::move(name), info = std::move(info)] {
        QStringList list;
        for (const auto& s : info)
            list << QString::fromStdString(s);
        instance().post(QString::fromStdString(name), list);
    });
}
