/*
 * Converts interleaved capture frames to 16-bit stereo. ConvertCaptureToStereo16 picks a sample
 * reader by format and hands it to the Convert template, which steps through the input frame by
 * frame.
 */
#include "CaptureConversion.h"

#include <cmath>
#include <cstring>

namespace {

int16_t FromS16(const unsigned char* p)
{
    // Copied bytewise, as the input pointer need not be aligned for the sample type.
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int16_t FromS32(const unsigned char* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    // Keeps the upper 16 bits without rounding: 0x00018000 gives 1.
    return static_cast<int16_t>(v >> 16);
}

int16_t FromFloat(const unsigned char* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    if (!(v == v))
        return 0; // NaN
    // 0.5 becomes 16384, while 1.0 becomes 32768 and is clipped to 32767. Clipping comes before
    // the cast, which is undefined for values outside the range of int16_t.
    const float scaled = std::nearbyint(v * 32768.0f);
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(scaled);
}

template <int16_t (*Read)(const unsigned char*), std::size_t Bytes>
void Convert(const unsigned char* in, unsigned channels, std::size_t frames, int16_t* out)
{
    // With four S16 channels the stride is 8 bytes, so frame 2 is read at bytes 16 and 18 and its
    // other two channels are skipped.
    const std::size_t stride = Bytes * channels;
    if (channels == 1) {
        for (std::size_t i = 0; i < frames; ++i) {
            const int16_t v = Read(in + i * stride);
            out[2 * i] = v;
            out[2 * i + 1] = v;
        }
        return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = Read(in + i * stride);
        out[2 * i + 1] = Read(in + i * stride + Bytes);
    }
}

} // namespace

void ConvertCaptureToStereo16(const void* in, CaptureSampleFormat format, unsigned channels, std::size_t frames,
                              int16_t* out)
{
    if (channels == 0 || in == nullptr || out == nullptr)
        return;
    const auto* bytes = static_cast<const unsigned char*>(in);
    switch (format) {
    case CaptureSampleFormat::S16:
        if (channels == 2) {
            // Two S16 channels already have the output's layout. The buffers must not overlap.
            std::memcpy(out, bytes, frames * 2 * sizeof(int16_t));
            return;
        }
        Convert<FromS16, 2>(bytes, channels, frames, out);
        return;
    case CaptureSampleFormat::S32: Convert<FromS32, 4>(bytes, channels, frames, out); return;
    case CaptureSampleFormat::Float: Convert<FromFloat, 4>(bytes, channels, frames, out); return;
    }
}
