// KnobPollThread: the one thread that reads the USB knob while the main level window is shown. A
// thin loop of KnobPoll passes (KnobPoll.h holds the rules) over the engine's TryToOpenKnop and
// GetKnopData, made without EngineMutex (the knob's entry points never wait behind the bus).
//
// The thread acts on nothing itself: each action (a turn, mute-all, the bypass) is handed to
// `post`, which queues it for the GUI thread (the GUI inbox); there the keyboard's modifiers are
// read and the level controls act. A turn waits until the GUI thread has acted on it
// (turnDone), so a turn that changed the group is followed by its pause before the next report
// is read. The press counting and the knob settings' tests stay on this thread.
//
// Every wait is on a condition variable, so stop() is prompt. One thread per object: start()
// while it runs changes nothing. Actions of a run that has been stopped are refused by
// isCurrent(), so none reaches the engine after the stop. Free of Qt.
#pragma once

#include "KnobPoll.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

// The knob thread's name, as /proc/<pid>/task/<tid>/comm shows it.
inline constexpr const char* kKnobThreadName = "KVT knob";

// An action for the GUI thread.
struct KnobAction {
    enum class Kind { Turn, MuteAll, Bypass };
    Kind kind = Kind::Turn;
    int step = 0; // a turn: +1 or -1
    uint64_t turn = 0; // a turn: its number, for turnDone
    uint64_t run = 0; // the run of the thread that posted it
};

class KnobPollThread {
public:
    struct Config {
        // Called on the knob thread; must only queue the action (the GUI inbox). Required.
        std::function<void(const KnobAction&)> post;
        // The knob settings (read on the knob thread). Unset: the action is on.
        std::function<bool()> muteDisabled, levelDisabled, bypassDisabled;
        // The engine's knob calls. Unset: CEngineAPI::TryToOpenKnop() == 1 and CEngineAPI::GetKnopData.
        std::function<bool()> tryToOpen;
        std::function<int()> read;
        // How long a turn waits for the GUI thread before the loop goes on.
        std::chrono::milliseconds turnBound{1000};
    };

    explicit KnobPollThread(Config config);
    ~KnobPollThread(); // stop() with a bound of 2 s; a thread that does not end stops the program
    KnobPollThread(const KnobPollThread&) = delete;
    KnobPollThread& operator=(const KnobPollThread&) = delete;

    // Starts the thread unless it runs; true when it runs afterwards.
    bool start();
    // Asks the thread to end, waits at most `bound` and joins it. True when no thread runs any
    // more; on time-out a line on standard error and false. The run's actions still queued are
    // refused from now on.
    bool stop(std::chrono::milliseconds bound = std::chrono::milliseconds(2000));
    // True from start() until the thread has ended.
    bool running() const { return running_.load(); }

    // GUI thread: whether an action comes from the run now going (else it is dropped).
    bool isCurrent(const KnobAction& action) const;
    // Any thread: turn number `turn` has been acted on; `groupChanged` when it changed the group.
    void turnDone(uint64_t turn, bool groupChanged);

    // What the loop sees (tests and benches; the thread that starts and stops it).
    bool knobOpen() const;
    bool pressing() const;
    int pressTotal() const;
    uint64_t passes() const { return passes_.load(); }

private:
    class Port;
    class Clock;
    void run(std::stop_token stop);
    bool turnAndWait(const std::stop_token& stop, int step, uint64_t run);
    void post(const KnobAction& action) const;

    Config config_;
    mutable std::mutex m_; // guards the turn answers and exited_
    std::condition_variable_any changed_;
    uint64_t turnsPosted_ = 0;
    uint64_t turnsAnswered_ = 0;
    bool lastGroupChanged_ = false;
    bool exited_ = true;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> run_{0}; // the current run; 0 while none
    std::atomic<uint64_t> runs_{0};
    std::atomic<uint64_t> passes_{0};
    // The loop of the current or last run, made before its thread starts and kept until it has
    // been joined.
    std::unique_ptr<Port> port_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<KnobPoll> poll_;
    std::jthread thread_;
};
