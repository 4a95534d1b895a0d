// Turns the frames a capture device delivers into the two 16-bit channels of a recording.
#pragma once

#include <cstddef>
#include <cstdint>

enum class CaptureSampleFormat { S16, S32, Float };

// `in` holds `frames` interleaved frames of `channels` samples (native byte order) in `format`;
// `out` receives 2 x `frames` samples: the first two channels, or the one channel twice when the
// device has a single channel. Float samples are scaled by 32768, rounded and clipped.
void ConvertCaptureToStereo16(const void* in, CaptureSampleFormat format, unsigned channels, std::size_t frames,
                              int16_t* out);
