/*
 * Judges tone levels, finds the phase step opposite a sweep's quietest one, and records on a
 * worker thread. The rules work on the numbers passed in; a PhaseSweep gathers levels between
 * reset() and resultStep(). PhaseRecording's threads share two atomics: m_running, raised by
 * start() and dropped by run() just before its callback, and m_stop, which run() polls. A finished
 * thread stays joinable until reap() or stop() joins it.
 */
#include "PhaseAlignment.h"

#include "CQuRecorder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace calibration {

ToneLevel JudgeToneLevel(int measured, float levelDb, float idleDb)
{
    // kWaveLevelMeasured is 1; anything else left the level unchanged.
    if (measured != 1)
        return ToneLevel::Failed;
    if (!std::isfinite(levelDb))
        return ToneLevel::TooLow;
    // The stricter limit decides: over a background of -50 dB a tone must pass -37, over one of
    // -38 dB it must pass -36.
    return levelDb > kPhaseToneFloorDb && levelDb > idleDb + kPhaseToneOverIdleDb ? ToneLevel::Accepted
                                                                                  : ToneLevel::TooLow;
}

int RaisedPhaseLevel(int volume, float idleDb, float levelDb)
{
    if (!std::isfinite(levelDb) || !std::isfinite(idleDb) || levelDb < kPhaseToneFloorDb)
        return kPhaseRaiseCap;
    // With volume -50, background -35 and tone -34, the tone missed by 5 dB; positions are half
    // dB, so the result is -50 + 10 = -40.
    const double missed = std::trunc(static_cast<double>(idleDb) + 6.0 - static_cast<double>(levelDb));
    const double raised = static_cast<double>(volume) + 2.0 * missed;
    // A tone at the floor over a very quiet room would give a lower level: it goes up instead.
    if (raised >= kPhaseRaiseCap + 1 || raised <= static_cast<double>(volume))
        return kPhaseRaiseCap;
    return static_cast<int>(raised);
}

int InvertPhaseStep(int step)
{
    if (step == 0)
        return kPhaseFirstStep;
    // Twelve steps of 15 degrees are 180, and moving towards zero keeps the result within -12 to
    // 12: -5 gives 7, 12 gives 0.
    return step < 0 ? step + 12 : step - 12;
}

void PhaseSweep::reset()
{
    m_values.fill(0.0f);
    m_min = 0.0f;
    m_minStep = 0;
    m_any = false;
}

void PhaseSweep::add(int step, float levelDb)
{
    if (step < kPhaseFirstStep || step > kPhaseLastStep)
        return;
    m_values[static_cast<std::size_t>(step - kPhaseFirstStep)] = levelDb;
    // m_any lets the first level in whatever it is; compared with the initial 0.0, a level above 0
    // dB would be missed.
    if (!m_any || levelDb < m_min) {
        m_min = levelDb;
        m_minStep = step;
        m_any = true;
    }
}

std::string RmsLines(const std::array<float, kPhaseSteps>& values)
{
    std::string text;
    char line[64];
    for (float v : values) {
        // printf's "%g" is locale-bound only for the decimal point; write it in the C form.
        std::snprintf(line, sizeof line, "%g", static_cast<double>(v));
        for (char* c = line; *c != '\0'; ++c)
            if (*c == ',')
                *c = '.';
        text += line;
        text += '\n';
    }
    return text;
}

bool AppendRmsLines(const std::filesystem::path& path, const std::array<float, kPhaseSteps>& values)
{
    // Binary mode keeps the line ends as single line feeds on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out)
        return false;
    out << RmsLines(values);
    // Flushed before the state is read, so that a failed write shows in the answer.
    out.flush();
    return static_cast<bool>(out);
}

std::mutex& PhaseRecordMutex()
{
    static std::mutex mutex;
    return mutex;
}

PhaseRecording::~PhaseRecording() { stop(5000); }

bool PhaseRecording::start(const PhaseRecordingRequest& request, std::function<void(PhaseRecordingEnd)> done)
{
    if (m_running.load())
        return false;
    // Assigning to a std::thread that is still joinable ends the program, so the finished one is
    // joined first.
    reap();
    m_stop = false;
    // Raised before the thread exists: set afterwards, it could overwrite the false of a recording
    // that has already ended.
    m_running = true;
    m_thread = std::thread([this, request, done = std::move(done)]() mutable { run(request, std::move(done)); });
    return true;
}

void PhaseRecording::reap()
{
    if (m_thread.joinable() && !m_running.load() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool PhaseRecording::stop(int boundMs)
{
    m_stop = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    // std::thread has no join with a time limit, so the bound is kept by polling m_running.
    while (m_running.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m_running.load()) {
        std::cerr << "KVT: the phase recording did not end within " << boundMs << " ms\n";
        return false;
    }
    // This still waits for the callback, beyond the bound; the callback must therefore not wait
    // for the thread that calls stop().
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void PhaseRecording::run(PhaseRecordingRequest request, std::function<void(PhaseRecordingEnd)> done)
{
    PhaseRecordingEnd how = PhaseRecordingEnd::Saved;
    {
        std::lock_guard<std::mutex> lock(PhaseRecordMutex());
        // A stop that came while another recording held the mutex ends here, before the recorder
        // is touched.
        if (m_stop.load()) {
            how = PhaseRecordingEnd::Cancelled;
        } else {
            if (request.beforeRecording)
                request.beforeRecording();
            // The start is tried only when the preparation answered 0.
            if (m_recorder.recordWaveForInterval(request.seconds, request.useInterfaceCard) != 0 ||
                m_recorder.startRecordUnit() != 0)
                how = PhaseRecordingEnd::RecordError;
            // The recording stops by itself after its length, also after a failed start.
            while (!m_recorder.isRecordingDone()) {
                if (m_stop.load())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(request.pollMs));
            }
            // A stop wins over an error and over a recording that has just completed: nothing is
            // saved.
            if (m_stop.load()) {
                m_recorder.abortRecording();
                how = PhaseRecordingEnd::Cancelled;
            } else if (how == PhaseRecordingEnd::Saved && m_recorder.getTheDeviceStatus() != 0) {
                how = PhaseRecordingEnd::RecordError;
            }
            if (how == PhaseRecordingEnd::Saved && m_recorder.saveFileToPath(request.file.string()) != 0)
                how = PhaseRecordingEnd::SaveError;
            if (how == PhaseRecordingEnd::RecordError)
                m_recorder.abortRecording();
        }
    }
    // Not in progress from here: the callback may start the next recording, which joins this
    // thread first.
    m_running = false;
    // The mutex is already released and inProgress() is false when the callback runs.
    if (done)
        done(how);
}

} // namespace calibration
