/*
 * Owns one DCAudioFileRecorder at a time and ends its recording from a timing thread.
 * recordWaveForInterval builds and prepares the recorder, startRecordUnit starts it and launches
 * IdleChekTask, and that thread waits for the capture, stops it, stores the status and then sets
 * the done flag. Two locks divide the work: mMutex covers the recorder, mTimingMutex the wait used
 * after a failed start. The timing thread has to be joined before the recorder is replaced,
 * because it uses a plain pointer to it.
 */
#include "CQuRecorder.h"

#include "RecorderStatus.h"

#include <unistd.h>

#include <chrono>
#include <cmath>

namespace {

std::chrono::steady_clock::duration Seconds(double s)
{
    // NaN, infinite and negative lengths count as 0. The cap below keeps the conversion to clock
    // ticks in range.
    if (!std::isfinite(s) || s < 0.0)
        s = 0.0;
    if (s > kRecorderMaxSeconds)
        s = kRecorderMaxSeconds;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// How long past the record length the timing thread waits for a capture that is late.
constexpr auto kLateMargin = std::chrono::seconds(3);

} // namespace

CQuRecorder::CQuRecorder() = default;

CQuRecorder::~CQuRecorder()
{
    EndTimingThread();
    std::lock_guard<std::mutex> lock(mMutex);
    mAudioFileRecorder.reset();
}

// Must be called without mMutex held: it takes that lock itself, and the thread it joins needs it
// in stopRecording. Both possible waits are woken, the timed one through mTimingWake and the
// capture one through RequestStop.
void CQuRecorder::EndTimingThread()
{
    if (!mTimingThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mAbortRequested = true;
    }
    mTimingWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mAudioFileRecorder)
            mAudioFileRecorder->RequestStop();
    }
    mTimingThread.join();
    // Cleared after the join, since the thread may still be testing it until then.
    mAbortRequested = false;
}

int32_t CQuRecorder::openDevice(bool useInterfaceCard)
{
    EndTimingThread();
    std::lock_guard<std::mutex> lock(mMutex);
    // The assignment destroys the old recorder, which closes its device and deletes its temporary
    // file before ConfigureInput opens the input.
    mAudioFileRecorder = std::make_unique<DCAudioFileRecorder>();
    return mAudioFileRecorder->ConfigureInput(useInterfaceCard);
}

int32_t CQuRecorder::recordWaveForInterval(float seconds, bool useInterfaceCard)
{
    EndTimingThread();
    // Set after the old thread has ended, because that thread's last act is to set the flag to
    // true.
    mRecordingDone = false;
    mRecordTime = seconds;
    std::lock_guard<std::mutex> lock(mMutex);
    mAudioFileRecorder.reset(); // its temporary file goes with it
    mAudioFileRecorder = std::make_unique<DCAudioFileRecorder>();
    return mAudioFileRecorder->PrepareRecording(useInterfaceCard, seconds);
}

int32_t CQuRecorder::startRecordUnit()
{
    // A finished thread stays joinable until EndTimingThread joins it, so a second start is
    // refused until openDevice or recordWaveForInterval has been called.
    if (mTimingThread.joinable())
        return kRecorderBusy; // a recording is already under way
    int32_t status = kRecorderNotPrepared;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mAudioFileRecorder)
            status = mAudioFileRecorder->StartUnit();
    }
    mAbortRequested = false;
    mTimingThread = std::thread(&CQuRecorder::IdleChekTask, this, status == 0);
    return status;
}

void CQuRecorder::IdleChekTask(bool started)
{
    const auto deadline = std::chrono::steady_clock::now() + Seconds(mRecordTime);
    if (started) {
        // The capture ends by itself after exactly the record length's frames; a device that
        // stalls is given up a little after the length.
        DCAudioFileRecorder* recorder = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            recorder = mAudioFileRecorder.get();
        }
        // The recorder is replaced only after this thread has ended, so the pointer stays valid.
        if (recorder != nullptr)
            recorder->WaitForCapture(deadline + kLateMargin);
    } else {
        std::unique_lock<std::mutex> lock(mTimingMutex);
        mTimingWake.wait_until(lock, deadline, [&] { return mAbortRequested.load(); });
    }
    // After an abort this repeats the remembered stop status, so mStatus keeps its value. It is
    // stored before mRecordingDone, so a caller that sees the flag reads the final status.
    mStatus = stopRecording();
    mRecordingDone = true;
}

int32_t CQuRecorder::StopLocked()
{
    if (!mAudioFileRecorder)
        return kRecorderNotPrepared;
    // The stop comes first because it joins the capture thread, which writes to the file that
    // DisposeFile closes. The stop's error wins over the file's.
    const int32_t stop = mAudioFileRecorder->StopUnit();
    const int32_t dispose = mAudioFileRecorder->DisposeFile();
    return stop != 0 ? stop : dispose;
}

int32_t CQuRecorder::stopRecording()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return StopLocked();
}

int32_t CQuRecorder::abortRecording()
{
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mAbortRequested = true;
    }
    mTimingWake.notify_all();
    std::lock_guard<std::mutex> lock(mMutex);
    const int32_t status = StopLocked();
    mStatus = status;
    if (mAudioFileRecorder)
        mAudioFileRecorder->DeleteTemporaryFile();
    mRecordingDone = true;
    return status;
}

int32_t CQuRecorder::saveFileToPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mAudioFileRecorder)
        return kRecorderNoTemporaryFile;
    return mAudioFileRecorder->SaveRecording(path);
}

void CQuRecorder::deleteTempFile(const std::string& path)
{
    // The result of unlink is ignored, so a file that is already gone is no error.
    if (!path.empty())
        ::unlink(path.c_str());
}

int32_t CQuRecorder::setMicrophoneVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mAudioFileRecorder)
        return 0;
    return mAudioFileRecorder->SetInputVolume(volume);
}

float CQuRecorder::getMicrophoneVolume()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mAudioFileRecorder)
        return -1.0f;
    return mAudioFileRecorder->GetInputVolume();
}

int32_t CQuRecorder::getSelectedDeviceName(std::string* name, std::string* /*lineName*/)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mAudioFileRecorder)
        return kRecorderNotPrepared;
    std::string found;
    const int32_t status = mAudioFileRecorder->GetDeviceName(found);
    if (status == 0 && name != nullptr)
        *name = found;
    return status;
}

uint32_t CQuRecorder::overrunCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAudioFileRecorder ? mAudioFileRecorder->OverrunCount() : 0;
}
