/*
 * Runs the measuring passes on one worker thread, which start() creates when needed and which then
 * waits for further requests. A request goes through runPass(): either the input search, or a
 * countdown and noise check for a new pass and then a walk over the loudspeakers, each recorded
 * and judged until it is accepted, skipped or given up. Progress, questions and the result leave
 * through the sink, on the worker thread; answer() and stop() reach the thread through m_answer,
 * m_kill and the m_wake condition. m_mutex guards the request, the answer and the loudspeaker
 * list, and commands to the engine are sent under EngineLock.
 */
#include "MeasuringPass.h"

#include "CEngineAPI.h"
#include "CQuRecorder.h"
#include "CalibrationPaths.h"
#include "EngineMutex.h"
#include "LevelRule.h"
#include "MeasurementFiles.h"
#include "SafeFile.h"
#include "TimeScale.h"
#include "WaveAnalysis.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace calibration {

namespace {

// The sync check's limits of a sweep recording, and the noise check's.
constexpr double kSweepLowLimit = 0.6;
constexpr double kSweepHighLimit = 0.95;
constexpr double kNoiseLowLimit = 0.7;
constexpr double kNoiseHighLimit = 0.9;
// A background-noise peak above this stops the pass.
constexpr float kNoiseLimitDb = -14.0f;
// The recording poll while the stop flag is watched.
constexpr int kRecordingPollMs = 20;

// "%d deg": the degrees, when the text is that and nothing else.
std::optional<int> AxisDegrees(const char* text)
{
    // %n stores how far the scan got and is not counted in the result. "30 deg" gives 1 with used
    // = 6, the end of the text; "30" alone also gives 1 but leaves used at 0, and "30 degC" stops
    // before the C, so both of these give none.
    int degrees = 0;
    int used = 0;
    if (std::sscanf(text, "%d deg%n", &degrees, &used) != 1 || used == 0 || text[used] != '\0')
        return std::nullopt;
    return degrees;
}

// With the error_code form, a file that is missing or cannot be removed raises no exception, which
// on the pass's thread would end the program.
void RemoveFile(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

MeasuringPass::MeasuringPass(CQuRecorder& recorder, Sink sink)
    : m_recorder(recorder)
    , m_sink(std::move(sink))
{
}

// The thread uses this object, so it must have ended before the members go. The first wait is
// bounded and reports a slow end; the second has no bound.
MeasuringPass::~MeasuringPass()
{
    if (!stop(std::chrono::milliseconds(2000)) && m_thread.joinable())
        m_thread.join(); // it ends at its next look at the stop flag
}

void MeasuringPass::setTimings(const PassTimings& timings)
{
    // The thread reads m_timings without a lock, so they may change only between passes.
    if (!running())
        m_timings = timings;
}

bool MeasuringPass::start(const PassRequest& request)
{
    // The exchange claims the pass in one step, so of two callers at once one gets false. The flag
    // stays set until the pass has ended.
    if (m_running.exchange(true))
        return false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_threadExited && m_thread.joinable()) {
            lock.unlock();
            m_thread.join(); // a thread ended by stop(): a new one takes over
            lock.lock();
        }
        if (!m_thread.joinable()) {
            m_kill = false;
            m_threadExited = false;
            m_thread = std::thread(&MeasuringPass::threadMain, this);
        }
        m_request = request;
        m_answer.reset();
        // A request that is not both new and primary keeps the list, so a pass taken up again goes
        // on adding to it.
        if (request.newPass && request.primary)
            m_loudspeakers.clear();
    }
    m_wake.notify_all();
    return true;
}

void MeasuringPass::answer(int code)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = code;
    }
    m_wake.notify_all();
}

// join() has no time limit, so the thread's exit flag is waited for first and the join follows
// once it is set. On false the thread is still there and still told to end; a later stop() or the
// destructor can join it.
bool MeasuringPass::stop(std::chrono::milliseconds bound)
{
    // A running recording is aborted by the thread itself, within its poll period.
    m_kill = true;
    m_wake.notify_all();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        return true;
    if (!m_exited.wait_for(lock, bound, [this] { return m_threadExited; })) {
        std::fprintf(stderr, "KVT: the calibration's measuring thread did not end within %lld ms\n",
                     static_cast<long long>(bound.count()));
        return false;
    }
    lock.unlock();
    m_thread.join();
    // A request the thread had not yet taken leaves the flag set, and without this start() would
    // refuse every later pass.
    m_running = false;
    return true;
}

