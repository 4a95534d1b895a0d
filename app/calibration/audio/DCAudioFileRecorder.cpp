/*
 * Records from an ALSA input into a headerless temporary file and later saves it as WAV.
 * PrepareRecording configures the device and creates the file, StartUnit launches a thread running
 * CaptureLoop, and each InputProc call reads, converts and writes up to one period. StopUnit joins
 * that thread and closes the device, DisposeFile closes the file, and SaveRecording can run after
 * that. Stop and dispose remember their results, so repeated calls are harmless. The frame
 * counter, overrun counter and stop flag are shared with the capture thread, whose end and status
 * are published under mCaptureMutex.
 */
#include "DCAudioFileRecorder.h"

#include "PrivateTempFile.h"
#include "RecorderStatus.h"
#include "SoundInputs.h"
#include "WaveAnalysis.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kBufferMicroseconds = 500000; // room for a long stall of the capture thread
constexpr unsigned kPeriodMicroseconds = 20000;
constexpr int kWaitMilliseconds = 100; // how often the capture thread looks for a stop
// Shorter than the 3 seconds the timing thread in CQuRecorder allows, so a stalled 4-second
// recording ends here with a timeout after about 6 seconds, before that thread gives up at 7.
constexpr auto kStallMargin = std::chrono::seconds(2);

unsigned SampleBytes(CaptureSampleFormat format) { return format == CaptureSampleFormat::S16 ? 2u : 4u; }

// How well a mixer element's name suits the input's capture volume.
int CaptureElementRank(const char* name)
{
    if (std::strcmp(name, "Capture") == 0)
        return 3;
    if (std::strcmp(name, "Mic") == 0)
        return 2;
    return 1;
}

std::string FolderOf(const std::string& path)
{
    // "/a/b.wav" gives "/a", "/b.wav" gives "/", and "b.wav" gives the current folder.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the file at `path` is exactly a recording of `frames` frames at `rate` in the layout.
bool HasRecordingLayout(const std::string& path, uint32_t rate, uint64_t frames)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char got[kWaveHeaderBytes];
    const bool read = std::fread(got, 1, sizeof got, file) == sizeof got;
    std::fclose(file);
    struct stat st { };
    if (!read || ::stat(path.c_str(), &st) != 0)
        return false;
    // The whole header is compared byte for byte, so an additional chunk or a wrong length field
    // fails. The size test then catches missing or trailing data.
    unsigned char expected[kWaveHeaderBytes];
    EncodeWaveHeader(MakeWaveHeader(rate, static_cast<uint32_t>(frames)), expected);
    return std::memcmp(got, expected, sizeof got) == 0 &&
        static_cast<uint64_t>(st.st_size) == kWaveHeaderBytes + frames * kWaveBlockAlign;
}

// True when ALSA's configuration defines a default control device (a configuration of capture
// plug-ins alone may have none; opening it would only print an error).
bool HasDefaultControl()
{
    snd_config_t* top = nullptr;
    if (snd_config_update_ref(&top) < 0 || top == nullptr)
        return false;
    snd_config_t* node = nullptr;
    const bool found = snd_config_search(top, "ctl.default", &node) == 0;
    snd_config_unref(top);
    return found;
}

} // namespace

DCAudioFileRecorder::DCAudioFileRecorder() = default;

DCAudioFileRecorder::~DCAudioFileRecorder()
{
    // The capture thread must be joined before its device and file go away, which StopUnit does
    // first. The temporary file is deleted last, once it is closed; after a successful save there
    // is none left.
    StopUnit();
    DisposeFile();
    if (mMixer != nullptr)
        snd_mixer_close(mMixer);
    DeleteTemporaryFile();
}

