// A stage of the optimisation: one calculation component (the marovi component's "g_marovi.sh")
// run in the support folder, watched by a 500 ms QTimer on the GUI thread until its "done.txt" (or
// "done2.txt") or "error.txt" appears.
//
// Before the launch the results of an earlier run go ("done.txt", "done2.txt", "error.txt",
// "tunevo.txt"), so that no old file ends the new run at its first poll. A component that cannot
// start ends the stage at once (CannotStart, with the reason). At a done or error file the stage
// ends; the component then has 2 s to exit before it is ended (it may still be writing result
// files). Every cycle before that emits cycle() (the bar steps) and running() (the live curves).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class KvtComponentProcess;

class KvtOptimisationStage : public QObject {
    Q_OBJECT
public:
    enum class End {
        Done, // a done file
        Error, // "error.txt": `text` its first word
        ErrorUnreadable, // "error.txt" there but without a word that can be read
        CannotStart, // the component did not start: `text` why
    };
    Q_ENUM(End)

    // `supportFolder` ends in '/'. `intervalMs` and `graceMs` are for tests.
    explicit KvtOptimisationStage(QString supportFolder, QObject* parent = nullptr, int intervalMs = 500,
                                  int graceMs = 2000);
    ~KvtOptimisationStage() override; // a component that still runs is ended

    // Starts `program` (a plain file name in the support folder) with `arguments`. False when a
    // stage is running already; a failure to start emits ended(CannotStart) (also at once).
    bool start(const QString& program, const QStringList& arguments);
    // The same for a launcher given by its absolute path (bin/zerowoof1 beside the application),
    // still run in the support folder.
    bool startProgram(const QString& programPath, const QStringList& arguments);
    // Ends the polling and the component now; no signal follows.
    void stop();
    bool isPolling() const { return m_active; }
    // A component process exists and has not ended.
    bool componentRunning() const;

    // The first word of "error.txt" (at most 303 bytes read): empty when there is none.
    static QString ErrorWord(const QString& path);

signals:
    void cycle();
    void running();
    void ended(KvtOptimisationStage::End how, const QString& text);

private:
    bool run(const QString& program, bool absolute, const QStringList& arguments);
    void pollOnce();
    void finish(End how, const QString& text);

    QString m_folder;
    QTimer m_timer;
    int m_graceMs;
    std::unique_ptr<KvtComponentProcess> m_component;
    bool m_active = false;
};
