// The subwoofer phase alignment's rules and its recording worker, free of Qt.
//
// The rules: whether a tone's level is loud enough, how far the system level is raised once when
// it is not, the sweep's quietest step and the phase 180 degrees away from it, and the 25 lines
// a row appends to "rms.txt". The worker: one recording (prepare, start, poll, save) on a thread
// of its own that holds the process-wide phase-recording mutex from the preparation until the
// file is saved; its end is handed to a callback (which posts to the GUI inbox).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CQuRecorder;

namespace calibration {

// The sweep: steps -12 to +12 of 15 degrees.
inline constexpr int kPhaseSteps = 25;
inline constexpr int kPhaseFirstStep = -12;
inline constexpr int kPhaseLastStep = 12;
inline constexpr int kPhaseDegreesPerStep = 15;
// Progress units per subwoofer (two tones and the sweep, with room for the raise).
inline constexpr int kPhaseProgressPerRow = 28;
// System level positions (half dB): the start, and the highest a raise may reach.
inline constexpr int kPhaseStartLevel = -50;
inline constexpr int kPhaseRaiseCap = -20;
// A tone is heard when above this level and 2 dB above the background (both strict).
inline constexpr float kPhaseToneFloorDb = -37.0f;
inline constexpr float kPhaseToneOverIdleDb = 2.0f;
inline constexpr const char* kIdleNoiseFile = "idle_noise.wav";
inline constexpr const char* kRmsFile = "rms.txt";

enum class ToneLevel {
    Accepted,
    TooLow,
    Failed, // the measurement gave no level: a recording error
};

// `measured` is MeasureWaveLevel's answer; a level that is not finite counts as too low.
ToneLevel JudgeToneLevel(int measured, float levelDb, float idleDb);

// The level position after a weak tone at `volume`: 2 dB per whole dB the tone missed the
// background by 6 dB, held at kPhaseRaiseCap; a tone below the floor (or not finite), or one
// for which that would not raise the level, goes straight to kPhaseRaiseCap.
int RaisedPhaseLevel(int volume, float idleDb, float levelDb);

// The step opposite the quietest: 0 gives -12, a negative s gives s + 12, a positive s - 12.
int InvertPhaseStep(int step);

// The sum levels of one sweep; the quietest is the first strictly lowest (ties go to the
// earlier step), counted from the first step measured.
class PhaseSweep {
public:
    void reset();
    // The level of `step` (-12..12; others are ignored).
    void add(int step, float levelDb);
    int quietestStep() const { return m_minStep; }
    // The phase the subwoofer keeps, in steps: the opposite of the quietest.
    int resultStep() const { return InvertPhaseStep(m_minStep); }
    int resultDegrees() const { return resultStep() * kPhaseDegreesPerStep; }
    const std::array<float, kPhaseSteps>& values() const { return m_values; }

private:
    std::array<float, kPhaseSteps> m_values{};
    float m_min = 0.0f;
    int m_minStep = 0;
    bool m_any = false;
};

// The 25 levels as "rms.txt" lines ("%g" in the C locale, each ended by a line feed).
std::string RmsLines(const std::array<float, kPhaseSteps>& values);
// Appends them to `path`; false when the file cannot be opened or written.
bool AppendRmsLines(const std::filesystem::path& path, const std::array<float, kPhaseSteps>& values);

// The process-wide mutex a phase recording holds while it records and saves. Lock order: this,
// then EngineMutex.
std::mutex& PhaseRecordMutex();

enum class PhaseRecordingEnd {
    Saved,
    Cancelled, // the stop flag was seen: nothing saved
    RecordError, // the preparation, the start or the device failed: nothing saved
    SaveError, // the file could not be written
};

struct PhaseRecordingRequest {
    std::filesystem::path file; // where the recording is saved
    float seconds = 1.2f;
    bool useInterfaceCard = false;
    int pollMs = 200;
    // Called on the worker before the recording is prepared (tests feed recordings here).
    std::function<void()> beforeRecording;
};

// One recording at a time. start() runs it on the worker thread; `done` is called there, last,
// with how it ended. stop() sets the stop flag and joins, bounded by the recording's length.
class PhaseRecording {
public:
    explicit PhaseRecording(CQuRecorder& recorder)
        : m_recorder(recorder)
    {
    }
    ~PhaseRecording();
    PhaseRecording(const PhaseRecording&) = delete;
    PhaseRecording& operator=(const PhaseRecording&) = delete;

    // False while a recording is in progress.
    bool start(const PhaseRecordingRequest& request, std::function<void(PhaseRecordingEnd)> done);
    bool inProgress() const { return m_running.load(); }
    // Asks the recording to stop (the recorder's recording is abandoned) and joins the thread;
    // false when it did not end within `boundMs` (a line on standard error).
    bool stop(int boundMs);
    // Joins a thread that has ended (called before the next start).
    void reap();

private:
    void run(PhaseRecordingRequest request, std::function<void(PhaseRecordingEnd)> done);

    CQuRecorder& m_recorder;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};

} // namespace calibration
