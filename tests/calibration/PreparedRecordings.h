// Recordings for the calibration tests without a sound card: ALSA's configuration is replaced by
// one whose default capture device is the `file` plug-in over the `null` device, reading a raw
// file (`infile`) that feed() rewrites before each recording, so each recording the recorder
// makes is one prepared here. The frames are 16-bit stereo at 48000 Hz.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace caltest {

inline constexpr unsigned kRate = 48000;

// A background-noise recording: a 1 kHz tone of `amplitude` (of full scale) on both channels.
std::vector<int16_t> NoiseFrames(double amplitude, double seconds);
// A low tone (below the level measurement's low-pass) of `amplitude` at `hz` on both channels.
std::vector<int16_t> ToneFrames(double amplitude, double hz, double seconds);
// A sweep recording as the analysis sees one: the sync pulse of `pulsePeak` (40 frames wide, at
// frame 5000) and, behind the pulse's search window, a tone of `sweepPeak`; both channels alike.
std::vector<int16_t> SweepFrames(double pulsePeak, double sweepPeak, double seconds);

class FileCaptureDevice {
public:
    // Writes the configuration into `folder` and points ALSA_CONFIG_PATH (and XDG_RUNTIME_DIR,
    // when it is unset, for the recorder's private files) at it.
    explicit FileCaptureDevice(const std::string& folder);

    // The frames of the next recording.
    void feed(const std::vector<int16_t>& frames);
    // Recordings fed in turn by next(); past the last one, the last is fed again.
    void queue(std::vector<std::vector<int16_t>> recordings);
    void next();
    int fed() const;

private:
    std::string m_raw;
    mutable std::mutex m_mutex;
    std::deque<std::vector<int16_t>> m_queue;
    std::vector<int16_t> m_last;
    int m_fed = 0;
};

} // namespace caltest