int32_t DCAudioFileRecorder::SetDeviceSampleRate(snd_pcm_hw_params_t* params)
{
    // The device's own rate: 48000 Hz when it has it, else the nearest one it has (no resampling).
    snd_pcm_hw_params_set_rate_resample(mInputUnit, params, 0);
    // A device that offers only 44100 Hz yields 44100 here, and a 4-second recording then has
    // 176400 frames instead of 192000.
    unsigned rate = kRecorderPreferredRate;
    int dir = 0;
    const int err = snd_pcm_hw_params_set_rate_near(mInputUnit, params, &rate, &dir);
    if (err < 0)
        return err;
    mSampleRate = rate;
    return 0;
}

int32_t DCAudioFileRecorder::ConfigureInput(bool useInterfaceCard)
{
    // StopUnit does not clear mStarted, so a recorder that has once been started cannot be
    // configured again; CQuRecorder makes a new one for each recording.
    if (mStarted)
        return kRecorderBusy;
    CloseDevice();
    if (mMixer != nullptr) {
        snd_mixer_close(mMixer);
        mMixer = nullptr;
        // The element belongs to the mixer just closed, so the two pointers are cleared together.
        mCaptureElement = nullptr;
    }

    std::string device = kDefaultSoundInput;
    if (useInterfaceCard) {
        const std::vector<SoundInput> inputs = ListSoundInputs();
        const SoundInput* card = FindInterfaceSoundInput(inputs);
        if (card == nullptr)
            return kRecorderNoInterfaceCard;
        device = card->pcmName;
    }
    mInputDevice = device;

    // In non-blocking mode a read returns -EAGAIN instead of hanging, and the waiting is left to
    // snd_pcm_wait with its timeout. That lets the capture thread notice a stop request.
    int err = snd_pcm_open(&mInputUnit, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        mInputUnit = nullptr;
        return err;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // Every failure after the open goes through here, so the device does not stay open and
    // mInputUnit is null again.
    auto fail = [&](int e) {
        CloseDevice();
        return static_cast<int32_t>(e);
    };
    if ((err = snd_pcm_hw_params_any(mInputUnit, hw)) < 0)
        return fail(err);
    if ((err = snd_pcm_hw_params_set_access(mInputUnit, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) {
        return fail(err);
    }

    struct Choice {
        snd_pcm_format_t alsa;
        CaptureSampleFormat ours;
    };
    // In order of preference: S16 needs no change of sample format. The enumerator stored beside
    // each ALSA format tells the conversion how to read the samples.
    const Choice formats[] = {{SND_PCM_FORMAT_S16, CaptureSampleFormat::S16},
                              {SND_PCM_FORMAT_S32, CaptureSampleFormat::S32},
                              {SND_PCM_FORMAT_FLOAT, CaptureSampleFormat::Float}};
    // Stays in place when the device supports none of the three formats.
    err = -EINVAL;
    for (const Choice& c : formats) {
        if (snd_pcm_hw_params_test_format(mInputUnit, hw, c.alsa) == 0) {
            err = snd_pcm_hw_params_set_format(mInputUnit, hw, c.alsa);
            mDeviceFormat = c.ours;
            break;
        }
    }
    if (err < 0)
        return fail(err);
    mDeviceSampleBytes = SampleBytes(mDeviceFormat);

    // Stereo is preferred. Otherwise the fewest channels the device allows are taken, for example
    // one from a mono microphone, and the conversion reduces or doubles them to two.
    if (snd_pcm_hw_params_test_channels(mInputUnit, hw, 2) == 0) {
        err = snd_pcm_hw_params_set_channels(mInputUnit, hw, 2);
    } else {
        unsigned fewest = 0;
        err = snd_pcm_hw_params_get_channels_min(hw, &fewest);
        if (err == 0)
            err = snd_pcm_hw_params_set_channels(mInputUnit, hw, fewest);
    }
    if (err < 0)
        return fail(err);

    if ((err = SetDeviceSampleRate(hw)) < 0)
        return fail(err);

    unsigned bufferTime = kBufferMicroseconds;
    unsigned periodTime = kPeriodMicroseconds;
    int dir = 0;
    // The buffer and period times are wishes, so their results are not checked. What the device
    // really granted is read back after snd_pcm_hw_params.
    snd_pcm_hw_params_set_buffer_time_near(mInputUnit, hw, &bufferTime, &dir);
    dir = 0;
    snd_pcm_hw_params_set_period_time_near(mInputUnit, hw, &periodTime, &dir);
    if ((err = snd_pcm_hw_params(mInputUnit, hw)) < 0)
        return fail(err);

    unsigned channels = 0;
    snd_pcm_uframes_t period = 0;
    unsigned rate = 0;
    dir = 0;
    if ((err = snd_pcm_hw_params_get_channels(hw, &channels)) < 0)
        return fail(err);
    if ((err = snd_pcm_hw_params_get_period_size(hw, &period, &dir)) < 0)
        return fail(err);
    dir = 0;
    if ((err = snd_pcm_hw_params_get_rate(hw, &rate, &dir)) < 0)
        return fail(err);
    // A zero period would leave the buffers empty, and a rate outside these limits is not accepted
    // for the WAV layout.
    if (channels == 0 || period == 0 || rate < kWaveMinSampleRate || rate > kWaveMaxSampleRate) {
        return fail(-EINVAL);
    }
    mChannels = channels;
    mBufferFrames = static_cast<uint32_t>(period);
    mSampleRate = rate;
    // Both buffers hold exactly one period. At 48000 Hz a 20 ms period is 960 frames, which takes
    // 3840 bytes for S16 stereo input and 1920 samples after conversion.
    mBufferList.assign(static_cast<std::size_t>(mBufferFrames) * mChannels * mDeviceSampleBytes, 0);
    mFileBuffer.assign(static_cast<std::size_t>(mBufferFrames) * 2, 0);

    snd_pcm_info_t* info = nullptr;
    int card = -1;
    if (snd_pcm_info_malloc(&info) == 0) {
        if (snd_pcm_info(mInputUnit, info) == 0)
            card = snd_pcm_info_get_card(info);
        snd_pcm_info_free(info);
    }
    // The PCM name stands in when the input has no card number or the card's name cannot be read.
    mDeviceName = device;
    if (card >= 0) {
        char* name = nullptr;
        if (snd_card_get_name(card, &name) == 0 && name != nullptr)
            mDeviceName = name;
        // snd_card_get_name allocates the string and leaves it to the caller to free; free accepts
        // null.
        std::free(name);
    }
    // A missing mixer does not fail the configuration: recording works without one, and
    // GetInputVolume then returns -1.
    OpenMixer(card);
    return 0;
}

// Finds the element that controls the capture volume. On each early return mMixer and
// mCaptureElement stay null, and the mixer handle is closed if it had been opened.
void DCAudioFileRecorder::OpenMixer(int card)
{
    std::string ctl;
    if (card >= 0) {
        // Card 1 is addressed as "hw:1". An input without a card number has a mixer only if it is
        // the default one.
        ctl = "hw:" + std::to_string(card);
    } else if (mInputDevice == kDefaultSoundInput && HasDefaultControl()) {
        ctl = kDefaultSoundInput;
    } else {
        return;
    }
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return;
    if (snd_mixer_attach(mixer, ctl.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return;
    }
    snd_mixer_elem_t* best = nullptr;
    int bestRank = 0;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e != nullptr; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_capture_volume(e))
            continue;
        const int rank = CaptureElementRank(snd_mixer_selem_get_name(e));
        // The strict comparison keeps the first of several elements with equal rank.
        if (rank > bestRank) {
            best = e;
            bestRank = rank;
        }
    }
    if (best == nullptr) {
        snd_mixer_close(mixer);
        return;
    }
    mMixer = mixer;
    mCaptureElement = best;
}

// The capture thread must not be running, as it uses the handle and both buffers without a lock.
void DCAudioFileRecorder::CloseDevice()
{
    if (mInputUnit != nullptr) {
        snd_pcm_drop(mInputUnit);
        snd_pcm_close(mInputUnit);
        mInputUnit = nullptr;
    }
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<unsigned char>().swap(mBufferList);
    std::vector<int16_t>().swap(mFileBuffer);
}

// Needs a configured device, because the file takes its sample rate from mSampleRate.
int32_t DCAudioFileRecorder::CreateRecordingFile(uint64_t frames)
{
    if (mInputUnit == nullptr)
        return kRecorderNotPrepared;
    if (mOutputFile != nullptr || mStarted)
        return kRecorderBusy;
    const std::string folder = PrivateTemporaryFolder();
    if (folder.empty())
        return kRecorderNoTemporaryFolder;
    // Removes the file of an earlier preparation before its path is overwritten.
    DeleteTemporaryFile();
    std::string path;
    const int fd = CreatePrivateTemporaryFile(folder, "recording-", path);
    if (fd < 0)
        return fd;
    SF_INFO format{};
    format.samplerate = static_cast<int>(mSampleRate);
    format.channels = kWaveChannels;
    format.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    // SF_TRUE hands the descriptor to libsndfile, so sf_close in DisposeFile closes it too.
    mOutputFile = sf_open_fd(fd, SFM_WRITE, &format, SF_TRUE);
    if (mOutputFile == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
        return kRecorderFileError;
    }
    mTemporaryPath = path;
    mTargetFrames = frames;
    // Counters and remembered results start afresh here; otherwise StopUnit and DisposeFile would
    // return the outcome of an earlier stop without doing their work.
    mFramesCaptured = 0;
    mOverruns = 0;
    mFileDisposed = false;
    mDisposeStatus = 0;
    mUnitStopped = false;
    mStopStatus = 0;
    return 0;
}

int32_t DCAudioFileRecorder::PrepareRecording(bool useInterfaceCard, double seconds)
{
    // Checked before the device is touched, so a bad length leaves the present configuration
    // alone.
    if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > kRecorderMaxSeconds)
        return kRecorderBadLength;
    const int32_t status = ConfigureInput(useInterfaceCard);
    if (status != 0)
        return status;
    // Computed after ConfigureInput, since the rate is the one the device granted: 4 seconds at
    // 48000 Hz are 192000 frames.
    const auto frames = static_cast<uint64_t>(std::llround(seconds * mSampleRate));
    return CreateRecordingFile(frames);
}

int32_t DCAudioFileRecorder::StartUnit()
{
    // A unit that has been stopped needs a new CreateRecordingFile before it can start.
    if (mInputUnit == nullptr || mOutputFile == nullptr || mUnitStopped)
        return kRecorderNotPrepared;
    if (mStarted)
        return kRecorderBusy;
    int err = snd_pcm_prepare(mInputUnit);
    if (err == 0)
        err = snd_pcm_start(mInputUnit);
    if (err < 0)
        return err;
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        mCaptureEnded = false;
        mCaptureStatus = 0;
    }
    // Reset before the thread is created, or a stop requested earlier would end the loop at once.
    // When the device fails to start, mStarted stays false and StopUnit reports
    // kRecorderNotPrepared.
    mStopRequested = false;
    mStarted = true;
    mCaptureThread = std::thread(&DCAudioFileRecorder::CaptureLoop, this);
    return 0;
}

