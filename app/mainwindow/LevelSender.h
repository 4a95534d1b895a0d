// LevelSender: the one thread that sends the system level to the loudspeakers. A level change
// from the GUI thread (slider, typed level, preset, dim, knob) is posted here and returns at once;
// the thread keeps only the newest pending level, so a fast drag sends the latest position and
// never a queue of stale ones. Each send runs under EngineLock: DimVolume with the dim state and
// the position (the level, dim offset and mute as the engine holds them), then the texts of that
// position. The result goes to the callback on this thread; the callback touches no Qt object
// (the application's hands it to the GUI inbox).
//
// Free of Qt. The thread starts with the first post and is joined by stop(), never detached.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct LevelRequest {
    int position = -140; // a fader position, -140 (muted) .. 0
    bool dim = false;
    bool operator==(const LevelRequest&) const = default;
};

struct LevelResult {
    LevelRequest request;
    std::string text; // the level text of the position ("-30.0", "--")
    std::string splText; // its SPL text ("-" without an SPL reference)
    uint64_t serial = 0; // 1 for the first post, one more for each later one
};

class LevelSender {
public:
    using Send = std::function<void(const LevelRequest&, LevelResult&)>;
    using Done = std::function<void(const LevelResult&)>;

    // `send` defaults to the engine's (DimVolume and Update_Slider_Text through CEngineAPI).
    explicit LevelSender(Done done = {}, Send send = {});
    ~LevelSender(); // stop() with a bound of 2 s
    LevelSender(const LevelSender&) = delete;
    LevelSender& operator=(const LevelSender&) = delete;

    // From any thread: the newest level; replaces one still pending. While a stop is under way
    // the request is dropped.
    void post(const LevelRequest& request);
    // The newest level posted (what the loudspeakers have or are about to get); the status
    // worker re-sends this one.
    LevelRequest latest() const;
    bool hasPending() const;
    // Posted and not yet sent (0 or 1), and whether a send is running.
    bool idle() const;
    uint64_t sentCount() const;
    uint64_t postedCount() const;
    bool waitIdle(std::chrono::milliseconds bound) const;
    // Lets a running send finish, sends a pending one (no level is lost on the way out) and joins
    // the thread, waiting at most
    // `bound`; false (with a line on standard error) on time-out. Afterwards posts start it again.
    bool stop(std::chrono::milliseconds bound);

    // The engine's send (under EngineLock).
    static void EngineSend(const LevelRequest& request, LevelResult& result);

private:
    void run();

    Done done_;
    Send send_;
    mutable std::mutex m_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable idle_;
    std::optional<LevelRequest> pending_;
    LevelRequest latest_;
    uint64_t posted_ = 0;
    uint64_t pendingSerial_ = 0;
    uint64_t sent_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    bool exited_ = false;
    std::thread thread_;
};
