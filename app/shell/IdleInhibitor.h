// logind's idle inhibitor "Controlling loudspeakers.", held for the object's lifetime, so the
// session does not go idle (and the machine does not sleep of idleness) while KVT runs.
#pragma once

#include <QString>

class IdleInhibitor {
public:
    // Takes the lock on the system bus (GUI thread). Without a system bus or logind: one line on
    // standard error, and no lock.
    IdleInhibitor();
    ~IdleInhibitor(); // closes the lock's descriptor, which releases it
    IdleInhibitor(const IdleInhibitor&) = delete;
    IdleInhibitor& operator=(const IdleInhibitor&) = delete;

    bool held() const { return fd_ >= 0; }
    // The descriptor logind handed out (-1 when none).
    int fd() const { return fd_; }

    static constexpr const char* kWhy = "Controlling loudspeakers.";

private:
    int fd_ = -1;
};