std::vector<MeasuringPass::Loudspeaker> MeasuringPass::measuredLoudspeakers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loudspeakers;
}

void MeasuringPass::threadMain()
{
    for (;;) {
        PassRequest request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_kill.load() || m_request.has_value(); });
            if (m_kill.load())
                break;
            request = std::move(*m_request);
            m_request.reset();
        }
        const PassEnd end = runPass(request);
        // Cleared before the event goes out, so a start() made in reply to Ended is not refused.
        m_running = false;
        send(PassEvent::Kind::Ended, {}, static_cast<int>(end));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threadExited = true;
    m_exited.notify_all();
}

// Calls the sink on the measuring thread, so a slow sink holds up the pass. No caller holds
// m_mutex here, which lets the sink call answer() directly.
void MeasuringPass::send(PassEvent::Kind kind, std::string text, int value)
{
    if (m_sink) {
        PassEvent event;
        event.kind = kind;
        event.text = std::move(text);
        event.value = value;
        m_sink(std::move(event));
    }
}

// True when the time has run out, false as soon as the pass is to stop. Other wake-ups, such as an
// answer, do not cut it short, and pause(0) is a plain look at the stop flag.
bool MeasuringPass::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ScaledMs(ms)), [this] { return m_kill.load(); });
}

std::optional<int> MeasuringPass::ask(const char* key)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Emptied before the question goes out: done afterwards, it could wipe an answer given at
        // once.
        m_answer.reset();
    }
    send(PassEvent::Kind::Ask, key);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_kill.load() || m_answer.has_value(); });
    if (m_kill.load())
        return std::nullopt;
    const int code = *m_answer;
    m_answer.reset();
    return code;
}

void MeasuringPass::setSpeakerVolume(int level)
{
    if (!m_demo) {
        char text[16] = "";
        char spl[16] = "";
        EngineLock lock;
        CEngineAPI::Update_Volume_Text(level, text, spl);
        CEngineAPI::Change_Volume(level);
    }
    // Kept in demo mode too, as the level rule and the next recording go by m_level and not by the
    // engine.
    m_level = level;
}

PassEnd MeasuringPass::runPass(const PassRequest& request)
{
    m_demo = CEngineAPI::CheckDemo();
    m_level = request.level;
    m_recordings = 0;
    if (request.inputSearch)
        return inputSearch(request);
    {
        // The walk over the online loudspeakers starts with the subwoofers (no bus traffic).
        EngineLock lock;
        CEngineAPI::StartConnectionDefinition(1);
    }
    if (request.newPass) {
        for (int s = 5; s >= 1; --s) {
            send(PassEvent::Kind::ShowOnly, std::to_string(s) + " sec until start of measurement");
            if (!pause(m_timings.countdownStepMs))
                return PassEnd::Stopped;
        }
        send(PassEvent::Kind::ClearLog);
        send(PassEvent::Kind::Progress, {}, 0);
        const bool passed = noiseCheck(request);
        send(PassEvent::Kind::ProgressStop);
        // noiseCheck() gives false for a stop as well, so the stop flag has to be looked at before
        // the result.
        if (killed())
            return PassEnd::Stopped;
        if (!passed)
            return PassEnd::NoiseFailed;
    }
    for (;;) {
        if (killed())
            return PassEnd::Stopped;
        // The next loudspeaker: subwoofers first, then monitors, each by running ID. An analog
        // system measures no subwoofer: the walk skips them at its start.
        bool wasSubwoofer = CEngineAPI::SubwooferType();
        if (CEngineAPI::GetCurrentID() <= 1 && !CEngineAPI::CheckDigital()) {
            int twoWays = 0, threeWays = 0, subwoofers = 0;
            CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
            {
                EngineLock lock;
                CEngineAPI::StartConnectionDefinition(1);
            }
            for (int i = 0; i < subwoofers && !m_demo; ++i) {
                EngineLock lock;
                CEngineAPI::SearchNodesUp();
            }
            // The monitor found next then keeps the request's level instead of going to
            // kStartLevel below.
            wasSubwoofer = false;
        }
        bool found = false;
        {
            EngineLock lock;
            found = CEngineAPI::SearchNodesUp();
        }
        if (!found) {
            m_rid = 0;
            if (!m_demo) {
                EngineLock lock;
                CEngineAPI::GroupMode(255, false, false, false);
            }
            return PassEnd::AllMeasured;
        }
        m_rid = CEngineAPI::GetCurrentID();
        // The first monitor after a subwoofer starts at -20 again; any other loudspeaker starts at
        // the level the one before it ended with, or at the request's level if it is the first.
        if (wasSubwoofer && !CEngineAPI::SubwooferType())
            setSpeakerVolume(kStartLevel);
        if (std::optional<PassEnd> end = measureLoudspeaker(request))
            return *end;
    }
}