int32_t DCAudioFileRecorder::InputProc(uint32_t frames)
{
    // The buffers have room for one period, so a larger request is cut down to it.
    if (frames > mBufferFrames)
        frames = mBufferFrames;
    const snd_pcm_sframes_t got = snd_pcm_readi(mInputUnit, mBufferList.data(), frames);
    if (got < 0)
        return static_cast<int32_t>(got);
    if (got == 0)
        return 0;
    ConvertCaptureToStereo16(mBufferList.data(), mDeviceFormat, mChannels, static_cast<std::size_t>(got),
                             mFileBuffer.data());
    // The read may deliver fewer frames than asked for, so the number received is what is
    // converted, written and counted.
    if (sf_writef_short(mOutputFile, mFileBuffer.data(), got) != got)
        return kRecorderFileError;
    mFramesCaptured += static_cast<uint64_t>(got);
    return 0;
}

void DCAudioFileRecorder::CaptureLoop()
{
    const auto lengthSeconds = static_cast<double>(mTargetFrames) / static_cast<double>(mSampleRate);
    const auto deadline = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(lengthSeconds)) +
        kStallMargin;
    int32_t status = 0;
    auto recover = [&](int err) {
        // An overrun: the frames in between are lost. Restart the capture and count it.
        ++mOverruns;
        // After an overrun snd_pcm_recover leaves the device prepared but not running, and a
        // capture stream has to be started before frames arrive. Lost frames are not added to
        // mFramesCaptured, so the loop goes on until the full count is reached.
        int e = snd_pcm_recover(mInputUnit, err, 1);
        if (e == 0 && snd_pcm_state(mInputUnit) != SND_PCM_STATE_RUNNING)
            e = snd_pcm_start(mInputUnit);
        return e;
    };
    while (!mStopRequested.load() && mFramesCaptured.load() < mTargetFrames) {
        // The wait ends after 100 ms without data, which bounds how long a stop request or a
        // passed deadline goes unnoticed on a silent device.
        const int ready = snd_pcm_wait(mInputUnit, kWaitMilliseconds);
        if (ready < 0) {
            if (ready == -EPIPE || ready == -ESTRPIPE) {
                if (const int e = recover(ready); e < 0) {
                    status = e;
                    break;
                }
                continue;
            }
            status = ready;
            break;
        }
        if (ready == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                status = kRecorderTimeout;
                break;
            }
            continue;
        }
        const uint64_t left = mTargetFrames - mFramesCaptured.load();
        // The last request is cut to what is missing, so the recording does not exceed its target:
        // with 500 frames left and a period of 960, 500 are read.
        const auto want = static_cast<uint32_t>(left < mBufferFrames ? left : mBufferFrames);
        const int32_t st = InputProc(want);
        // The device had no frames after all, so the loop waits again.
        if (st == -EAGAIN)
            continue;
        if (st == -EPIPE || st == -ESTRPIPE) {
            if (const int e = recover(st); e < 0) {
                status = e;
                break;
            }
            continue;
        }
        if (st < 0) {
            status = st;
            break;
        }
        // Also tested after a successful read, because a device that delivers too slowly does not
        // reach the timeout branch above.
        if (std::chrono::steady_clock::now() > deadline) {
            status = kRecorderTimeout;
            break;
        }
    }
    // Status and end flag change under one lock, so a waiter that sees the end also finds the
    // status that belongs to it.
    std::lock_guard<std::mutex> lock(mCaptureMutex);
    mCaptureStatus = status;
    mCaptureEnded = true;
    mCaptureChanged.notify_all();
}

