// Status values of the recorder beside ALSA's own (which are negative errno values) and 0 for
// success.
#pragma once

#include <cstdint>

// No folder for the temporary recording could be made, or (from saveFileToPath) there is no
// temporary recording to save.
inline constexpr int32_t kRecorderNoTemporaryFolder = -1;
inline constexpr int32_t kRecorderNoTemporaryFile = -1;
// The interface's sound card was asked for and none is connected.
inline constexpr int32_t kRecorderNoInterfaceCard = -2005;
// An operation that needs a prepared recording found none.
inline constexpr int32_t kRecorderNotPrepared = -2010;
// The temporary recording or the saved WAV file could not be written or read back.
inline constexpr int32_t kRecorderFileError = -2011;
// Frames were lost: the capture fell behind the device (the recording is complete in length
// but has gaps).
inline constexpr int32_t kRecorderOverrun = -2012;
// The device stopped delivering frames before the recording was complete.
inline constexpr int32_t kRecorderTimeout = -2013;
// A record length that is not a positive number of seconds up to kRecorderMaxSeconds.
inline constexpr int32_t kRecorderBadLength = -2014;
// The recording is still running.
inline constexpr int32_t kRecorderBusy = -2015;
// The saved file does not have the recording layout.
inline constexpr int32_t kRecorderBadLayout = -2016;

inline constexpr double kRecorderMaxSeconds = 600.0;
// The sample rate the recorder asks of the device.
inline constexpr unsigned kRecorderPreferredRate = 48000;