// False only when the pass is to stop. A recorder error is logged and still gives true, so the
// caller goes on to the file and lets its check decide.
bool MeasuringPass::record(const PassRequest& request, float seconds, bool sweep)
{
    if (m_timings.beforeRecording)
        m_timings.beforeRecording(m_recordings);
    ++m_recordings;
    if (sweep && request.recordingLevel >= 0.0f && m_recorder.setMicrophoneVolume(request.recordingLevel) != 0)
        send(PassEvent::Kind::Log, "ErrorMichrophoneVolumeSet");
    // status keeps the first failure: after a failed preparation the recording is not started, and
    // the error is logged further down.
    int32_t status = m_recorder.recordWaveForInterval(seconds, request.useInterfaceCard);
    if (sweep && !m_demo) {
        EngineLock lock;
        CEngineAPI::ClearInputsForSineSweep();
    }
    if (status == 0)
        status = m_recorder.startRecordUnit();
    // The recorder gets a head start, so that the beginning of the sweep falls inside the
    // recording.
    if (sweep) {
        if (!pause(m_timings.startPauseMs))
            return false;
        if (!m_demo) {
            EngineLock lock;
            CEngineAPI::PlaySineSweep(false);
        }
    }
    if (status != 0) {
        if (sweep)
            send(PassEvent::Kind::LogText, "");
        send(PassEvent::Kind::Log, "Recording error");
    }
    if (sweep && !m_demo) {
        {
            EngineLock lock;
            CEngineAPI::SoloCurrent();
        }
        setSpeakerVolume(m_level.load());
    }
    // The recording always ends after its length; the stop flag is looked at meanwhile.
    while (!m_recorder.isRecordingDone()) {
        if (!pause(kRecordingPollMs)) {
            m_recorder.abortRecording();
            return false;
        }
    }
    if (!pause(sweep ? m_timings.settleMs : 0))
        return false;
    if (m_recorder.getTheDeviceStatus() != 0)
        send(PassEvent::Kind::Log, "Error closing");
    return true;
}

