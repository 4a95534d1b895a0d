// The calibration's microphone recorder: one recording at a time of a fixed length into a
// private temporary file, saved on request in the calibration's WAV layout. Driven from the
// calibration's background threads; the recording stops by itself on a timing thread of its
// own, and callers poll isRecordingDone and then read getTheDeviceStatus.
#pragma once

#include "DCAudioFileRecorder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CQuRecorder {
public:
    CQuRecorder();
    ~CQuRecorder();
    CQuRecorder(const CQuRecorder&) = delete;
    CQuRecorder& operator=(const CQuRecorder&) = delete;

    // Replaces the current recorder by one set up for the input (the interface's sound card or
    // the default input); used to learn the input's name and volume before any recording.
    int32_t openDevice(bool useInterfaceCard);
    // Prepares a recording of `seconds`: replaces the current recorder, sets up the input and
    // creates the temporary file. Nothing is recorded until startRecordUnit.
    int32_t recordWaveForInterval(float seconds, bool useInterfaceCard);
    // Starts the recording, and always the timing thread, so that isRecordingDone becomes true
    // after the record length even when the start failed. Returns the start's status.
    int32_t startRecordUnit();
    // Stops the device and closes the temporary file (only once per recording).
    int32_t stopRecording();
    // Ends a recording early, deletes its temporary file; returns the stop's status.
    int32_t abortRecording();
    bool isRecordingDone() const { return mRecordingDone.load(); }
    int32_t getTheDeviceStatus() const { return mStatus.load(); }
    // Writes the recording to `path` in the WAV layout, replacing a file there, and deletes the
    // temporary file. 0, or kRecorderNoTemporaryFile when there is no recording to save.
    int32_t saveFileToPath(const std::string& path);
    // Removes the file at `path` if there is one.
    static void deleteTempFile(const std::string& path);
    // The input's capture volume (0 to 1); 0 and -1 when there is no recorder.
    int32_t setMicrophoneVolume(float volume);
    float getMicrophoneVolume();
    // The input's name (the second argument is not used).
    int32_t getSelectedDeviceName(std::string* name, std::string* lineName = nullptr);

    // How often the last recording overran and lost frames (0 when it lost none).
    uint32_t overrunCount();

private:
    void IdleChekTask(bool started);
    int32_t StopLocked();
    void EndTimingThread();

    std::mutex mMutex; // guards mAudioFileRecorder and the recorder's operations
    std::unique_ptr<DCAudioFileRecorder> mAudioFileRecorder;
    float mRecordTime = 0.0f;
    std::atomic<bool> mRecordingDone{true};
    std::atomic<int32_t> mStatus{0};
    std::thread mTimingThread;
    std::atomic<bool> mAbortRequested{false};
    std::mutex mTimingMutex;
    std::condition_variable mTimingWake;
};