bool DCAudioFileRecorder::WaitForCapture(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mCaptureMutex);
    // Returns on the end of the capture, a stop request or the deadline, whichever is first. The
    // result is true only if the capture thread has finished its loop.
    mCaptureChanged.wait_until(lock, deadline, [&] { return mCaptureEnded || mStopRequested.load(); });
    return mCaptureEnded;
}

void DCAudioFileRecorder::RequestStop()
{
    // Although the flag is atomic, it is set under the lock so that a waiter cannot miss the
    // notification between testing the condition and going to sleep.
    std::lock_guard<std::mutex> lock(mCaptureMutex);
    mStopRequested = true;
    mCaptureChanged.notify_all();
}

int32_t DCAudioFileRecorder::StopUnit()
{
    // The timing thread, an abort and the destructor may each call this; the first call does the
    // work and later ones get its status.
    if (mUnitStopped)
        return mStopStatus;
    RequestStop();
    if (mCaptureThread.joinable())
        mCaptureThread.join();
    int32_t status = 0;
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        status = mCaptureStatus;
    }
    if (!mStarted)
        status = kRecorderNotPrepared; // nothing was recorded
    // An overrun is reported only when nothing worse happened. A timeout or device error keeps its
    // own code.
    if (status == 0 && mOverruns.load() > 0)
        status = kRecorderOverrun;
    if (mOverruns.load() > 0) {
        std::fprintf(stderr, "kvt: the recording from %s lost frames in %u overrun(s)\n", mInputDevice.c_str(),
                     mOverruns.load());
    }
    // Allowed only after the join above, as the capture thread reads from this device.
    CloseDevice();
    mUnitStopped = true;
    mStopStatus = status;
    return status;
}

