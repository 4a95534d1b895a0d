// EngineMutex: the one process-wide mutex that keeps a conversation with the bus (several engine
// calls that belong together) apart from another thread's. Made on first use, which main does
// before any window opens; never recreated, never recursive, locked only through EngineLock.
//
// Lock order: EngineMutex first, then the engine's exchange lock (every entry point takes that
// one itself). The engine never takes EngineMutex. A holder never waits for the GUI thread.
#pragma once

#include <mutex>

std::mutex& EngineMutex();

class EngineLock {
public:
    EngineLock()
        : lock_(EngineMutex())
    {
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
};
