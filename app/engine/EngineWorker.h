// EngineWorker: the one thread that runs the GUI thread's long engine work. Jobs run one at a
// time in posting order, each under EngineLock; they hand results back through the GUI inbox
// (GuiInbox.h) and touch no Qt object. The thread starts with the first job and is joined by
// stop(), never detached.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class EngineWorker {
public:
    EngineWorker();
    ~EngineWorker(); // stop() with a bound of 2 s
    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;

    // The application's worker (never destroyed; the quit routine stops it).
    static EngineWorker& instance();

    // Queues a job. While a stop is under way the job is dropped, with a line on standard error.
    void post(std::function<void()> job);
    // No job running and none queued.
    bool idle() const;
    // Jobs posted and not finished (queued and running).
    size_t pending() const;
    // Waits at most `bound` until the worker is idle; false on time-out.
    bool waitIdle(std::chrono::milliseconds bound) const;
    // Drops the jobs not started, lets the running one finish and joins the thread, waiting at
    // most `bound`. On time-out: a line on standard error, false, and the thread keeps its job
    // (a later stop() joins it). After a successful stop the worker takes jobs again.
    bool stop(std::chrono::milliseconds bound);

private:
    void run();

    mutable std::mutex m_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable done_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    bool exited_ = false;
    std::thread thread_;
};
