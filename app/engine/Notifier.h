// The application's local notifications ("Click", "ClickNoSave", "Notch" ...): signals of one
// object that lives on the GUI thread. Windows post and observe them there; other threads post
// them through the GUI inbox.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class KvtNotifier : public QObject {
    Q_OBJECT
public:
    // Made on first use, on the GUI thread.
    static KvtNotifier& instance();

    // GUI thread: emits notification(name, info) at once.
    void post(const QString& name, QStringList info = {});
    // Any thread: queued through the GUI inbox and emitted there, in posting order. Takes plain
    // strings (UTF-8), so the posting thread makes no Qt call.
    static void postFromAnyThread(std::string name, std::vector<std::string> info = {});

signals:
    void notification(const QString& name, const QStringList& info);

private:
    KvtNotifier() = default;
};
