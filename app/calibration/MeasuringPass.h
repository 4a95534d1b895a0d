// The measuring pass of the calibration window: one thread, owned by the window's controller, that
// runs each pass as one loop. A pass: the countdown and the background-noise check (a new pass),
// then for every online loudspeaker in the engine's walk order (subwoofers first, then monitors, by
// running ID) a sweep recording, its sync check and the level rule (LevelRule.h); measuring again,
// at another level or after a question, is the next turn of the same loop; an accepted measurement
// adds (or edits) its line of "marovi.txt" and the loop moves on to the next loudspeaker.
//
// The thread makes no Qt call: everything the window shows (log lines, the bar, questions, the end
// of a pass) goes out as PassEvents through the sink, in order; the window posts them to the GUI
// inbox. A question's answer comes back through answer(). Bus calls hold EngineLock for the call
// only; queries take no lock. stop() sets the stop flag, wakes every wait (a running recording is
// aborted) and joins the thread, waiting at most its bound.
#pragma once

#include "InputCalibration.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CQuRecorder;

namespace calibration {

struct PassEvent {
    enum class Kind {
        Log, // append the text of the key `text`
        LogText, // append `text` as it is
        ReplaceLog, // the log becomes the text of the key `text`
        ShowOnly, // the view shows only the text of the key `text` (the countdown); the log stays
        ClearLog, // the log and the view are emptied
        Progress, // the bar shows `value` (0 to 100)
        ProgressStop, // the bar goes to 0 and stops
        Ask, // the question of the key `text` (OK measures again, Cancel ends the pass); answer()
        NoiseTooHigh, // the background noise stopped the pass (its sheet)
        Measured, // a measurement of `text` (base) was accepted at level `value`
        InputSearchFound, // the input search found its setting (`search`, `peak`): the loop-back next
        InputSearchFailed, // the input search failed; `text` the key of its sheet, or empty for none
        Ended, // the pass is over: `value` a PassEnd
    };
    Kind kind = Kind::Log;
    std::string text;
    int value = 0;
    KvtInputSearch search; // InputSearchFound
    double peak = 0.0; // InputSearchFound
};

enum class PassEnd {
    AllMeasured, // no loudspeaker left: the pass measured them all
    NoiseFailed, // the background-noise check did not pass (or its recording failed)
    Canceled, // the user answered a question with Cancel
    Lost, // the loudspeaker being asked about is no longer the current one
    Stopped, // stop() (the window closed)
    InputSearched, // the input search has ended (InputSearchFound or InputSearchFailed said how)
};

// The answers of a question.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 0;

// The timings of a pass in the system's milliseconds (each pause passes through ScaledMs) and the
// recording lengths in seconds. Tests and benches shorten them.
struct PassTimings {
    int countdownStepMs = 1000;
    int pollMs = 200;
    int startPauseMs = 100; // between the recording's start and the sweep's
    int settleMs = 200; // after a recording, and around its save
    float noiseSeconds = 2.0f;
    float sweepSeconds = 4.0f;
    // Called on the pass's thread before each recording is prepared: 0 the background noise,
    // 1, 2 ... the sweeps in order. Tests feed prepared recordings from here.
    std::function<void(int recording)> beforeRecording;
};

struct PassRequest {
    std::filesystem::path supportFolder;
    std::optional<std::filesystem::path> setupFolder; // the setup's calibration folder, if any
    bool useInterfaceCard = false;
    uint32_t microphone = 0;
    float recordingLevel = -1.0f; // the input volume of the sweeps; below 0: left as it is
    float digitalMultiplier = 1.0f;
    bool newPass = true; // countdown and noise check first
    bool primary = true; // the primary position: counts the loudspeakers, writes "plot_nodes.txt"
    int order = 0; // the order number of an extra position (0 at the primary position)
    bool editLines = false; // the position was measured before: its lines are edited, not added
    int level = -20; // the system level to start with
    bool inputSearch = false; // the input calibration's search instead of a measuring pass
};

class MeasuringPass {
public:
    using Sink = std::function<void(PassEvent)>;
    MeasuringPass(CQuRecorder& recorder, Sink sink);
    ~MeasuringPass(); // stop() with a bound of 2 s
    MeasuringPass(const MeasuringPass&) = delete;
    MeasuringPass& operator=(const MeasuringPass&) = delete;

    void setTimings(const PassTimings& timings); // between passes
    // Starts a pass on the thread (made by the first start). False while a pass runs.
    bool start(const PassRequest& request);
    // The answer to the last Ask (kAnswerOk, kAnswerCancel).
    void answer(int code);
    // Ends a running pass and joins the thread, waiting at most `bound`; false, with a line on
    // standard error, on time-out (the thread is then joined by the destructor).
    bool stop(std::chrono::milliseconds bound);
    bool running() const { return m_running.load(); }
    // The system level the last pass left (what the next one starts with).
    int level() const { return m_level.load(); }
    // Loudspeakers counted by the primary passes since the last primary start, with their texts.
    struct Loudspeaker {
        std::string serial, name;
    };
    std::vector<Loudspeaker> measuredLoudspeakers() const;

private:
    void threadMain();
    PassEnd runPass(const PassRequest& request);
    bool noiseCheck(const PassRequest& request);
    PassEnd inputSearch(const PassRequest& request);
    // One loudspeaker, measured until accepted; nullopt when it was accepted.
    std::optional<PassEnd> measureLoudspeaker(const PassRequest& request);
    bool record(const PassRequest& request, float seconds, bool sweep);
    void setSpeakerVolume(int level);
    bool pause(int ms); // false when stopped
    bool killed() const { return m_kill.load(); }
    void send(PassEvent::Kind kind, std::string text = {}, int value = 0);
    std::optional<int> ask(const char* key);

    CQuRecorder& m_recorder;
    Sink m_sink;
    PassTimings m_timings;
    bool m_demo = false;
    int m_recordings = 0;

    // Texts of the loudspeaker being measured.
    std::string m_serial, m_name, m_model, m_reportedModel, m_hw;
    int m_rid = 0;
    std::vector<Loudspeaker> m_loudspeakers; // guarded by m_mutex

    std::atomic<bool> m_kill{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_level{-20};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_exited;
    std::optional<PassRequest> m_request; // guarded by m_mutex
    std::optional<int> m_answer; // guarded by m_mutex
    bool m_threadExited = false; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace calibration