int32_t DCAudioFileRecorder::DisposeFile()
{
    if (mFileDisposed)
        return mDisposeStatus;
    // Covers a call without a preceding StopUnit: the file must not be closed while the capture
    // thread writes to it.
    if (mCaptureThread.joinable()) {
        RequestStop();
        mCaptureThread.join();
    }
    int32_t status = 0;
    if (mOutputFile != nullptr) {
        // Closing can fail as well, and its error becomes the status of the recording's file.
        if (sf_close(mOutputFile) != 0)
            status = kRecorderFileError;
        mOutputFile = nullptr;
    }
    mFileDisposed = true;
    mDisposeStatus = status;
    return status;
}

int32_t DCAudioFileRecorder::SetInputVolume(float volume)
{
    if (mCaptureElement == nullptr)
        return 0; // no capture volume: nothing to set
    if (!std::isfinite(volume))
        return -EINVAL;
    volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    long low = 0;
    long high = 0;
    int err = snd_mixer_selem_get_capture_volume_range(mCaptureElement, &low, &high);
    if (err < 0)
        return err;
    // Maps 0 to 1 onto the device's own range: with a range of 0 to 63, a volume of 0.5 gives
    // 31.5, which is rounded to 32.
    const long raw = low + std::lround(static_cast<double>(volume) * static_cast<double>(high - low));
    err = snd_mixer_selem_set_capture_volume_all(mCaptureElement, raw);
    return err < 0 ? err : 0;
}

