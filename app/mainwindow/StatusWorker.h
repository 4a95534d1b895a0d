// The status worker: the one thread that watches the loudspeaker network while a setup is shown.
// Every 500 ms (time-scaled) it re-sends the level, counts the loudspeakers, reads the video
// delay, tells demo from a live network, probes the interface, looks for loudspeakers that came
// or went and restarts the device link when the interface is plugged in again. It only calls the
// engine (CEngineAPI) and hands each cycle's result to `post`, in cycle order; the GUI thread
// does everything else. Free of Qt: the threaded tests run it without a QApplication.
//
// EngineMutex: while no calibration controller exists the worker takes EngineLock around each
// group of calls that belongs together; once it has seen one ("hold mode", for the rest of the
// thread's life) it holds EngineLock for the whole cycle, with one lock and one unlock. Results
// are handed on with the lock released, so the GUI thread can reach the engine (the calibration
// controller's loss handling takes EngineMutex itself). The worker never waits for the GUI
// thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

// The status thread's name, as /proc/<pid>/task/<tid>/comm shows it.
inline constexpr const char* kStatusThreadName = "KVT status";

// The window the user works in, as far as the status cycle branches on it.
enum class StatusWindow {
    None,
    Main,
    Setup,
    LoudspeakerAcoustic,
    SubwooferAcoustic,
    GroupEdit,
    ReplaceRemove,
    InputEdit,
    Other,
};

// What the GUI thread shows and the worker needs: written on the GUI thread whenever it changes,
// read by the worker at the top of each cycle. The worker never reads a widget.
struct StatusSnapshot {
    StatusWindow window = StatusWindow::None;
    bool channelOrderWindow = false; // the main controller's channel-order window is in front
    bool dim = false; // the dim button
    int mainSlider = -140; // the main slider's position
    unsigned replaceSerial = 0; // the offline loudspeaker picked in the replace/remove window
};

// One cycle's findings, handed to the GUI thread.
struct StatusCycle {
    uint64_t number = 0; // 1, 2, 3 ... within one worker's run
    bool holdMode = false;
    bool demo = false;
    int loudspeakers = 0; // two-ways + three-ways + subwoofers online
    bool haveVideoDelay = false; // read this cycle (main window only)
    int videoDelayMs = 0;
    bool interfaceOk = false; // Check_Interface answered (not read in demo)
    bool linkRestarted = false; // the device came back: Start_KVT and ClearStart ran
    bool newLoudspeakers = false;
    bool pickedBack = false; // replace/remove window: the picked offline loudspeaker is back
    bool lostLoudspeakers = false;
    bool editedLost = false; // the loudspeaker being edited went
    bool interfaceBranch = false; // the loss was seen while the interface did not answer
};

class StatusWorker {
public:
    struct Config {
        // Called on the worker's thread with each cycle's result; must only hand it on (the GUI
        // inbox). Required.
        std::function<void(const StatusCycle&)> post;
        // Whether the computer is awake; the worker waits (5 ms polls) while it is not.
        std::function<bool()> awake;
        // Whether a calibration controller exists now.
        std::function<bool()> calibrationPresent;
        int cycleMs = 500; // pause between cycles, before the time scale
    };

    explicit StatusWorker(Config config);
    ~StatusWorker(); // stop() with a bound of 2 s; a thread that does not end stops the program
    StatusWorker(const StatusWorker&) = delete;
    StatusWorker& operator=(const StatusWorker&) = delete;

    // Stops and joins a running thread (bounded by `joinBound`), then starts a new one. False,
    // with a line on standard error, when the old thread did not end in time (then no second
    // thread is started).
    bool start(std::chrono::milliseconds joinBound = std::chrono::milliseconds(2000));
    // Asks the thread to end after the calls under way; waits at most `bound` and joins it. True
    // when no thread runs any more; on time-out a line on standard error and false.
    bool stop(std::chrono::milliseconds bound);
    // Asks the thread to end at its next check, without waiting (the run flag cleared).
    void requestStop();
    // True from start() until the thread has ended.
    bool running() const { return running_.load(); }

    // GUI thread: the values the next cycle uses.
    void setSnapshot(const StatusSnapshot& snapshot);
    StatusSnapshot snapshot() const;

    // Waits at most `bound` until no cycle is under way; with the computer no longer awake, no
    // new one begins after that. True when none is under way.
    bool waitCycleEnd(std::chrono::milliseconds bound) const;
    // Cycles begun by the current or last thread.
    uint64_t cyclesBegun() const { return begun_.load(); }

private:
    void run(std::stop_token stop);
    void cycle(bool& hold, uint64_t number, const StatusSnapshot& s);
    bool awake() const { return !config_.awake || config_.awake(); }

    Config config_;
    mutable std::mutex m_; // guards the snapshot, inCycle_ and exited_
    mutable std::condition_variable_any changed_;
    StatusSnapshot snapshot_;
    bool inCycle_ = false;
    bool exited_ = true;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> begun_{0};
    std::jthread thread_;
};
