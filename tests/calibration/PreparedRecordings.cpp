/*
 * Makes 16-bit stereo recordings in memory and plays them to ALSA as if they came from a capture
 * device. The generators return interleaved left and right samples; the device writes them to a
 * raw file that its ALSA configuration names as the input of the default PCM. The constructor sets
 * ALSA_CONFIG_PATH, so it has to run before ALSA reads its configuration. After that, feed
 * replaces the recording at once, while next takes the following one from the queue and repeats
 * the last when the queue is empty.
 */
#include "PreparedRecordings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace caltest {

namespace {

// The clamp keeps the cast from overflowing: 1.0 and anything above gives 32767, -1.0 and below
// gives -32767.
int16_t Sample(double value) { return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0)); }

} // namespace

// The signal is a steady 1 kHz sine, equal on both channels and the same on every run; amplitude
// 0.5 peaks at about 16384.
std::vector<int16_t> NoiseFrames(double amplitude, double seconds)
{
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<int16_t> lr(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const int16_t v = Sample(amplitude * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / kRate));
        lr[2 * i] = v;
        lr[2 * i + 1] = v;
    }
    return lr;
}

std::vector<int16_t> ToneFrames(double amplitude, double hz, double seconds)
{
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<int16_t> lr(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const int16_t v = Sample(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate));
        lr[2 * i] = v;
        lr[2 * i + 1] = v;
    }
    return lr;
}

std::vector<int16_t> SweepFrames(double pulsePeak, double sweepPeak, double seconds)
{
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<int16_t> lr(2 * frames, 0);
    // Drops frames past the end, so a short recording loses its pulse or tone instead of writing
    // outside lr.
    auto put = [&](std::size_t i, int16_t v) {
        if (i < frames) {
            lr[2 * i] = v;
            lr[2 * i + 1] = v;
        }
    };
    for (std::size_t i = 5000; i < 5040; ++i)
        put(i, Sample(pulsePeak));
    // The pulse is searched up to 0.45 s; the tone starts behind that.
    const std::size_t from = static_cast<std::size_t>(0.46 * kRate);
    for (std::size_t i = from; i < frames; ++i)
        put(i, Sample(sweepPeak * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i - from) / kRate + 0.5 * M_PI)));
    return lr;
}

FileCaptureDevice::FileCaptureDevice(const std::string& folder)
    : m_raw(folder + "/capture.raw")
{
    // Silence goes in first, so the file exists before the configuration names it and next has a
    // recording to repeat.
    feed(NoiseFrames(0.0, 0.1));
    const std::string config = folder + "/asoundrc";
    std::ofstream(config) << "pcm.null { type null }\n"
                             "pcm.!default {\n"
                             "  type file\n"
                             "  slave.pcm null\n"
                             "  file \"/dev/null\"\n"
                             "  infile \""
                          << m_raw
                          << "\"\n"
                             "  format \"raw\"\n"
                             "}\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const std::string runtime = folder + "/run";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

void FileCaptureDevice::feed(const std::vector<int16_t>& frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ofstream out(m_raw, std::ios::binary | std::ios::trunc);
    for (int16_t v : frames) {
        // Bytes go out low first whatever the host's order: 0x1234 is written as 34 12.
        const auto u = static_cast<uint16_t>(v);
        const char bytes[2] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
        out.write(bytes, 2);
    }
    m_last = frames;
    ++m_fed;
}

void FileCaptureDevice::queue(std::vector<std::vector<int16_t>> recordings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.assign(recordings.begin(), recordings.end());
}

void FileCaptureDevice::next()
{
    std::vector<int16_t> frames;
    {
        // The lock ends with this block because feed takes the same mutex, which is not recursive;
        // calling it with the lock held would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_queue.empty()) {
            frames = std::move(m_queue.front());
            m_queue.pop_front();
        } else {
            frames = m_last;
        }
    }
    feed(frames);
}

int FileCaptureDevice::fed() const
{
    // The constructor's silence is fed the same way, so it is part of this count.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fed;
}

} // namespace caltest