float DCAudioFileRecorder::GetInputVolume()
{
    if (mCaptureElement == nullptr)
        return -1.0f;
    // Takes in changes made by other programs, so that the value read is not an outdated cached
    // one.
    snd_mixer_handle_events(mMixer);
    long low = 0;
    long high = 0;
    if (snd_mixer_selem_get_capture_volume_range(mCaptureElement, &low, &high) < 0)
        return -1.0f;
    long raw = 0;
    // Starts as a failure so that the left channel is tried when there is no right one.
    int err = -1;
    // The right channel's volume where there is one, else the left (or mono) one.
    if (snd_mixer_selem_has_capture_channel(mCaptureElement, SND_MIXER_SCHN_FRONT_RIGHT)) {
        err = snd_mixer_selem_get_capture_volume(mCaptureElement, SND_MIXER_SCHN_FRONT_RIGHT, &raw);
    }
    if (err < 0)
        err = snd_mixer_selem_get_capture_volume(mCaptureElement, SND_MIXER_SCHN_FRONT_LEFT, &raw);
    if (err < 0)
        return -1.0f;
    // An empty range would divide by zero below; such a control counts as fully open.
    if (high <= low)
        return 1.0f;
    const double v = static_cast<double>(raw - low) / static_cast<double>(high - low);
    return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}

int32_t DCAudioFileRecorder::GetDeviceName(std::string& name) const
{
    if (mDeviceName.empty())
        return kRecorderNotPrepared;
    name = mDeviceName;
    return 0;
}

