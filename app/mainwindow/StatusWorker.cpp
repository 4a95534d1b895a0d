/*
 * Runs a thread that asks the engine for its state in cycles and hands each result to
 * config_.post. In run() a cycle begins once awake() holds, works on a copy of the snapshot last
 * set, and is followed by a pause that a stop request cuts short. The mutex m_ guards the snapshot
 * and the flags inCycle_ and exited_; changed_ wakes those waiting for the flags in stop() and
 * waitCycleEnd(). cycle() runs without m_, so setSnapshot() does not wait for the engine.
 */
#include "StatusWorker.h"

#include "CEngineAPI.h"
#include "EngineMutex.h"
#include "TimeScale.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pthread.h>

namespace {

constexpr int kAsleepPollMs = 5;

// Holds EngineLock in the groups the cycle needs; in hold mode the first take lasts until the
// end of the cycle and the other takes and releases do nothing. Every result is handed on after
// the cycle's last release, so whatever the GUI thread does with it (the calibration
// controller's loss handling among it) finds EngineMutex free.
class CycleLock {
public:
    explicit CycleLock(bool hold)
        : hold_(hold)
    {
    }
    void take()
    {
        if (!lock_)
            lock_.emplace();
    }
    void release()
    {
        if (!hold_)
            lock_.reset();
    }
    // Lets go in hold mode too: the end of the cycle.
    void releaseAll() { lock_.reset(); }

private:
    bool hold_;
    std::optional<EngineLock> lock_;
};

} // namespace

StatusWorker::StatusWorker(Config config)
    : config_(std::move(config))
{
}

StatusWorker::~StatusWorker()
{
    // Destroying a joinable std::jthread would wait for it without a limit. The process ends
    // instead, and std::_Exit runs no destructors or exit handlers on the way.
    if (!stop(std::chrono::milliseconds(2000))) {
        std::fprintf(stderr, "KVT: the status thread did not end; stopping the program\n");
        std::_Exit(1);
    }
}

bool StatusWorker::start(std::chrono::milliseconds joinBound)
{
    // An earlier thread has to be joined first, because the flags and counters below are shared by
    // successive runs.
    if (!stop(joinBound)) {
        std::fprintf(stderr, "KVT: the status thread is still running, so no second one is started\n");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        // Cleared before the new thread exists: left true by the last run, it would make the next
        // stop() skip its bounded wait and go straight to the unbounded join.
        exited_ = false;
        inCycle_ = false;
    }
    begun_.store(0);
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    return true;
}

void StatusWorker::requestStop()
{
    if (thread_.joinable())
        thread_.request_stop();
}

// join() knows no time limit, so the bounded wait is for exited_, which the thread sets as almost
// its last act. After a timeout the thread stays joinable with its stop request standing, so
// stop() can be called again. Called on the status thread itself, it could only time out.
bool StatusWorker::stop(std::chrono::milliseconds bound)
{
    if (!thread_.joinable())
        return true;
    thread_.request_stop();
    {
        std::unique_lock<std::mutex> lock(m_);
        if (!changed_.wait_for(lock, bound, [this] { return exited_; })) {
            std::fprintf(stderr, "KVT: the status thread did not end within %lld ms\n",
                         static_cast<long long>(bound.count()));
            return false;
        }
    }
    thread_.join();
    return true;
}

void StatusWorker::setSnapshot(const StatusSnapshot& snapshot)
{
    std::lock_guard<std::mutex> lock(m_);
    snapshot_ = snapshot;
}

StatusSnapshot StatusWorker::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_);
    return snapshot_;
}

// Returns at once when no cycle is under way. True does not keep the next cycle from starting; for
// that the awake flag must be cleared first.
bool StatusWorker::waitCycleEnd(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, bound, [this] { return !inCycle_; });
}

