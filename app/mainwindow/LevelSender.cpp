/*
 * Passes the newest level from any posting thread to one sending thread. post() fills a single
 * slot; run() empties it and calls send_ and then done_ with the lock released, so a post does not
 * wait for the engine. m_ guards the slot, the counters and the flags; wake_ announces work or a
 * stop, and idle_ announces that the slot has run dry or the thread has ended.
 */
#include "LevelSender.h"

#include "CEngineAPI.h"
#include "EngineMutex.h"

#include <array>
#include <cstdio>
#include <cstdlib>

void LevelSender::EngineSend(const LevelRequest& request, LevelResult& result)
{
    std::array<char, 64> text{};
    std::array<char, 64> spl{};
    {
        // One lock covers both calls, so no other holder of EngineLock comes between the level and
        // its texts.
        EngineLock lock;
        CEngineAPI::DimVolume(request.dim, request.position);
        CEngineAPI::Update_Slider_Text(request.position, text.data(), spl.data());
    }
    // Ends each text inside its buffer even if all 64 bytes were filled.
    text.back() = '\0';
    spl.back() = '\0';
    result.text = text.data();
    result.splText = spl.data();
}

LevelSender::LevelSender(Done done, Send send)
    : done_(std::move(done))
    , send_(send ? std::move(send) : Send(&LevelSender::EngineSend))
{
}

LevelSender::~LevelSender()
{
    if (!stop(std::chrono::milliseconds(2000))) {
        // A send that never ends: a running std::thread must not be destroyed.
        std::fputs("KVT: the level sender's send did not end; stopping the program\n", stderr);
        std::_Exit(1);
    }
}

void LevelSender::post(const LevelRequest& request)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (stopping_)
            return;
        latest_ = request;
        // A level already waiting is replaced: the sender has been woken for it.
        wake = !pending_.has_value();
        pending_ = request;
        // A replaced request uses up a serial too: if 2 and 3 are posted while 1 is being sent,
        // the results carry 1 and 3.
        pendingSerial_ = ++posted_;
        // Started under m_, so the new thread waits at its own lock until this post lets go, and
        // then finds the request.
        if (!thread_.joinable()) {
            exited_ = false;
            thread_ = std::thread([this] { run(); });
        }
    }
    // Woken after the lock is let go, so the sender does not wake only to wait for it.
    if (wake)
        wake_.notify_one();
}

LevelRequest LevelSender::latest() const
{
    std::lock_guard<std::mutex> lock(m_);
    return latest_;
}

bool LevelSender::hasPending() const
{
    std::lock_guard<std::mutex> lock(m_);
    return pending_.has_value();
}

bool LevelSender::idle() const
{
    std::lock_guard<std::mutex> lock(m_);
    return !pending_ && !busy_;
}

uint64_t LevelSender::sentCount() const
{
    std::lock_guard<std::mutex> lock(m_);
    return sent_;
}

uint64_t LevelSender::postedCount() const
{
    std::lock_guard<std::mutex> lock(m_);
    return posted_;
}

bool LevelSender::waitIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(m_);
    return idle_.wait_for(lock, bound, [this] { return !pending_ && !busy_; });
}

void LevelSender::run()
{
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
        if (!pending_)
            break; // stopping, and nothing left to send
        LevelResult result;
        result.request = *pending_;
        result.serial = pendingSerial_;
        pending_.reset();
        busy_ = true;
        lock.unlock();
        send_(result.request, result);
        // The callback runs while busy_ is still set, so waitIdle() covers it as well. A callback
        // that called waitIdle() or stop() would wait for itself until the bound.
        if (done_)
            done_(result);
        lock.lock();
        busy_ = false;
        ++sent_;
        if (!pending_)
            idle_.notify_all();
    }
    exited_ = true;
    pending_.reset();
    busy_ = false;
    idle_.notify_all();
}

bool LevelSender::stop(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_);
    if (!thread_.joinable())
        return true;
    stopping_ = true;
    wake_.notify_all();
    if (!idle_.wait_for(lock, bound, [this] { return exited_; })) {
        std::fprintf(stderr, "KVT: the level sender did not end within %lld ms\n",
                     static_cast<long long>(bound.count()));
        return false;
    }
    // stopping_ stays true while the lock is off for the join, so a post in that gap is dropped
    // and does not touch thread_. Clearing it afterwards lets the next post start a new thread.
    lock.unlock();
    thread_.join();
    lock.lock();
    stopping_ = false;
    return true;
}