// Each round records the sync pulse, measures its peak and hands it to KvtInputSearchNext(), whose
// step either asks for another recording or ends the loop. The result goes out as an event, so the
// return value is InputSearched whether or not the search succeeded; a stop gives Stopped.
PassEnd MeasuringPass::inputSearch(const PassRequest& request)
{
    send(PassEvent::Kind::Log, "Input Calibration");
    std::string error;
    if (!KvtPrepareLoopbackSearch(request.supportFolder.string() + "/", &error)) {
        send(PassEvent::Kind::LogText, error);
        send(PassEvent::Kind::InputSearchFailed);
        return PassEnd::InputSearched;
    }
    const std::filesystem::path path = request.supportFolder / kSyncRecording;
    KvtInputStep step = KvtInputSearchBegin();
    double peak = 0.0;
    while (step.action == KvtInputAction::Record) {
        send(PassEvent::Kind::Progress, {}, 0);
        if (step.switchAttenuatorOn && !m_demo) {
            EngineLock lock;
            CEngineAPI::ToggleInterfaceAttenuation(true);
        }
        if (m_timings.beforeRecording)
            m_timings.beforeRecording(m_recordings);
        ++m_recordings;
        int32_t status = m_recorder.recordWaveForInterval(kSyncRecordingSeconds, request.useInterfaceCard);
        // The interface's own card has no input volume of ours: only the attenuator and the
        // multiplier change its recording.
        if (status == 0 && !request.useInterfaceCard && m_recorder.setMicrophoneVolume(step.volume) != 0)
            send(PassEvent::Kind::Log, "ErrorMichrophoneVolumeSet");
        if (status == 0)
            status = m_recorder.startRecordUnit();
        // Without a running recording no pulse is played; the round still goes on to the analysis,
        // and the search decides on its peak.
        if (status == 0) {
            if (!pause(m_timings.startPauseMs))
                return PassEnd::Stopped;
            if (!m_demo) {
                EngineLock lock; // the pulse follows the recording's start by 100 ms more
                PauseMs(m_timings.startPauseMs);
                CEngineAPI::PlaySineSweep(true);
            }
        }
        while (!m_recorder.isRecordingDone()) {
            if (!pause(kRecordingPollMs)) {
                m_recorder.abortRecording();
                return PassEnd::Stopped;
            }
        }
        if (status != 0 || m_recorder.getTheDeviceStatus() != 0)
            send(PassEvent::Kind::Log, "Recording error");
        // The old file goes first, so that after a failed save the previous round's recording is
        // not analysed as if it were new.
        CQuRecorder::deleteTempFile(path.string());
        if (m_recorder.saveFileToPath(path.string()) != 0)
            send(PassEvent::Kind::Log, "Error Saving!!");
        if (killed())
            return PassEnd::Stopped;
        SyncPuls sync;
        SetSyncPulsLimits(sync, kSweepLowLimit, kSweepHighLimit, step.search.multiplier);
        double sweepMax = 0.0;
        int width = 0;
        AnalyseSyncPulseFile(sync, path.c_str(), sweepMax, peak, width);
        step = KvtInputSearchNext(step.search, peak);
        if (!pause(2))
            return PassEnd::Stopped;
    }
    send(PassEvent::Kind::ProgressStop);
    switch (step.action) {
    case KvtInputAction::StartLoopback: {
        // Built by hand, as send() carries just a text and a number, not the search state and the
        // peak.
        PassEvent found;
        found.kind = PassEvent::Kind::InputSearchFound;
        found.search = step.search;
        found.peak = peak;
        if (m_sink)
            m_sink(std::move(found));
        break;
    }
    case KvtInputAction::RecordingLevelNotSet:
        send(PassEvent::Kind::InputSearchFailed, "Recording Level Not Set");
        break;
    case KvtInputAction::CableNotConnected: send(PassEvent::Kind::InputSearchFailed, "Cable not connected"); break;
    case KvtInputAction::TooManyRecordings:
    // Record cannot come up here, since the loop above runs on for as long as that is the action.
    case KvtInputAction::Record: send(PassEvent::Kind::InputSearchFailed); break;
    }
    return PassEnd::InputSearched;
}

// False covers a stop, a failed recording and too much noise alike; all but the stop have sent
// their own event by then.
bool MeasuringPass::noiseCheck(const PassRequest& request)
{
    send(PassEvent::Kind::Log, "Checking the background noise in the room...");
    if (!record(request, m_timings.noiseSeconds, false))
        return false;
    const std::filesystem::path path = request.supportFolder / kNoiseRecording;
    CQuRecorder::deleteTempFile(path.string());
    if (m_recorder.saveFileToPath(path.string()) != 0) {
        send(PassEvent::Kind::Log, "Error Saving!!");
        return false;
    }
    SyncPuls sync;
    SetSyncPulsLimits(sync, kNoiseLowLimit, kNoiseHighLimit, request.digitalMultiplier);
    float rms = 0.0f, peak = 0.0f;
    if (MeasureWaveLevel(sync, path.c_str(), 0, rms, peak) != kWaveLevelMeasured) {
        send(PassEvent::Kind::LogText, std::string("Background noise: ") + WaveErrorText(sync.lastError));
        send(PassEvent::Kind::Log, "Recording error");
        return false;
    }
    send(PassEvent::Kind::LogText,
         "Background noise: Peak  " + OneDecimalText(peak) + "dB / RMS  " + OneDecimalText(rms) + "dB");
    if (peak > kNoiseLimitDb) {
        send(PassEvent::Kind::NoiseTooHigh);
        return false;
    }
    send(PassEvent::Kind::Log, "Measuring Loudspeakers");
    return true;
}

