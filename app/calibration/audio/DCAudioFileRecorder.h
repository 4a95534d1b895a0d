// Records one sound input through ALSA capture into a private temporary file and saves it in
// the calibration's WAV layout. One recording per recorder.
//
// The capture runs on a thread of its own (started by StartUnit), which reads exactly the
// number of frames of the record length from the device (seconds x the rate in use) and hands
// them to the temporary file; all its buffers are made before it starts. Overruns are
// recovered and counted, and a recording that lost frames ends with kRecorderOverrun.
#pragma once

#include "CaptureConversion.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_pcm_hw_params snd_pcm_hw_params_t;
typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;
typedef struct sf_private_tag SNDFILE;

class DCAudioFileRecorder {
public:
    DCAudioFileRecorder();
    virtual ~DCAudioFileRecorder();
    DCAudioFileRecorder(const DCAudioFileRecorder&) = delete;
    DCAudioFileRecorder& operator=(const DCAudioFileRecorder&) = delete;

    // Opens the input (the interface's sound card, or the default input) and sets it up for
    // capture: interleaved frames, 16-bit (or 32-bit or float when the device offers nothing
    // else), two channels or the device's one, at 48000 Hz or the nearest rate the device has.
    // Opens the card's mixer for the capture volume. kRecorderNoInterfaceCard when the
    // interface's card was asked for and is not connected.
    int32_t ConfigureInput(bool useInterfaceCard);
    // Creates the temporary file for `frames` frames in the user's private temporary folder.
    int32_t CreateRecordingFile(uint64_t frames);
    // ConfigureInput, then CreateRecordingFile for `seconds` at the rate in use.
    int32_t PrepareRecording(bool useInterfaceCard, double seconds);
    // Starts the device and the capture thread.
    int32_t StartUnit();
    // On the capture thread: reads up to `frames` frames and writes them to the file.
    int32_t InputProc(uint32_t frames);
    // Ends the capture (early when it is still running), closes the device. The capture's own
    // failure (device error, overrun, stall) is returned here. Only the first call acts.
    int32_t StopUnit();
    // Closes the temporary file. Only the first call acts.
    int32_t DisposeFile();

    // The capture volume of the input's mixer, 0 to 1. Setting succeeds with nothing to do when
    // the input has no capture volume; reading gives -1 then.
    int32_t SetInputVolume(float volume);
    float GetInputVolume();
    int32_t GetDeviceName(std::string& name) const;

    // Waits until the capture has ended by itself, a stop was asked for, or `deadline` passed.
    // True when the capture ended.
    bool WaitForCapture(std::chrono::steady_clock::time_point deadline);
    // Asks the capture thread to end; it ends within about 100 ms.
    void RequestStop();
    bool IsStarted() const { return mStarted; }

    // Writes the recording to `destination` in the WAV layout (replacing a file there) from the
    // frames captured, then deletes the temporary file. kRecorderNoTemporaryFile when there is no
    // temporary file, kRecorderBusy while the file is still open.
    int32_t SaveRecording(const std::string& destination);
    void DeleteTemporaryFile();
    const std::string& TemporaryFilePath() const { return mTemporaryPath; }

    uint32_t SampleRate() const { return mSampleRate; }
    uint32_t DeviceChannels() const { return mChannels; }
    uint64_t TargetFrames() const { return mTargetFrames; }
    uint64_t CapturedFrames() const { return mFramesCaptured.load(); }
    uint32_t OverrunCount() const { return mOverruns.load(); }
    const std::string& InputDevice() const { return mInputDevice; }

private:
    int32_t SetDeviceSampleRate(snd_pcm_hw_params_t* params);
    void OpenMixer(int card);
    void CloseDevice();
    void CaptureLoop();

    std::vector<unsigned char> mBufferList; // one period of device frames
    std::vector<int16_t> mFileBuffer; // the same frames as two 16-bit channels
    snd_pcm_t* mInputUnit = nullptr;
    SNDFILE* mOutputFile = nullptr;
    std::string mInputDevice; // ALSA PCM name
    std::string mDeviceName; // the card's name, or the PCM's
    uint32_t mChannels = 0; // the device's channels as set up
    uint32_t mBufferFrames = 0; // frames per period
    uint32_t mSampleRate = 0; // the rate in use
    CaptureSampleFormat mDeviceFormat = CaptureSampleFormat::S16;
    unsigned mDeviceSampleBytes = 2;

    snd_mixer_t* mMixer = nullptr;
    snd_mixer_elem_t* mCaptureElement = nullptr;

    std::string mTemporaryPath;
    uint64_t mTargetFrames = 0;

    std::thread mCaptureThread;
    std::atomic<bool> mStopRequested{false};
    std::atomic<uint64_t> mFramesCaptured{0};
    std::atomic<uint32_t> mOverruns{0};
    std::mutex mCaptureMutex;
    std::condition_variable mCaptureChanged;
    bool mCaptureEnded = false; // guarded by mCaptureMutex
    int32_t mCaptureStatus = 0; // guarded by mCaptureMutex
    bool mStarted = false;
    bool mUnitStopped = false;
    int32_t mStopStatus = 0;
    bool mFileDisposed = false;
    int32_t mDisposeStatus = 0;
};