void DCAudioFileRecorder::DeleteTemporaryFile()
{
    // The path is cleared along with the file, so a second call does nothing and SaveRecording
    // finds no recording.
    if (!mTemporaryPath.empty()) {
        ::unlink(mTemporaryPath.c_str());
        mTemporaryPath.clear();
    }
}

int32_t DCAudioFileRecorder::SaveRecording(const std::string& destination)
{
    if (mTemporaryPath.empty() || ::access(mTemporaryPath.c_str(), F_OK) != 0)
        return kRecorderNoTemporaryFile;
    // Until the file is closed, some of its samples may not have been written out.
    if (!mFileDisposed)
        return kRecorderBusy;
    if (destination.empty() || destination.back() == '/')
        return -EISDIR;

    // The number of frames really captured, which is smaller than the target when the recording
    // was stopped early.
    const uint64_t frames = mFramesCaptured.load();
    SF_INFO source{};
    source.samplerate = static_cast<int>(mSampleRate);
    source.channels = kWaveChannels;
    source.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    SNDFILE* in = sf_open(mTemporaryPath.c_str(), SFM_READ, &source);
    if (in == nullptr)
        return kRecorderFileError;
    // A raw file has no header, so libsndfile derives the frame count from its size. A difference
    // from the counter means that data is missing or left over.
    if (source.frames != static_cast<sf_count_t>(frames)) {
        sf_close(in);
        return kRecorderFileError;
    }

    // Written beside the destination and moved over it when complete, so that a failure leaves
    // whatever was there, and a link planted at the destination is replaced, not followed.
    std::string partial;
    // For "/data/sweep.wav" the partial file is made in "/data" with the prefix ".sweep.wav.".
    // Being in the same folder lets rename replace the destination in one step.
    const int fd = CreatePrivateTemporaryFile(FolderOf(destination), "." + NameOf(destination) + ".", partial);
    if (fd < 0) {
        sf_close(in);
        return fd;
    }
    SF_INFO target{};
    target.samplerate = static_cast<int>(mSampleRate);
    target.channels = kWaveChannels;
    target.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open_fd(fd, SFM_WRITE, &target, SF_TRUE);
    if (out == nullptr) {
        ::close(fd);
        ::unlink(partial.c_str());
        sf_close(in);
        return kRecorderFileError;
    }
    int32_t status = 0;
    std::vector<int16_t> chunk(8192 * kWaveChannels);
    uint64_t copied = 0;
    for (;;) {
        const sf_count_t got = sf_readf_short(in, chunk.data(), 8192);
        if (got <= 0)
            break;
        if (sf_writef_short(out, chunk.data(), got) != got) {
            status = kRecorderFileError;
            break;
        }
        copied += static_cast<uint64_t>(got);
    }
    sf_close(in);
    // libsndfile completes the WAV header on closing, so the layout can be checked only after
    // this. An earlier write error is kept.
    if (sf_close(out) != 0 && status == 0)
        status = kRecorderFileError;
    // A read error also ends the copy loop with a count of 0 or less, and shows up here as too few
    // frames.
    if (status == 0 && copied != frames)
        status = kRecorderFileError;
    if (status == 0 && !HasRecordingLayout(partial, mSampleRate, frames))
        status = kRecorderBadLayout;
    // The permissions are set before the rename, so the file is readable by others as soon as it
    // appears under its final name.
    if (status == 0 && ::chmod(partial.c_str(), 0644) != 0)
        status = -errno;
    if (status == 0 && ::rename(partial.c_str(), destination.c_str()) != 0)
        status = -errno;
    // Only the partial file is removed on failure. The temporary recording stays, so the save can
    // be tried again, perhaps with another destination.
    if (status != 0) {
        ::unlink(partial.c_str());
        return status;
    }
    DeleteTemporaryFile();
    return 0;
}
