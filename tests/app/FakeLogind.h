// A stand-in for logind on the private bus: the name org.freedesktop.login1 with the Manager's
// Inhibit (answered with the write end of a pipe, whose read end the fake keeps, so a test sees
// whether the caller still holds its lock) and the PrepareForSleep signal on demand.
//
// It has a bus connection of its own and answers on a thread of its own, so the application's
// blocking calls on the GUI thread get their answers. Make it before the code under test first
// calls logind; one at a time per process.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class FakeLogind {
public:
    struct Lock {
        QString what, who, why, mode;
    };

    FakeLogind();
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    // The name is ours on the bus.
    bool registered() const;
    // Every Inhibit call so far, in order.
    std::vector<Lock> locks() const;
    // Whether the caller still holds the descriptor of lock i (false once every copy is closed).
    bool isOpen(size_t i) const;
    // Locks of that kind ("idle", "sleep") still held.
    int openLocks(const QString& what) const;
    // Emits org.freedesktop.login1.Manager.PrepareForSleep(aboutToSleep).
    void emitPrepareForSleep(bool aboutToSleep);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};
