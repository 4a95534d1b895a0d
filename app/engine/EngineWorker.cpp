/*
 * Runs posted jobs one after another on a thread it starts when needed. The mutex m_ guards the
 * queue and the flags, and no job runs while it is held. wake_ tells run() of a new job or a stop;
 * done_ tells waitIdle() and stop() that a job has ended or the thread is leaving. A job that
 * throws is reported and the next one still runs.
 */
#include "EngineWorker.h"

#include "EngineMutex.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

EngineWorker::EngineWorker() = default;

EngineWorker::~EngineWorker()
{
    if (!stop(std::chrono::milliseconds(2000))) {
        // A job that never ends: the process cannot go on without this object, and a running
        // std::thread must not be destroyed.
        std::fprintf(stderr, "KVT: the engine worker's job did not end; stopping the program\n");
        // _Exit runs no static destructors or exit handlers, which might touch state the running
        // job still uses.
        std::_Exit(1);
    }
}

EngineWorker& EngineWorker::instance()
{
    static EngineWorker* worker = new EngineWorker;
    return *worker;
}

void EngineWorker::post(std::function<void()> job)
{
    // Calling an empty std::function throws, so one is never queued.
    if (!job)
        return;
    std::lock_guard<std::mutex> lock(m_);
    if (stopping_) {
        std::fprintf(stderr, "KVT: the engine worker is stopping; a job posted now is not run\n");
        return;
    }
    jobs_.push_back(std::move(job));
    // True for the first job and for the first one after a successful stop.
    if (!thread_.joinable()) {
        exited_ = false;
        thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool EngineWorker::idle() const
{
    std::lock_guard<std::mutex> lock(m_);
    // Both tests are needed: the last job leaves the queue before it runs.
    return !busy_ && jobs_.empty();
}

size_t EngineWorker::pending() const
{
    std::lock_guard<std::mutex> lock(m_);
    return jobs_.size() + (busy_ ? 1 : 0);
}

bool EngineWorker::waitIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(m_);
    // A job that calls this can only time out, because its own busy_ stays set.
    return done_.wait_for(lock, bound, [this] { return !busy_ && jobs_.empty(); });
}

bool EngineWorker::stop(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_);
    if (!thread_.joinable())
        return true;
    stopping_ = true;
    jobs_.clear();
    wake_.notify_all();
    if (!done_.wait_for(lock, bound, [this] { return exited_; })) {
        std::fprintf(stderr, "KVT: the engine worker did not finish its job within %lld ms; going on without it\n",
                     static_cast<long long>(bound.count()));
        // stopping_ stays true here, so posts go on being dropped until a later stop() succeeds.
        return false;
    }
    std::thread finished = std::move(thread_);
    lock.unlock();
    finished.join(); // returns at once: the thread has left run()
    lock.lock();
    // Cleared only after the join: a post arriving while m_ was unlocked is dropped instead of
    // starting a second thread.
    stopping_ = false;
    exited_ = false;
    return true;
}

void EngineWorker::run()
{
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            break;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so no reader finds the job neither queued nor
        // running.
        busy_ = true;
        lock.unlock();
        // An exception that left the thread function would end the program through std::terminate.
        try {
            EngineLock engine;
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "KVT: an engine job failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "KVT: an engine job failed\n");
        }
        job = nullptr; // what it captured goes before the worker counts as idle
        lock.lock();
        busy_ = false;
        done_.notify_all();
    }
    exited_ = true;
    done_.notify_all();
}