void StatusWorker::run(std::stop_token stop)
{
    pthread_setname_np(pthread_self(), kStatusThreadName);
    // Lives as long as the thread: once a cycle has set it, the later cycles keep it, until a new
    // start() begins with false.
    bool hold = false;
    uint64_t number = 0;
    while (!stop.stop_requested()) {
        StatusSnapshot s;
        {
            // The awake flag is read under m_, so once a sleep hook has cleared it and seen no
            // cycle under way, none begins.
            std::unique_lock<std::mutex> lock(m_);
            // The predicate is constantly false, so a notification does not end the wait; time or
            // a stop request does, and awake() is asked again every kAsleepPollMs.
            while (!awake() && !stop.stop_requested())
                changed_.wait_for(lock, stop, std::chrono::milliseconds(kAsleepPollMs), [] { return false; });
            if (stop.stop_requested())
                break;
            inCycle_ = true;
            // Copied under the same lock, so a snapshot set during the cycle counts from the next
            // one.
            s = snapshot_;
        }
        begun_.fetch_add(1);
        cycle(hold, ++number, s);
        {
            std::lock_guard<std::mutex> lock(m_);
            inCycle_ = false;
        }
        changed_.notify_all();
        if (stop.stop_requested())
            break;
        std::unique_lock<std::mutex> lock(m_);
        // The pause begins after the cycle, so the time from one start to the next is the cycle's
        // own length plus the pause.
        changed_.wait_for(lock, stop, std::chrono::milliseconds(ScaledMs(config_.cycleMs)), [] { return false; });
    }
    running_.store(false);
    {
        std::lock_guard<std::mutex> lock(m_);
        exited_ = true;
        inCycle_ = false;
    }
    changed_.notify_all();
}

void StatusWorker::cycle(bool& hold, uint64_t number, const StatusSnapshot& s)
{
    if (config_.calibrationPresent && config_.calibrationPresent())
        hold = true;
    StatusCycle r;
    r.number = number;
    r.holdMode = hold;
    CycleLock lock(hold);
    lock.take();

    const bool levelWindow = s.window == StatusWindow::Main || s.window == StatusWindow::Setup ||
        s.window == StatusWindow::LoudspeakerAcoustic || s.window == StatusWindow::SubwooferAcoustic;
    if (levelWindow || s.channelOrderWindow)
        CEngineAPI::DimVolume(s.dim, s.mainSlider);

    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    r.loudspeakers = twoWays + threeWays + subwoofers;

    if (s.window == StatusWindow::Main) {
        int ms = 0;
        CEngineAPI::VideoDelay(false, ms);
        r.haveVideoDelay = true;
        r.videoDelayMs = ms;
    }

    if (CEngineAPI::CheckDemo()) {
        r.demo = true;
        lock.releaseAll();
        config_.post(r);
        return;
    }
    r.interfaceOk = CEngineAPI::Check_Interface() != 0;
    if (r.interfaceOk) {
        if (!CEngineAPI::CheckDemo()) {
            r.newLoudspeakers = CEngineAPI::CheckNewNodes();
            if (r.newLoudspeakers) {
                if (hold)
                    CEngineAPI::GroupMode(255, false, false, false);
                if (s.window == StatusWindow::ReplaceRemove)
                    r.pickedBack = CEngineAPI::CheckSerials(false, s.replaceSerial);
            }
            int current = 0;
            r.lostLoudspeakers = CEngineAPI::CheckOldNodes(current);
            // A loss alone is not enough: CheckOldNodes must also have set `current` to something
            // other than 0.
            r.editedLost = r.lostLoudspeakers && current != 0;
            // Gives a thread waiting for EngineMutex a chance before the tone is handled; in hold
            // mode there is no such gap.
            lock.release();
            lock.take();
            if (CEngineAPI::IdToneON())
                CEngineAPI::HandleIdTone();
        }
        lock.releaseAll();
        config_.post(r);
        return;
    }

    // The interface does not answer: restart the link when the device is back.
    lock.release();
    // Outside hold mode the device is looked for with EngineMutex free, and the lock is taken
    // again just for the restart.
    if (CEngineAPI::ISDeviceConnected()) {
        lock.take();
        CEngineAPI::Start_KVT();
        CEngineAPI::ClearStart();
        lock.release();
        r.linkRestarted = true;
    }
    lock.take();
    r.newLoudspeakers = CEngineAPI::CheckNewNodes();
    if (r.newLoudspeakers && s.window == StatusWindow::ReplaceRemove)
        r.pickedBack = CEngineAPI::CheckSerials(false, s.replaceSerial);
    if (!CEngineAPI::CheckDemo()) {
        int current = 0;
        r.lostLoudspeakers = CEngineAPI::CheckOldNodes(current);
        r.editedLost = r.lostLoudspeakers && current != 0;
        r.interfaceBranch = true;
    }
    lock.releaseAll();
    config_.post(r);
}
