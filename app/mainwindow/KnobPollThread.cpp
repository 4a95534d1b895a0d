/*
 * Runs KnobPoll's passes on a thread of its own and hands the resulting actions to config_.post,
 * each stamped with the number of the run that made it. A turn blocks the knob thread until
 * turnDone() answers it, the bound passes or a stop is requested; the other actions are posted
 * without waiting. One mutex and condition variable serve the clock's waits, the turn answers and
 * the exit signal that stop() waits for.
 */
#include "KnobPollThread.h"

#include "CEngineAPI.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

// The thread's waits: on the object's condition variable, ended at once by a stop.
class KnobPollThread::Clock : public KnobClock {
public:
    explicit Clock(KnobPollThread& owner)
        : owner_(owner)
    {
    }
    time_point now() override { return std::chrono::steady_clock::now(); }
    bool waitUntil(time_point until) override
    {
        std::unique_lock<std::mutex> lock(owner_.m_);
        // The predicate stays false, so notifications meant for turn answers or the thread's exit
        // do not shorten a poll period; only the deadline or a stop ends it.
        owner_.changed_.wait_until(lock, stop, until, [] { return false; });
        return !stop.stop_requested();
    }
    std::stop_token stop; // set by the thread before its first pass
private:
    KnobPollThread& owner_;
};

// The engine's knob calls (no EngineMutex: they take only the engine's knob lock) and the
// hand-over to the GUI thread.
class KnobPollThread::Port : public KnobPort {
public:
    Port(KnobPollThread& owner, uint64_t run, const Clock& clock)
        : owner_(owner)
        , run_(run)
        , clock_(clock)
    {
    }
    bool tryToOpen() override
    {
        // A function set in the config takes the place of the engine call.
        return owner_.config_.tryToOpen ? owner_.config_.tryToOpen() : CEngineAPI::TryToOpenKnop() == 1;
    }
    int read() override { return owner_.config_.read ? owner_.config_.read() : CEngineAPI::GetKnopData(); }
    bool turn(int step) override { return owner_.turnAndWait(clock_.stop, step, run_); }
    void muteAll() override { owner_.post(KnobAction{KnobAction::Kind::MuteAll, 0, 0, run_}); }
    void bypass() override { owner_.post(KnobAction{KnobAction::Kind::Bypass, 0, 0, run_}); }
    // A check that is not set counts as "not disabled".
    bool muteDisabled() override { return owner_.config_.muteDisabled && owner_.config_.muteDisabled(); }
    bool levelDisabled() override { return owner_.config_.levelDisabled && owner_.config_.levelDisabled(); }
    bool bypassDisabled() override { return owner_.config_.bypassDisabled && owner_.config_.bypassDisabled(); }

private:
    KnobPollThread& owner_;
    uint64_t run_;
    const Clock& clock_;
};

KnobPollThread::KnobPollThread(Config config)
    : config_(std::move(config))
{
}

KnobPollThread::~KnobPollThread()
{
    // The jthread's own destructor would join without a bound, so a thread that is stuck ends the
    // process here, with no further cleanup.
    if (!stop(std::chrono::milliseconds(2000))) {
        std::fprintf(stderr, "KVT: the knob thread did not end; stopping the program\n");
        std::_Exit(1);
    }
}

bool KnobPollThread::start()
{
    if (running_.load())
        return true;
    // A thread that has ended by itself is still joinable. It must be joined before the clock,
    // port and poll it uses are replaced below.
    if (thread_.joinable() && !stop(std::chrono::milliseconds(2000)))
        return false;
    const uint64_t run = runs_.fetch_add(1) + 1;
    {
        std::lock_guard<std::mutex> lock(m_);
        exited_ = false;
    }
    clock_ = std::make_unique<Clock>(*this);
    port_ = std::make_unique<Port>(*this, run, *clock_);
    poll_ = std::make_unique<KnobPoll>(*port_, *clock_);
    passes_.store(0);
    // Both are set before the thread exists: its first actions already count as current, and its
    // final running_ = false cannot be overwritten from here.
    run_.store(run);
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) { this->run(stop); });
    return true;
}

bool KnobPollThread::stop(std::chrono::milliseconds bound)
{
    // From here on the run's queued actions are refused.
    run_.store(0);
    if (!thread_.joinable())
        return true;
    thread_.request_stop();
    {
        std::unique_lock<std::mutex> lock(m_);
        // join() has no time limit, so the bound is applied to exited_ first. After a timeout the
        // thread stays joinable and stop() can be called again.
        if (!changed_.wait_for(lock, bound, [this] { return exited_; })) {
            std::fprintf(stderr, "KVT: the knob thread did not end within %lld ms\n",
                         static_cast<long long>(bound.count()));
            return false;
        }
    }
    thread_.join();
    return true;
}

// run_ is 0 after a stop, so an action carrying run 0 has to be refused separately or it would
// match.
bool KnobPollThread::isCurrent(const KnobAction& action) const { return action.run != 0 && action.run == run_.load(); }

void KnobPollThread::turnDone(uint64_t turn, bool groupChanged)
{
    {
        std::lock_guard<std::mutex> lock(m_);
        // Answers only move forward: once turn 5 is answered, a late or repeated answer for turn 4
        // changes nothing.
        if (turn <= turnsAnswered_)
            return;
        turnsAnswered_ = turn;
        lastGroupChanged_ = groupChanged;
    }
    changed_.notify_all();
}

bool KnobPollThread::turnAndWait(const std::stop_token& stop, int step, uint64_t run)
{
    uint64_t turn = 0;
    {
        std::lock_guard<std::mutex> lock(m_);
        turn = ++turnsPosted_;
    }
    if (!config_.post)
        return false;
    // Posted without holding m_, because turnDone() locks it and may be called before post()
    // returns.
    post(KnobAction{KnobAction::Kind::Turn, step, turn, run});
    std::unique_lock<std::mutex> lock(m_);
    // The stop token ends this wait early, even if the thread blocked in stop() is the one that
    // would have answered.
    const bool answered = changed_.wait_for(lock, stop, config_.turnBound, [&] { return turnsAnswered_ >= turn; });
    if (!answered) {
        if (!stop.stop_requested())
            std::fprintf(stderr, "KVT: a knob turn was not acted on within %lld ms; the knob goes on\n",
                         static_cast<long long>(config_.turnBound.count()));
        return false;
    }
    // A higher number answered means the stored result belongs to another turn, so it is not taken
    // for this one.
    return turnsAnswered_ == turn && lastGroupChanged_;
}

void KnobPollThread::post(const KnobAction& action) const
{
    if (config_.post)
        config_.post(action);
}

void KnobPollThread::run(std::stop_token stop)
{
    pthread_setname_np(pthread_self(), kKnobThreadName);
    // Set before the first pass, since the clock's waits and the port's turns both watch this
    // token.
    clock_->stop = stop;
    while (!stop.stop_requested()) {
        passes_.fetch_add(1);
        if (!poll_->pass())
            break;
    }
    running_.store(false);
    {
        // Set under the mutex so that stop() cannot miss the change between testing exited_ and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_);
        exited_ = true;
    }
    changed_.notify_all();
}

// poll_ is null until the first start and is kept after a stop, so these then report the last
// run's values.
bool KnobPollThread::knobOpen() const { return poll_ && poll_->knobOpen(); }
bool KnobPollThread::pressing() const { return poll_ && poll_->pressing(); }
int KnobPollThread::pressTotal() const { return poll_ ? poll_->pressTotal() : 0; }