// None means go on with the next loudspeaker, after an accepted measurement or an unusable serial;
// a value ends the whole pass. Each `continue` below records the same loudspeaker again at the
// level then in m_level.
std::optional<PassEnd> MeasuringPass::measureLoudspeaker(const PassRequest& request)
{
    bool readTexts = true;
    std::optional<std::string> base;
    for (;;) {
        // Done once for each loudspeaker: a repeat must not add it to the list or to the plot file
        // a second time.
        if (readTexts) {
            char name[64] = "", model[64] = "", serial[64] = "", hw[16] = "", sw[16] = "", usw[16] = "";
            CEngineAPI::GetLoudspeakerString(name, model, serial, hw, sw, usw);
            m_name = name;
            m_reportedModel = model;
            m_model = DescriptionModel(model);
            m_serial = serial;
            m_hw = hw;
            base = RecordingBase(m_serial, request.primary ? 0 : request.order);
            if (!base) {
                send(PassEvent::Kind::LogText,
                     "Loudspeaker serial \"" + DescriptionField(m_serial) + "\" is not a number: it is not measured");
                return std::nullopt; // the next loudspeaker
            }
            if (request.primary) {
                bool first = false;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_loudspeakers.push_back({m_serial, m_name});
                    // The first entry of a new list makes WritePlotNode() start the file over; a
                    // pass taken up again still has its list, so it appends.
                    first = m_loudspeakers.size() == 1;
                }
                if (!WritePlotNode(request.supportFolder, m_serial, first))
                    send(PassEvent::Kind::Log, "Error Saving!!");
            }
            readTexts = false;
        }
        send(PassEvent::Kind::Progress, {}, 0);
        if (!m_demo) {
            EngineLock lock;
            CEngineAPI::Send_DSP_Boot(false);
        }
        if (!CEngineAPI::SubwooferType()) {
            // The stored acoustic axis and extra gain go to the monitor again after its boot.
            char axis[32] = "";
            CEngineAPI::GetAxis(axis);
            // A text that is not plain degrees sends no axis. The division drops the remainder:
            // "30 deg" passes 7.
            if (std::optional<int> degrees = AxisDegrees(axis); degrees && !m_demo) {
                bool changed = false, changed2 = false;
                EngineLock lock;
                CEngineAPI::ChangeMonAxis(axis, *degrees / 4, changed, changed2);
            }
            // The name as reported is used, since m_model may already be the family's name.
            char model[64] = "";
            std::snprintf(model, sizeof model, "%s", m_reportedModel.c_str());
            if (CEngineAPI::getModelSupportsDBM(model)) {
                int gain = 0;
                CEngineAPI::getExtraGain(gain);
                bool changed = false, changed2 = false;
                EngineLock lock;
                CEngineAPI::setExtraGain(gain, changed, changed2);
            }
        }
        if (killed())
            return PassEnd::Stopped;
        setSpeakerVolume(m_level.load());
        if (!record(request, m_timings.sweepSeconds, true))
            return PassEnd::Stopped;

        // The sweep's file, its check, its copy in the setup's folder.
        const std::string file = *base + ".wav";
        const std::filesystem::path path = request.supportFolder / file;
        // Without this a failed save would leave an earlier recording of the same name to be
        // analysed and copied.
        CQuRecorder::deleteTempFile(path.string());
        if (!pause(m_timings.settleMs))
            return PassEnd::Stopped;
        if (m_recorder.saveFileToPath(path.string()) != 0)
            send(PassEvent::Kind::Log, "Error Saving!!");
        double sweepMax = 0.0, pulsePeak = 0.0;
        int pulseWidth = 0;
        if (!pause(m_timings.settleMs))
            return PassEnd::Stopped;
        SyncPuls sync;
        SetSyncPulsLimits(sync, kSweepLowLimit, kSweepHighLimit, request.digitalMultiplier);
        const int code = AnalyseSyncPulseFile(sync, path.c_str(), sweepMax, pulsePeak, pulseWidth);
        // The copy follows the recording: where none was saved, an older copy is removed, so that
        // the setup does not keep a sweep of an earlier measurement. This comes before the
        // verdict, so a rejected sweep is copied too and replaced by the next one.
        if (request.setupFolder) {
            const std::filesystem::path copy = *request.setupFolder / file;
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec)) {
                if (!KvtSafePutFileInPlace(path.string(), copy.string()))
                    send(PassEvent::Kind::Log, "Error Saving!!");
            } else {
                RemoveFile(copy);
            }
        }
        if (code == kSyncPulseTooHigh)
            send(PassEvent::Kind::Log, "High SyncPulse");
        else if (code == kSyncPulseTooLow)
            send(PassEvent::Kind::Log, "Low SyncPulse");
        else if (code == kSyncPulseNoRecording)
            send(PassEvent::Kind::LogText, file + ": " + WaveErrorText(sync.lastError));
        // Done after each sweep and before the verdict, so that the sweep is stopped before a
        // question waits for its answer.
        if (!m_demo) {
            {
                EngineLock lock;
                CEngineAPI::GroupMode(255, false, false, false);
            }
            EngineLock lock;
            CEngineAPI::StopSineSweep();
        }
        if (killed())
            return PassEnd::Stopped;

        const LevelDecision d = DecideLevel(code, m_level.load(), pulsePeak, sweepMax);
        switch (d.action) {
        case LevelAction::MeasureAgain: setSpeakerVolume(d.level); continue;
        case LevelAction::Accept: {
            DescriptionLine line{*base, m_model, m_hw, request.microphone, d.levelDifferenceDb, m_name};
            const bool written = request.editLines
                ? EditDescriptionFile(request.supportFolder, *base, d.levelDifferenceDb)
                : AppendDescriptionLine(request.supportFolder, line);
            // A failed write is reported but does not stop the pass: the loudspeaker still counts
            // as measured.
            if (!written)
                send(PassEvent::Kind::LogText, std::string("marovi.txt could not be written: ") + std::strerror(errno));
            send(PassEvent::Kind::Measured, *base, m_level.load());
            return std::nullopt;
        }
        case LevelAction::AskWidePulse: {
            send(PassEvent::Kind::Log, "The Sync Pulse too wide.");
            send(PassEvent::Kind::ProgressStop);
            const std::optional<int> answer = ask("Wide SyncPulse");
            if (!answer)
                return PassEnd::Stopped;
            if (*answer != kAnswerOk) {
                send(PassEvent::Kind::ReplaceLog, "Measurement canceled.");
                return PassEnd::Canceled;
            }
            // m_level is unchanged, so OK repeats the sweep at the same level.
            continue;
        }
        case LevelAction::AskSyncNotFound:
        case LevelAction::AskLowSignal: {
            // If the engine has moved to another loudspeaker meanwhile, the question and a repeat
            // would concern the wrong one, so the pass ends.
            if (m_rid != CEngineAPI::GetCurrentID())
                return PassEnd::Lost;
            send(PassEvent::Kind::ProgressStop);
            const std::optional<int> answer =
                ask(d.action == LevelAction::AskSyncNotFound ? "SyncNotFound" : "LowSignal");
            if (!answer)
                return PassEnd::Stopped;
            if (*answer != kAnswerOk) {
                send(PassEvent::Kind::ReplaceLog, "Measurement canceled.");
                return PassEnd::Canceled;
            }
            continue;
        }
        }
    }
}

} // namespace calibration
