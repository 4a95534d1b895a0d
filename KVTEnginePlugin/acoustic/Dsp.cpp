// DSP parameter commands.
#include "Dsp.h"

#include "Commands.h"
#include "Discovery.h"
#include "EditorNodes.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SharedState.h"
#include "TKVT.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

// Turns the settings in the loudspeaker records (levels, delays, filters, routing, test signals)
// into DSP words, sends them, and converts words read back into the records' units. A writer
// typically checks demo mode and the kind of loudspeaker, encodes the value and hands it to
// WriteWord or WriteWords, which wait in Answered; a reader goes through ReadWord or ReadValue.
// The answer flags and RECEIVE_BUFFER are shared and overwritten by the next exchange, so an
// answer must be used before anything else is sent. StoreSettings combines these operations and
// keeps MASTER_LEVEL_INCLUDED raised while a save with the master level runs.
uint8_t MASTER_LEVEL_INCLUDED = 0;

using namespace editor_nodes;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 8388607.0; // 0x7FFFFF
constexpr int kSubFilterRate = SAMPLE_RATE / 8; // 6000: the subwoofer filters' rate word
constexpr int kSubFilterHalfRate = SAMPLE_RATE / 16; // 3000

// ---- Nodes ------------------------------------------------------------------------------------

sub* Sub(int rid) { return IsNodeRid(rid) ? SubwooferOfRid(rid) : nullptr; }
// Finds two-way and three-way loudspeakers alike, through the two* type; code that needs a
// three-way's own behaviour asks ThreeWay as well. The number is range-checked before the lookup,
// so callers may pass a broadcast address or -1 and get null.
two* Monitor(int rid) { return IsNodeRid(rid) ? MonitorOfRid(rid) : nullptr; }
two* TwoWay(int rid) { return IsNodeRid(rid) ? TwoWayOfRid(rid) : nullptr; }
three* ThreeWay(int rid) { return IsNodeRid(rid) ? ThreeWayOfRid(rid) : nullptr; }
bool Known(int rid) { return Sub(rid) != nullptr || Monitor(rid) != nullptr; }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool SupportsExtraGain(int rid)
{
    // The model field has a fixed size and need not end in a zero, so it is copied into a buffer
    // one byte longer and terminated before it is used as a C string.
    three* t = ThreeWay(rid);
    if (t == nullptr)
        return false;
    char model[MODEL_SIZE + 1];
    std::memcpy(model, t->model, MODEL_SIZE);
    model[MODEL_SIZE] = '\0';
    return KVT->getModelSupportsDBM(model);
}

// ---- Words ------------------------------------------------------------------------------------

void Put24(uint8_t* p, uint32_t w)
{
    // The most significant byte goes first: 0x01005A becomes 01, 00, 5A. Get24 reads the same
    // order back.
    p[0] = static_cast<uint8_t>(w >> 16);
    p[1] = static_cast<uint8_t>(w >> 8);
    p[2] = static_cast<uint8_t>(w);
}
uint32_t Get24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

// trunc(x), for a finite x known to lie well inside the 32-bit range.
int32_t Trunc(double x) { return static_cast<int32_t>(std::trunc(x)); }
// The low 24 bits of trunc(x): a signed fraction in two's complement.
uint32_t Signed24(double x) { return static_cast<uint32_t>(Trunc(x)) & KVT_DSP_WORD24_MAX; }
// An unsigned 24-bit word of a non-negative value, clamped to the word.
uint32_t Clamp24(double x)
{
    // The negated comparison also catches NaN, which becomes 0 here instead of reaching the
    // integer conversion, where it would be undefined.
    if (!(x > 0))
        return 0;
    if (x >= static_cast<double>(KVT_DSP_WORD24_MAX))
        return KVT_DSP_WORD24_MAX;
    return static_cast<uint32_t>(std::trunc(x));
}

// ---- Exchanges --------------------------------------------------------------------------------

// No answer can come: the frame was not sent. The flags and the answer length are those of a
// wait that timed out.
bool NoAnswer()
{
    Acknowledged = false;
    Got_No_Can_Do = false;
    Timed_Out = true;
    CRC_error = true;
    Byte_Count = 0;
    return false;
}

// Waits for the answer to the frame just sent (unless it could not be sent); true when the
// loudspeaker acknowledged it without NOCANDO.
bool Answered(int sent)
{
    // Without this test a failed send would wait for an answer to a frame that never left, and
    // flags from the previous exchange could be taken for its result.
    if (sent != KVT_SEND_OK)
        return NoAnswer();
    Wait_Answer();
    return Acknowledged && !Got_No_Can_Do;
}

// The answer in RECEIVE_BUFFER carries at least the `length` data bytes the reader takes after an
// ACK (a loudspeaker may answer in a longer layout; the bytes after them are ignored); otherwise
// it is no value and Acknowledged is lowered.
bool Carries(std::size_t length)
{
    // The first two bytes of an answer are the address and the ACK, so the data starts at
    // RECEIVE_BUFFER + 2. Byte_Count covers the frame overhead too, which is why it is added to
    // the wanted length.
    if (Acknowledged && !Got_No_Can_Do && Byte_Count >= length + KVT_FRAME_OVERHEAD && RECEIVE_BUFFER[0] == MY_ADDR &&
        RECEIVE_BUFFER[1] == ACK)
        return true;
    Acknowledged = false;
    return false;
}

// One CID_DSP_COEFF write of `count` 24-bit words; waits.
bool WriteWords(int rid, uint8_t type, uint8_t selector, const uint32_t* words, int count)
{
    // One selector byte and room for six words of three bytes. The loop stops at six words
    // whatever count says, so the buffer cannot be overrun; unused words stay zero.
    uint8_t p[1 + 18] = {};
    p[0] = selector;
    for (int i = 0; i < count && i < 6; ++i)
        Put24(p + 1 + 3 * i, words[i]);
    return Answered(Send_DSP_Coefficients(static_cast<uint8_t>(rid), type, p));
}
bool WriteWord(int rid, uint8_t type, uint8_t selector, uint32_t word)
{
    return WriteWords(rid, type, selector, &word, 1);
}

// The answer to a read just sent (unless it could not be sent) carries at least `length` value bytes;
// anything else (NOCANDO included) leaves Acknowledged false.
bool ValueAnswered(int sent, std::size_t length)
{
    // Answered is also false for a NOCANDO that arrived with Acknowledged set. Lowering the flag
    // lets later code, such as the check at the start of SendExtraGain, rely on Acknowledged
    // alone.
    if (!Answered(sent)) {
        Acknowledged = false;
        return false;
    }
    return Carries(length);
}

// One CID_DSP_COEFF read; true when the answer carries at least `length` value bytes
// (RECEIVE_BUFFER + 2).
bool ReadValue(int rid, uint8_t typeAndFlags, uint8_t selector, std::size_t length)
{
    const uint8_t p[1] = {selector};
    return ValueAnswered(
        Send_DSP_Coefficients(static_cast<uint8_t>(rid), static_cast<uint8_t>(typeAndFlags | READ_COEFF), p), length);
}
// Reads one 24-bit word; on failure the caller's word keeps its value, so callers can preset a
// default. The raw bytes stay in RECEIVE_BUFFER until the next exchange, and ReadTimeOfFlightDelay
// takes them from there.
bool ReadWord(int rid, uint8_t typeAndFlags, uint8_t selector, uint32_t& word)
{
    if (!ReadValue(rid, typeAndFlags, selector, 3))
        return false;
    word = Get24(RECEIVE_BUFFER + 2);
    return true;
}

// One line on standard error for a filter band the loudspeaker did not read back: whoever wanted
// its values (its rate for the record, the editor's values) goes on without them.
void ReportBandReadFailed(int rid, const char* band, int selector)
{
    std::fprintf(stderr, "KVT engine: loudspeaker %d gave no %s 0x%02X on reading it back (%s)\n", rid, band, selector,
                 Timed_Out           ? "no answer"
                     : Got_No_Can_Do ? "it has no such band"
                                     : "a wrong answer");
}

bool SetInput(int rid, uint8_t signal, uint8_t dual, uint8_t input, uint8_t state)
{
    return Answered(Send_Set_Input(static_cast<uint8_t>(rid), signal, dual, input, state));
}

bool TestSignal(int rid, uint8_t n, const uint8_t* p)
{
    return Answered(Send_Test_Signals(static_cast<uint8_t>(rid), n, p));
}

bool DualWire() { return volume.dual_wire; }

// The four inputs of a subwoofer from its record's 2-bit fields (input 1 in bits 0-1).
bool SubInputsOn(int rid, const sub& s)
{
    bool ok = true;
    for (int i = 0; i < SUB_INPUTS; ++i) {
        // Each input has two bits: input_use 0x1B gives state 3 for input 1, then 2, 1 and 0 for
        // inputs 2 to 4.
        const uint8_t state = static_cast<uint8_t>((s.input_use >> (2 * i)) & 3u);
        // The call stands before "&& ok" so that a failed input does not keep the remaining ones
        // from being sent. The same order is used wherever results are gathered in ok; swapping
        // the operands would skip sends after the first failure.
        ok = SetInput(rid, DIGITAL, DualWire() ? 1 : 0, static_cast<uint8_t>(INPUT_1 + i), state) && ok;
    }
    return ok;
}

// The time a subwoofer's phase adds to its delay, in milliseconds: a positive phase p is a delay
// of (360 - p)/360 periods of the crossover frequency, a negative one of -p/360 periods.
double SubPhaseMs(const sub& s)
{
    // At a crossover of 80 Hz a phase of -90 gives 0.25 / 80 s = 3.125 ms, and +90 gives 0.75 / 80
    // s = 9.375 ms. A crossover of 0 or less falls back to the default, which also keeps the
    // division valid. SendDelay adds this time and ReadTimeOfFlightDelay subtracts it, so both
    // must keep using this one calculation.
    const int p = s.phase;
    const double f = s.crossover > 0 ? s.crossover : KVT_DSP_SUB_DEFAULT_CROSSOVER;
    double t = 0;
    if (p < 0)
        t = (-p / 360.0) / f;
    else if (p > 0)
        t = ((360.0 - p) / 360.0) / f;
    return t * 1000.0;
}

} // namespace

// ---- Encodings --------------------------------------------------------------------------------

uint32_t KvtVolumeFraction(float gain)
{
    // Written as a negation so that NaN gives silence, like zero and negative gains.
    if (!(gain > 0.0f))
        return 0;
    if (gain >= 1.0f)
        return KVT_DSP_FRACTION_ONE;
    // The product is cut, not rounded: a gain of 0.5 gives 4194303.5 and so the word 0x3FFFFF.
    const float scaled = gain * 8388607.0f; // single precision, as the loudspeakers expect
    return std::min<uint32_t>(static_cast<uint32_t>(scaled), KVT_DSP_FRACTION_ONE);
}

// Converts a level to a linear 24-bit fraction, cutting boosts to 0 dB because the fraction cannot
// exceed one. A level that is not finite is refused and leaves word untouched.
bool KvtLevelWord(float dB, bool negative, uint32_t& word)
{
    if (!std::isfinite(dB))
        return false;
    const double g = std::trunc(std::pow(10.0, std::min(static_cast<double>(dB), 0.0) / 20.0) * kScale);
    const uint32_t magnitude = static_cast<uint32_t>(g);
    // The negative form is the two's complement in 24 bits: 0 dB is 0x7FFFFF, or 0x800001 when
    // negated. The mask matters for a magnitude of 0, where 0x1000000 would otherwise not fit the
    // word.
    word = negative ? (0x1000000u - magnitude) & KVT_DSP_WORD24_MAX : magnitude;
    return true;
}

// Undoes KvtLevelWord but drops the sign, so 0x7FFFFF and 0x800001 both read as 0 dB and an
// inverted subwoofer shows its ordinary level.
float KvtLevelFromWord(uint32_t word)
{
    word &= KVT_DSP_WORD24_MAX;
    uint32_t magnitude = (word & 0x800000u) ? 0x1000000u - word : word;
    // The logarithm of 0 is not finite; taking 1 instead makes a zero word read as about -138.5
    // dB.
    if (magnitude == 0)
        magnitude = 1;
    return static_cast<float>(20.0 * std::log10(magnitude / kScale));
}

// Filter gains are scaled to half of full scale, which leaves room for boosts: 0 dB is 0x3FFFFF,
// and gains up to about +6 dB fit the signed positive range. This is not the scale of
// KvtLevelWord, so the two encodings must not be mixed.
bool KvtFilterGainWord(float dB, uint32_t& word)
{
    if (!std::isfinite(dB))
        return false;
    word = Clamp24(std::pow(10.0, dB / 20.0) * kScale * 0.5);
    return true;
}

// Reverses the half-scale encoding and cuts to thousandths of a dB. The cut hides the loss from
// encoding: 0x3FFFFF lies about a millionth of a dB below 0 and reads as 0. A zero word is taken
// as 1 to keep the logarithm finite.
float KvtFilterGainFromWord(uint32_t word)
{
    const uint32_t g = std::max<uint32_t>(word & KVT_DSP_WORD24_MAX, 1);
    return static_cast<float>(std::trunc(20.0 * std::log10(g / kScale * 2.0) * 1000.0) / 1000.0);
}

// Reads a 24-bit two's complement word as a number from -1 to 1: 0x7FFFFF gives 1, 0x800000 gives
// -1. The filter readers use it for the words that Signed24 wrote.
double KvtDecodeSignedFraction(uint32_t word)
{
    word &= KVT_DSP_WORD24_MAX;
    if (word & 0x800000u)
        return (word & 0x7FFFFFu) / kScale - 1.0;
    return word / kScale;
}

// Computes the four words of a shelf from its corner, gain and sampling rate. On refusal out is
// left as it was, because it is filled only after the checks have passed.
bool KvtShelfCoefficients(int hz, float dB, int rate, KvtShelfWords& out)
{
    // The rate is a divisor below and is also sent as a word of its own, so it has to be positive
    // and fit 24 bits.
    if (rate <= 0 || static_cast<uint32_t>(rate) > KVT_DSP_WORD24_MAX)
        return false;
    uint32_t gain = 0;
    if (!KvtFilterGainWord(dB, gain))
        return false;
    // The corner is kept between 1e-4 rad and 2.03444 rad (15.5 kHz at a rate of 48 kHz): a corner
    // outside gets the coefficient of the nearest end, never that of the opposite end.
    const double w = std::clamp(2.0 * kPi * hz / rate, 1e-4, 2.03444);
    // The clamp keeps w / 2 below a quarter turn, so t is positive, a stays between -1 and 1 and
    // the square root is real. For 12000 Hz at a rate of 48000, w / 2 is a quarter of pi, t is 1,
    // a is 0 and s is 1. ReadShelvingFilter solves the same relation for the frequency.
    const double t = std::tan(w / 2.0);
    const double a = (t - 1.0) / (t + 1.0);
    const double s = std::sqrt(1.0 - a * a);
    if (!std::isfinite(a) || !std::isfinite(s))
        return false;
    out.a = Signed24(a * kScale);
    out.rate = static_cast<uint32_t>(rate);
    out.gain = gain;
    out.s = static_cast<uint32_t>(Trunc(s * kScale));
    return true;
}

// Computes the six words of a monitor notch: k holds the centre frequency, b the width, and s and
// t are the companions of k and b, such that the squares of each pair add up to 1. A rate below 2
// is refused because half of it, in whole numbers, is a divisor.
bool KvtMonitorNotchCoefficients(int hz, float dB, float q, int rate, KvtNotchWords& out)
{
    if (rate < 2 || static_cast<uint32_t>(rate) > KVT_DSP_WORD24_MAX || !std::isfinite(q) || !(q > 0.0f))
        return false;
    uint32_t gain = 0;
    if (!KvtFilterGainWord(dB, gain))
        return false;
    const int h = rate / 2;
    const double w = hz * kPi / h;
    // This equals -cos(w), so k rises from -1 at 0 Hz to 1 at half the rate; 12000 Hz at a rate of
    // 48000 gives 0. ReadNotchFilter inverts exactly this form.
    const double k = std::cos((1.0 - static_cast<double>(hz) / h) * kPi);
    // The tangent's argument must stay on its first branch: a wider notch has no coefficient.
    const double arg = w / q * 0.5;
    // The condition amounts to Q being greater than hz / h. At a rate of 48000, a notch at 12000
    // Hz is refused with a Q of 0.5 and accepted above it. Negative frequencies fail the lower
    // bound.
    if (!(arg >= 0.0 && arg < kPi / 2))
        return false;
    const double t = std::tan(arg);
    const double b = (1.0 - t) / (1.0 + t);
    const double s = std::sqrt(1.0 - k * k);
    const double tt = std::sqrt(1.0 - b * b);
    if (!std::isfinite(k) || !std::isfinite(b) || !std::isfinite(s) || !std::isfinite(tt) || std::fabs(b) > 1.0)
        return false;
    out.k = Signed24(k * kScale);
    out.rate = static_cast<uint32_t>(rate);
    out.gain = gain;
    out.b = Signed24(b * kScale);
    out.s = Signed24(s * kScale);
    out.t = static_cast<uint32_t>(Trunc(tt * kScale));
    return true;
}

// Uses the monitor notch's formulas at the subwoofers' fixed filter rate, so no rate is passed in.
// The words s and t are set to 0 and SendSubwooferNotch does not send them.
bool KvtSubwooferNotchCoefficients(unsigned hz, float dB, float q, KvtNotchWords& out)
{
    if (!std::isfinite(q) || !(q > 0.0f) || hz > KVT_DSP_WORD24_MAX)
        return false;
    uint32_t gain = 0;
    if (!KvtFilterGainWord(dB, gain))
        return false;
    const double h = kSubFilterHalfRate;
    // The half rate is 3000, so 50 Hz with a Q of 5 gives 50 * pi / 3000 / 5 / 2, about 0.0052,
    // far inside the first branch of the tangent.
    const double arg = hz * kPi / h / q * 0.5;
    if (!(arg >= 0.0 && arg < kPi / 2))
        return false;
    const double t = std::tan(arg);
    const double b = (1.0 - t) / (1.0 + t);
    const double k = std::cos((1.0 - hz / h) * kPi);
    if (!std::isfinite(b) || !std::isfinite(k) || std::fabs(b) > 1.0)
        return false;
    out.k = Signed24(k * kScale);
    out.rate = static_cast<uint32_t>(kSubFilterRate);
    out.gain = gain;
    out.b = Signed24(b * kScale);
    out.s = 0;
    out.t = 0;
    return true;
}

// ---- Plain operations -------------------------------------------------------------------------

float KvtReadWriteDistance(int rid, bool read, float metres)
{
    // -1 marks failure throughout, since a valid distance is not negative; StoreSettings tests for
    // >= 0. A successful write returns the distance that was passed in.
    if (Demo() || !Known(rid) || !Online(rid))
        return -1.0f;
    if (read) {
        uint32_t word = 0;
        if (!ReadWord(rid, DELAY, EXTR_INF_DISTANCE, word))
            return -1.0f;
        return static_cast<float>(word / 10.0);
    }
    if (!std::isfinite(metres) || metres < 0.0f)
        return -1.0f;
    // The word is rounded to the nearest thousandth of a metre: 1.5 m is written as 1500. The sum
    // is done in double precision to keep the rounding exact.
    const uint32_t mm = Clamp24(std::floor(static_cast<double>(metres) * 1000.0 + 0.5));
    return WriteWord(rid, DELAY, EXTR_INF_DISTANCE, mm) ? metres : -1.0f;
}

// Opens the file's internal read to other code. It has no demo check of its own, and the value
// bytes must be taken from RECEIVE_BUFFER + 2 before the next exchange.
bool KvtReadDspValue(int rid, uint8_t typeAndFlags, uint8_t selector, std::size_t length)
{
    return ReadValue(rid, typeAndFlags, selector, length);
}
bool KvtReadDspWord(int rid, uint8_t typeAndFlags, uint8_t selector, uint32_t& word)
{
    return ReadWord(rid, typeAndFlags, selector, word);
}

bool KvtCoaxialThreeWay(const three& t)
{
    for (const char* model : {"T105KF", "T105QF", "D612X", "D612Y", "D513X", "D413X"})
        if (ModelIs(t.model, model))
            return true;
    return false;
}

int KvtReadExtraGain(int rid, int& dB)
{
    // A loudspeaker without the extra gain counts as success and leaves dB untouched, so the
    // caller has to set dB beforehand.
    if (Demo() || !SupportsExtraGain(rid))
        return 0;
    if (!ReadValue(rid, SENSITIVITY, EXTRA_GAIN, 3))
        return -1;
    // The step is in the lowest byte of the word, 6 dB each: step 2 reads as 12 dB. Steps above 3
    // count as 18 dB, the largest that SendExtraGain writes.
    const uint8_t step = RECEIVE_BUFFER[4];
    dB = step < 4 ? 6 * step : 18;
    return 0;
}

// ---- Writers ----------------------------------------------------------------------------------

bool TKVT::SendSensitivity(int rid, float dB)
{
    if (Demo() || !Known(rid))
        return false;
    const sub* s = Sub(rid);
    uint32_t word = 0;
    // A subwoofer in cancel_mode gets the negated word, which inverts its polarity at the same
    // level. For monitors s is null and the word is positive.
    if (!KvtLevelWord(dB, s != nullptr && s->cancel_mode, word))
        return false;
    return WriteWord(rid, SENSITIVITY, WHOLE_LS, word);
}

// Returns 0 both when the gain was written and when there is nothing to write, and -1 on failure.
// It reads Acknowledged before sending, so its result depends on the exchange that came before it.
int TKVT::SendExtraGain(int rid, int dB)
{
    if (Demo() || !SupportsExtraGain(rid))
        return 0;
    if (!Acknowledged)
        return -1; // the link failed just before: nothing more is sent
    // Whole steps of 6 dB, cut downwards: 12 gives 2, 17 gives 2, and negative values give 0.
    const uint32_t step = static_cast<uint32_t>(std::clamp(dB / 6, 0, 3));
    return WriteWord(rid, SENSITIVITY, EXTRA_GAIN, step) ? 0 : -1;
}

bool TKVT::SendDelay(int rid, bool zero)
{
    if (Demo())
        return false;
    sub* s = Sub(rid);
    two* m = Monitor(rid);
    if (s == nullptr && m == nullptr)
        return false;
    // The record must hold a finite delay; NaN would pass through the comparisons below and end up
    // as a zero delay instead of being refused.
    const float recordDelay = s != nullptr ? s->delay : m->delay;
    if (!std::isfinite(recordDelay))
        return false;
    int v = volume.video_delay;
    double total = 0;
    if (s != nullptr) {
        total = SubPhaseMs(*s) + recordDelay + v;
        if (s->cancel_mode && std::isfinite(s->cancel_distance))
            total += s->cancel_distance / KVT_DSP_SPEED_OF_SOUND * 1000.0;
    }
    // The video delay may not push the loudspeaker past the largest delay it takes (once known).
    if (Max_Tof > 0.0f && v + recordDelay > Max_Tof) {
        // The reduced video delay goes back into the shared volume record, so one call can change
        // what later loudspeakers get. With a limit of 100 ms and a record delay of 95.5 ms, the
        // room is cut to 4 ms. The range 0 to 127 fits the int8_t field.
        const double room = std::trunc(static_cast<double>(Max_Tof) - recordDelay);
        v = static_cast<int>(std::clamp(room, 0.0, 127.0));
        volume.video_delay = static_cast<int8_t>(v);
    }
    if (s != nullptr)
        total = std::min(total, static_cast<double>(KVT_DSP_SUB_DELAY_CAP_MS));
    else
        total = v + static_cast<double>(recordDelay);
    if (!(total > 0))
        total = 0;
    // One millisecond is 48 samples: a monitor with a delay of 2.5 ms and a video delay of 10 ms
    // gets 12.5 * 48 = 600. With zero set, 0 is sent, though the video delay may already have been
    // reduced above.
    const double samples = zero ? 0.0 : total * (SAMPLE_RATE / 1000);
    if (!WriteWord(rid, DELAY, WHOLE_LS, Clamp24(std::floor(samples + 0.5))))
        return false;
    // The phase is written along with the delay because the delay just sent contains the phase's
    // share; the two must describe the same phase. A zeroed delay leaves the stored phase alone.
    if (s != nullptr && !zero)
        return WritePhase(rid, s->phase);
    return true;
}

bool TKVT::SendTweeterDelay(int rid, int axis)
{
    if (Demo())
        return false;
    // Coaxial three-ways take no tweeter delay, so they are refused like subwoofers.
    const bool isTwo = TwoWay(rid) != nullptr;
    const bool threeNotCoaxial = ThreeWay(rid) != nullptr && !CoAxial(rid);
    if (!isTwo && !threeNotCoaxial)
        return false;
    // Half the axis value; a negative one as its one's complement. Kept to the range the read-back
    // tells apart from positive values.
    const int v = std::clamp(axis / 2, -0xF0000, 0xF0000);
    // An axis of -10 is halved to -5 and sent as 0xFFFFFA. The test is for less than -1 because -1
    // halves to 0 and has to go out as a plain 0, not as 0xFFFFFF.
    const uint32_t word = axis < -1 ? static_cast<uint32_t>(v + 0xFFFFFF) : static_cast<uint32_t>(v);
    return WriteWord(rid, DELAY, TWEETER, word);
}

// Writes the word as it is, under the same selector that WritePhase uses. StoreSettings uses it
// for a monitor's placement, while for a subwoofer SendDelay puts the phase there.
bool TKVT::WriteLocation(int rid, int word)
{
    if (Demo() || !IsNodeRid(rid) || word < 0 || static_cast<uint32_t>(word) > KVT_DSP_WORD24_MAX)
        return false;
    return WriteWord(rid, DELAY, EXTR_INF_LOCATION, static_cast<uint32_t>(word));
}

bool TKVT::WritePhase(int rid, int degrees)
{
    if (Demo() || !IsNodeRid(rid) || degrees < -0xFFFF || degrees > 0xFFFF)
        return false;
    // Sign and magnitude: bit 16 marks a negative phase and the low 16 bits hold the degrees, so
    // -90 is sent as 0x01005A. This is why magnitudes above 0xFFFF are refused; they would run
    // into the sign bit.
    const uint32_t magnitude = static_cast<uint32_t>(degrees < 0 ? -degrees : degrees);
    const uint32_t word = (degrees < 0 ? 0x010000u : 0u) | magnitude;
    return WriteWord(rid, DELAY, EXTR_INF_LOCATION, word);
}

bool TKVT::WriteDistance(int rid, float metres)
{
    if (Demo() || !IsNodeRid(rid) || !std::isfinite(metres) || metres < 0.0f)
        return false;
    // The small addition makes up for values that a float holds just below a whole centimetre:
    // 0.29 m may be held as 0.28999999, which would otherwise be cut to 28 instead of 29.
    const uint32_t cm = Clamp24(std::floor((static_cast<double>(metres) + 1e-5) * 100.0));
    return WriteWord(rid, DELAY, EXTR_INF_DISTANCE, cm);
}

bool TKVT::SendMonitorShelve(int rid, int selector, int hz, float dB, int rate)
{
    if (Demo() || Monitor(rid) == nullptr || selector < 0 || selector > 0xFF)
        return false;
    KvtShelfWords c{};
    if (!KvtShelfCoefficients(hz, dB, rate, c))
        return false;
    // ReadShelvingFilter relies on this order: coefficient, rate, gain, then the companion word.
    const uint32_t words[4] = {c.a, c.rate, c.gain, c.s};
    return WriteWords(rid, SQR_SHELVE, static_cast<uint8_t>(selector), words, 4);
}

bool TKVT::SendMonitorNotch(int rid, int selector, int hz, float dB, float q, int rate)
{
    if (Demo() || Monitor(rid) == nullptr || selector < 0 || selector > 0xFF)
        return false;
    KvtNotchWords c{};
    if (!KvtMonitorNotchCoefficients(hz, dB, q, rate, c))
        return false;
    // First without gain, then with it: the loudspeaker takes the new band silently first.
    uint32_t words[6] = {c.k, c.rate, 0, c.b, c.s, c.t};
    // If this first write fails the gain is not sent, so a band the loudspeaker did not accept is
    // never given its gain.
    if (!WriteWords(rid, SQR_NOTCH, static_cast<uint8_t>(selector), words, 6))
        return false;
    words[2] = c.gain;
    return WriteWords(rid, SQR_NOTCH, static_cast<uint8_t>(selector), words, 6);
}

bool TKVT::SendSubwooferNotch(int rid, uint8_t selector, unsigned hz, float dB, float q)
{
    if (Demo() || Sub(rid) == nullptr)
        return false;
    KvtNotchWords c{};
    if (!KvtSubwooferNotchCoefficients(hz, dB, q, c))
        return false;
    // Four words instead of the monitor's six, under the NOTCH type; the rate word is the fixed
    // subwoofer rate.
    const uint32_t words[4] = {c.k, c.rate, c.gain, c.b};
    return WriteWords(rid, NOTCH, selector, words, 4);
}

bool TKVT::SendSubwooferBand(int rid)
{
    sub* s = Sub(rid);
    if (Demo() || s == nullptr || !Online(rid))
        return false;
    // A missing crossover is filled in the record itself, so the record then agrees with what is
    // sent and with the default that SubPhaseMs assumes.
    if (s->crossover == 0)
        s->crossover = KVT_DSP_SUB_DEFAULT_CROSSOVER;
    if (s->crossover < 0 || static_cast<uint32_t>(s->crossover) > KVT_DSP_WORD24_MAX)
        return false;
    return WriteWord(rid, XOVER, SUB_BAND, static_cast<uint32_t>(s->crossover));
}

bool TKVT::SendSubwooferLFEBand(int rid)
{
    // With no LFE channel chosen nothing is sent and the result is false, so false does not
    // necessarily mean a failed exchange.
    const sub* s = Sub(rid);
    if (Demo() || s == nullptr || !Online(rid) || s->lfe_channel == 0)
        return false;
    if (s->lfe_band < 0 || static_cast<uint32_t>(s->lfe_band) > KVT_DSP_WORD24_MAX)
        return false;
    return WriteWord(rid, XOVER, LFE_BAND, static_cast<uint32_t>(s->lfe_band));
}

bool TKVT::SendSubwooferRollOff(int rid, int dB)
{
    if (Demo() || Sub(rid) == nullptr)
        return false;
    // Steps of 2 dB of attenuation: -6 gives step 3, -5 gives 2, anything past -14 gives 7, and a
    // positive value gives 0. ReadSubwooferRollOff turns step 3 back into -6.
    const uint32_t step = static_cast<uint32_t>(std::clamp(-dB / 2, 0, 7));
    return WriteWord(rid, ROLL_OFF, 0, step);
}

bool TKVT::SendSubwooferLFEParameters(int rid)
{
    sub* s = Sub(rid);
    if (Demo() || s == nullptr || s->lfe_channel > LFE_CH4B)
        return false;
    const uint8_t gainFlag = (s->lfe_gain != 0 && s->lfe_channel != 0) ? 1 : 0;
    uint8_t route = 0;
    // On a single wire the redirected signal leaves on the other half of the fourth pair, CH4A
    // when the LFE comes in on CH4B and CH4B otherwise, so that it does not overwrite the LFE
    // channel. Dual wire uses CH3A.
    if (s->lfe_redirect && s->lfe_channel != 0)
        route = DualWire() ? REDIR_CH3A : (s->lfe_channel == LFE_CH4B ? REDIR_CH4A : REDIR_CH4B);
    // The route is stored before the answer is known, so the record holds the computed route even
    // when the loudspeaker does not acknowledge it.
    s->lfe_route = route;
    return Answered(Send_Set_LFE(static_cast<uint8_t>(rid), s->lfe_redirect ? 1 : 0, gainFlag, s->lfe_channel, route));
}

bool TKVT::SendSubwooferDaisyChain(int rid)
{
    const sub* s = Sub(rid);
    if (Demo() || s == nullptr)
        return false;
    return Answered(Send_Set_Daisy_Chain(static_cast<uint8_t>(rid), s->daisy_chain ? 1 : 0));
}

bool TKVT::SendSubBassmanagement(int rid)
{
    const sub* s = Sub(rid);
    if (Demo() || s == nullptr)
        return false;
    // The input word travels as two bytes, high byte first; its low byte holds the 2-bit input
    // states that SubInputsOn sends one at a time.
    const uint8_t p[3] = {DIGI_BASS_M_INPUTS, static_cast<uint8_t>(s->input_use >> 8),
                          static_cast<uint8_t>(s->input_use)};
    return Answered(Send_Bass_Management(static_cast<uint8_t>(rid), p));
}

bool TKVT::SendMonitorInput(unsigned int rid, int selection)
{
    // An unsigned number too large for a node becomes -1, which finds no monitor, instead of being
    // converted to an unpredictable int.
    const int r = rid <= static_cast<unsigned>(LAST_NODE_RID) ? static_cast<int>(rid) : -1;
    if (Demo() || Monitor(r) == nullptr || !Online(r))
        return false;
    // The default is both channels muted on the digital input, so a selection outside 1 to 4
    // silences the monitor instead of leaving its old input playing.
    uint8_t signal = DIGITAL, state = A_MUTED_B_MUTED;
    switch (selection) {
    case 1: state = A_ON_B_MUTED; break;
    case 2: state = A_MUTED_B_ON; break;
    case 3: state = A_ON_B_ON; break;
    case 4:
        signal = ANALOG;
        state = A_ON_B_MUTED;
        break;
    default: break;
    }
    return SetInput(r, signal, DualWire() ? 1 : 0, INPUT_ALL, state);
}

int TKVT::Set_Volume_New(float gain)
{
    if (Demo())
        return KVT_SEND_DROPPED;
    uint8_t p[4] = {0, 0, 0, 0};
    // The word fills bytes 1 to 3 and byte 0 stays zero. The frame is a broadcast and no answer is
    // awaited; the result only tells whether it was sent.
    Put24(p + 1, KvtVolumeFraction(gain));
    return Send_Volume_FRACTION(BROADC_ADDR, p);
}

void TKVT::CheckBassManagements()
{
    const bool dual = DualWire();
    auto fed = [](uint32_t bit) {
        // Shifting a 32-bit value by 32 or more is undefined, so channels beyond the mask count as
        // not fed.
        if (bit >= 32)
            return false;
        // A subwoofer in a daisy chain is passed over; one other subwoofer with the channel in its
        // mask is enough.
        for (const sub& s : subi)
            if (!s.daisy_chain && (s.channel_mask & (1u << bit)) != 0)
                return true;
        return false;
    };
    for (int i = 0; i < CABLE_SLOTS; ++i) {
        // On a single wire a slot carries two channels, so slot 2 has its A channel on bit 4. On
        // dual wire the A channel's bit is the slot number itself.
        const uint32_t bitA = dual ? static_cast<uint32_t>(i) : static_cast<uint32_t>(2 * i);
        volume.bass_managed_a[i] = volume.channel_type_a[i] == 1 && fed(bitA);
        volume.bass_managed_b[i] = volume.channel_type_b[i] == 1 && fed(static_cast<uint32_t>(2 * i + 1));
    }
}

// ---- Readers ----------------------------------------------------------------------------------

int TKVT::ReadLocation(int rid)
{
    // Returns 0 on failure as well, so a 0 does not tell an unset location from an unanswered
    // read.
    uint32_t word = 0;
    if (Demo() || !Known(rid) || !Online(rid) || !ReadWord(rid, DELAY, EXTR_INF_LOCATION, word))
        return 0;
    return static_cast<int>(word);
}

bool TKVT::ReadPhase(int rid, int& degrees)
{
    if (Demo() || !Known(rid) || !Online(rid) || !ReadValue(rid, DELAY, EXTR_INF_LOCATION, 3))
        return false;
    // Takes apart the word of WritePhase: 01 00 5A has the sign bit set and the magnitude 90,
    // giving -90. On failure degrees is untouched, which lets callers tell failure from a phase of
    // 0.
    const int magnitude = (RECEIVE_BUFFER[3] << 8) | RECEIVE_BUFFER[4];
    degrees = (RECEIVE_BUFFER[2] & 1) ? -magnitude : magnitude;
    return true;
}

int TKVT::ReadTweeterDelay(int rid)
{
    const bool isTwo = TwoWay(rid) != nullptr;
    const bool threeNotCoaxial = ThreeWay(rid) != nullptr && !CoAxial(rid);
    uint32_t v = 0;
    if (Demo() || !(isTwo || threeNotCoaxial) || !Online(rid) || !ReadWord(rid, DELAY, TWEETER, v))
        return 0;
    // Words above 0xF0000 are negative: 0xFFFFFA becomes -5. The clamp in SendTweeterDelay keeps
    // both signs on their own side of this limit. The result is the halved value that was sent,
    // not the axis passed there.
    return v > 0xF0000u ? static_cast<int>(v) - 0xFFFFFF : static_cast<int>(v);
}

float TKVT::ReadTimeOfFlightDelay(int rid, bool max)
{
    uint32_t word = 0;
    if (Demo() || !Known(rid) || !ReadWord(rid, static_cast<uint8_t>(DELAY | (max ? MAX_COEFF : 0)), WHOLE_LS, word))
        return 0.0f;
    const uint8_t* b = RECEIVE_BUFFER + 2;
    // The word counts samples at 48 per millisecond, so 600 reads as 12.5 ms.
    double ms = b[0] * 65536.0 / 48.0 + b[1] * 256.0 / 48.0 + b[2] / 48.0;
    const sub* s = Sub(rid);
    // The largest delay is a property of the loudspeaker and contains none of the added parts, so
    // with max set nothing is subtracted.
    if (s != nullptr && !max) {
        // What SendDelay added to the record's delay: the phase, the video delay and, in cancel
        // mode, the cancel distance.
        ms -= SubPhaseMs(*s);
        ms -= volume.video_delay;
        if (s->cancel_mode && std::isfinite(s->cancel_distance))
            ms -= s->cancel_distance / KVT_DSP_SPEED_OF_SOUND * 1000.0;
        // A delay that was capped or zeroed when sent may be smaller than the parts subtracted
        // here; the result then stays at 0.
        if (!(ms > 0))
            ms = 0;
    }
    return static_cast<float>(ms);
}

float TKVT::ReadSensitivity(int rid)
{
    // 0 is returned when the read fails, and it is also the reading of a full-scale word, so the
    // value alone does not show a failure.
    uint32_t word = 0;
    if (Demo() || !Known(rid) || !ReadWord(rid, SENSITIVITY, WHOLE_LS, word))
        return 0.0f;
    return KvtLevelFromWord(word);
}

int TKVT::ReadSubwooferBand(int rid)
{
    uint32_t word = 0;
    // When the band cannot be read the default crossover stands in, so the caller gets a usable
    // frequency in any case.
    if (Demo() || Sub(rid) == nullptr || !ReadWord(rid, XOVER, SUB_BAND, word))
        return KVT_DSP_SUB_DEFAULT_CROSSOVER;
    return static_cast<int>(word);
}

int TKVT::ReadSubwooferLFEBand(int rid)
{
    uint32_t word = 0;
    if (Demo() || Sub(rid) == nullptr || !ReadWord(rid, XOVER, LFE_BAND, word))
        return 120;
    return static_cast<int>(word);
}

int TKVT::ReadSubwooferRollOff(int rid)
{
    if (Demo() || Sub(rid) == nullptr || !ReadValue(rid, ROLL_OFF, 0, 3))
        return 0;
    return -2 * RECEIVE_BUFFER[4];
}

bool TKVT::ReadSubwooferLFEParameters(int rid, unsigned int* out)
{
    // The array must have room for four values. It is filled only after a complete answer and
    // stays unchanged otherwise.
    if (out == nullptr || Demo() || Sub(rid) == nullptr)
        return false;
    if (!ValueAnswered(Send_LFE_Query(static_cast<uint8_t>(rid)), 2))
        return false;
    const uint8_t b2 = RECEIVE_BUFFER[2], b3 = RECEIVE_BUFFER[3];
    out[0] = b2 & 1u;
    // The flag is handed over as 16 or 0, not as 1 or 0. The second byte holds two 4-bit numbers:
    // 0x53 gives 3 in out[2] and 5 in out[3].
    out[1] = (b2 & 2u) ? 16u : 0u;
    out[2] = b3 & 0x0Fu;
    out[3] = b3 >> 4;
    return true;
}

float TKVT::ReadShelvingFilter(int rid, int selector, int& hz, float& dB, int& rate)
{
    // On failure the result is 0 and hz, dB and rate keep their values; as 0 dB is also a valid
    // gain, the return value alone does not prove a reading.
    if (Demo() || Monitor(rid) == nullptr || selector < 0 || selector > 0xFF)
        return 0.0f;
    // The reply's words A, rate and gain (bytes 2 to 10); its fourth word is not read.
    if (!ReadValue(rid, SQR_SHELVE, static_cast<uint8_t>(selector), 9)) {
        ReportBandReadFailed(rid, "shelf", selector);
        return 0.0f;
    }
    const uint8_t* b = RECEIVE_BUFFER + 2;
    const uint32_t A = Get24(b), r = Get24(b + 3), g = Get24(b + 6);
    const double a = KvtDecodeSignedFraction(A);
    // The fraction recovers the tangent from KvtShelfCoefficients, and the arc tangent gives back
    // half the corner angle. A coefficient of 0 at a rate of 48000 gives half of pi, which is
    // 12000 Hz.
    const double angle = 2.0 * std::atan(-(a + 1.0) / (a - 1.0));
    hz = Trunc(angle * 0.5 * r / kPi);
    dB = KvtFilterGainFromWord(g);
    rate = static_cast<int>(r);
    return dB;
}

bool TKVT::ReadNotchFilter(int rid, int selector, int& hz, float& dB, float& q, int& rate)
{
    if (Demo() || !Known(rid) || selector < 0 || selector > 0xFF)
        return false;
    // The reply's words K, rate, gain and B (bytes 2 to 13); the words after them are not read.
    if (!ReadValue(rid, SQR_NOTCH, static_cast<uint8_t>(selector), 12)) {
        ReportBandReadFailed(rid, "notch", selector);
        return false;
    }
    const uint8_t* w = RECEIVE_BUFFER + 2;
    const uint32_t K = Get24(w), r = Get24(w + 3), g = Get24(w + 6), B = Get24(w + 9);
    const double k = KvtDecodeSignedFraction(K);
    const double b = KvtDecodeSignedFraction(B);
    const int h = static_cast<int>(r / 2);
    // Undoes k = -cos(w): a k of 0 at a rate of 48000 gives 24000 * (1 - 0.5) = 12000 Hz. The
    // result is cut to whole hertz.
    const double f = std::trunc(r * 0.5 * (std::acos(k) / -kPi + 1.0));
    // Q is the centre angle divided by twice the angle recovered from b. A rate word of 0 or 1
    // makes h zero, but the division is done in floating point, so it gives a value that is not
    // finite, not a trap, and the next test rejects it.
    const double quality = (f * kPi / h) / (2.0 * std::atan(-(b - 1.0) / (1.0 + b)));
    if (h == 0 || !std::isfinite(f) || !std::isfinite(quality)) {
        Acknowledged = false;
        return false;
    }
    // The outputs are written only from here on, so a reading that makes no sense leaves the
    // caller's values as they were.
    hz = static_cast<int>(f);
    dB = KvtFilterGainFromWord(g);
    q = static_cast<float>(quality);
    rate = static_cast<int>(r);
    return true;
}

bool TKVT::CoAxial(int rid)
{
    const three* t = ThreeWay(rid);
    return t != nullptr && KvtCoaxialThreeWay(*t);
}

// ---- Test signals and the sine sweep -----------------------------------------------------------

bool TKVT::Send_Monitor_Test_Signal(int rid, char type, char channels)
{
    if (Demo() || !Online(rid))
        return false;
    const uint8_t p[4] = {static_cast<uint8_t>(type), ALL_TEST_INPUTS, 0, static_cast<uint8_t>(channels)};
    return TestSignal(rid, 4, p);
}

bool TKVT::Send_Subwoofer_Test_Signal(int rid, char type, char channels, int hz)
{
    if (Demo() || !IsNodeRid(rid))
        return false;
    uint8_t p[10] = {static_cast<uint8_t>(type), DIGI_TEST_INPUTS, 0, static_cast<uint8_t>(channels), 0x7F, 0xFF, 0xFF};
    // Signals other than SIN end after seven bytes; a sine has its frequency added as a 24-bit
    // word in bytes 7 to 9, and only then is hz examined.
    if (static_cast<uint8_t>(type) != SIN)
        return TestSignal(rid, 7, p);
    if (hz < 0)
        return false;
    Put24(p + 7, std::min<uint32_t>(static_cast<uint32_t>(hz), KVT_DSP_WORD24_MAX));
    return TestSignal(rid, 10, p);
}

bool TKVT::ClearInputsForSineSweep()
{
    const int rid = CURRENT_ID;
    if (Demo() || !Online(rid))
        return false;
    if (Monitor(rid) != nullptr)
        return SetInput(rid, DIGITAL, 0, INPUT_ALL, A_MUTED_B_MUTED);
    if (Sub(rid) == nullptr)
        return false;
    // Only input 1 stays open for the sweep, and the other three are closed. A monitor, by
    // contrast, has both its channels muted on all inputs.
    bool ok = SetInput(rid, DIGITAL, 0, INPUT_1, 1);
    for (uint8_t input = INPUT_2; input <= INPUT_4; ++input)
        ok = SetInput(rid, DIGITAL, 0, input, 0) && ok;
    return ok;
}

// Starts the sweep in two stages. The call with first set gives the sweep to one loudspeaker,
// preferably a monitor, with no channel switched on for it; the second call prepares the online
// subwoofers and lets CURRENT_ID play.
bool TKVT::PlaySineSweep(bool first)
{
    if (Demo())
        return false;
    static constexpr uint8_t kSilentSine[7] = {SIN, ALL_TEST_INPUTS, 0, 0, 0, 0, 0};
    if (first) {
        for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
            if (Online(rid) && Monitor(rid) != nullptr) {
                const uint8_t p[4] = {SIN_SWEEP, DIGI_TEST_INPUTS, 0, 0};
                // The first monitor found online ends the search, so subwoofers are considered
                // only when there is no monitor. The result tells only that the frame was sent.
                return Send_Test_Signals(static_cast<uint8_t>(rid), 4, p) == KVT_SEND_OK; // no answer awaited
            }
        }
        for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
            if (Online(rid) && Sub(rid) != nullptr) {
                const uint8_t p[4] = {SIN_SWEEP, DIGI_TEST_INPUTS, 0, TEST_CH1A_ON};
                bool ok = TestSignal(rid, 4, p);
                // The loudspeaker being measured gets a sine at level zero, so that it stays
                // silent while the other one runs the sweep. This happens even if the frame before
                // it failed.
                ok = Online(CURRENT_ID) && TestSignal(CURRENT_ID, 7, kSilentSine) && ok;
                return ok;
            }
        }
        return false;
    }
    bool ok = true;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!Online(rid) || Sub(rid) == nullptr)
            continue;
        // LFE routing is switched off, the daisy chain on and the crossover moved for the sweep.
        // These values go straight to the loudspeakers and the records keep their own, so
        // afterwards the two differ until the records are sent again.
        ok = Answered(Send_Set_LFE(static_cast<uint8_t>(rid), 0, 0, 0, 0)) && ok;
        ok = Answered(Send_Set_Daisy_Chain(static_cast<uint8_t>(rid), 1)) && ok;
        ok = WriteWord(rid, XOVER, SUB_BAND, KVT_DSP_SWEEP_CROSSOVER) && ok;
    }
    const int rid = CURRENT_ID;
    if (!Online(rid))
        return false;
    if (Monitor(rid) != nullptr) {
        const uint8_t p[4] = {SIN_SWEEP, ALL_TEST_INPUTS, 0, TEST_CH1A_ON | TEST_CH1B_ON};
        return TestSignal(rid, 4, p) && ok;
    }
    if (Sub(rid) != nullptr) {
        // A subwoofer is first given the silent sine and then the sweep; a failure of the first
        // does not stop the second but shows in the result.
        ok = TestSignal(rid, 7, kSilentSine) && ok;
        const uint8_t p[4] = {SIN_SWEEP, DIGI_TEST_INPUTS, 0, TEST_CH1A_ON};
        return TestSignal(rid, 4, p) && ok;
    }
    return false;
}

bool TKVT::StopSineSweep()
{
    const int rid = CURRENT_ID;
    if (Demo() || !Online(rid))
        return false;
    if (Monitor(rid) != nullptr) {
        const uint8_t p[4] = {TEST_SIGNAL_OFF, ALL_TEST_INPUTS, 0, 0};
        return TestSignal(rid, 4, p);
    }
    sub* s = Sub(rid);
    if (s == nullptr)
        return false;
    // A monitor has its test signal switched off, while a subwoofer is given a sine with no
    // channel selected.
    const uint8_t p[7] = {SIN, DIGI_TEST_INPUTS, 0, 0, 0x7F, 0xFF, 0xFF};
    const bool ok = TestSignal(rid, 7, p);
    // Only the record changes here and nothing is sent; the loudspeaker gets this crossover with
    // the next SendSubwooferBand. It is reset even when the stop was not acknowledged.
    s->crossover = KVT_DSP_SUB_DEFAULT_CROSSOVER;
    return ok;
}

// ---- The loudspeakers' memory and switches -----------------------------------------------------

bool TKVT::StoreSettings(int rid, bool levelIncluded)
{
    // The flag is up only while the save runs, and each way out of the function lowers it again; a
    // new early return has to do the same.
    MASTER_LEVEL_INCLUDED = levelIncluded ? 1 : 0;
    if (Demo()) {
        MASTER_LEVEL_INCLUDED = 0;
        return false;
    }
    int switches[4] = {0, 0, 0, 0};
    int type = 0;
    if (rid != BROADC_ADDR) {
        bool ok = true;
        bool allowed = false;
        if (Sub(rid) != nullptr) {
            // When one loudspeaker is saved, its distance comes from the edit record and not from
            // its own record, so the edit record must hold this loudspeaker's values when the call
            // is made.
            ok = KvtReadWriteDistance(rid, false, s_acu.distance) >= 0.0f;
            // Bit 2 of the first switch byte has to be set on a subwoofer, and bit 0 on a monitor.
            // If it is not, the save is still sent but the result is false.
            allowed = ReadDips(rid, switches, type) && (switches[0] & 0x04) != 0;
        } else if (Monitor(rid) != nullptr) {
            const acoustic& edit = ThreeWay(rid) != nullptr ? acu_3 : acu;
            ok = KvtReadWriteDistance(rid, false, edit.distance) >= 0.0f;
            ok = WriteLocation(rid, edit.placement) && ok;
            allowed = ReadDips(rid, switches, type) && (switches[0] & 0x01) != 0;
        } else {
            MASTER_LEVEL_INCLUDED = 0;
            return false;
        }
        Acknowledged = false;
        const bool saved = Answered(Send_Set_Net_Settings(static_cast<uint8_t>(rid), SAVE_SETTINGS));
        MASTER_LEVEL_INCLUDED = 0;
        return allowed && saved && ok;
    }

    // For a broadcast the current settings are first sent to each online loudspeaker, this time
    // from its own record, so that the common save command finds them in place.
    bool allowed = true;
    bool ok = true;
    for (int r = FIRST_NODE_RID; r <= LAST_NODE_RID; ++r) {
        if (!Online(r))
            continue;
        if (const sub* s = Sub(r)) {
            ok = SubInputsOn(r, *s) && ok;
            ok = KvtReadWriteDistance(r, false, s->distance) >= 0.0f && ok;
            if (!ReadDips(r, switches, type) || (switches[0] & 0x04) == 0)
                allowed = false;
            // The master level is added to the loudspeaker's own: -3 dB with a master of -20 dB is
            // sent, and saved, as -23 dB. After the save, -3 dB is sent again.
            if (levelIncluded)
                ok = SendSensitivity(r, s->sensitivity + CURRENT_VOLUME) && ok;
        } else if (const two* m = Monitor(r)) {
            ok = SendMonitorInput(static_cast<unsigned>(r), static_cast<int>(m->input_select)) && ok;
            ok = KvtReadWriteDistance(r, false, m->distance) >= 0.0f && ok;
            ok = WriteLocation(r, m->placement) && ok;
            // Has to follow the location write directly: SendExtraGain does nothing and reports
            // failure if that write was not acknowledged.
            if (ThreeWay(r) != nullptr)
                ok = SendExtraGain(r, m->extra_gain) == 0 && ok;
            if (!ReadDips(r, switches, type) || (switches[0] & 0x01) == 0)
                allowed = false;
            if (levelIncluded)
                ok = SendSensitivity(r, m->sensitivity + CURRENT_VOLUME) && ok;
        }
    }
    Send_Stay_Online(BROADC_ADDR);
    Send_Set_Net_Settings(BROADC_ADDR, SAVE_SETTINGS);
    // A broadcast brings no answer to wait for, so this pause gives the loudspeakers time to save
    // before the levels are changed back.
    Sleep(100);
    MASTER_LEVEL_INCLUDED = 0;
    if (levelIncluded) {
        // The loudspeakers play at their own levels again; the master level stays in memory only.
        for (int r = FIRST_NODE_RID; r <= LAST_NODE_RID; ++r) {
            if (!Online(r))
                continue;
            if (const sub* s = Sub(r))
                ok = SendSensitivity(r, s->sensitivity) && ok;
            else if (const two* m = Monitor(r))
                ok = SendSensitivity(r, m->sensitivity) && ok;
        }
    }
    return allowed && ok;
}

bool TKVT::ReadDips(int rid, int* switches, int& type)
{
    // Lowered first so that a return before any exchange does not leave an old acknowledgement
    // standing.
    Acknowledged = false;
    if (switches == nullptr || Demo() || !Online(rid))
        return false;
    const bool isSub = Sub(rid) != nullptr;
    const bool isThree = ThreeWay(rid) != nullptr;
    const bool isTwo = TwoWay(rid) != nullptr;
    if (!isSub && !isThree && !isTwo)
        return false;
    // A monitor reports four switch bytes and a subwoofer three, so the caller's array needs four
    // entries but switches[3] is not written for a subwoofer.
    if (!ValueAnswered(Send_Set_Net_Settings(static_cast<uint8_t>(rid), READ_FLAG), isSub ? 3 : 4))
        return false;
    if (!isSub) {
        for (int i = 0; i < 4; ++i)
            switches[i] = RECEIVE_BUFFER[2 + i];
        type = isTwo ? 2 : 3;
        return true;
    }
    // The second query overwrites RECEIVE_BUFFER, so the first answer is set aside. The caller's
    // array is filled only when both answers arrived, and never half-way.
    int read[3];
    for (int i = 0; i < 3; ++i)
        read[i] = RECEIVE_BUFFER[2 + i];
    if (!ValueAnswered(Send_LFE_Query(static_cast<uint8_t>(rid)), 2))
        return false;
    for (int i = 0; i < 3; ++i)
        switches[i] = read[i];
    // One switch of the subwoofer is reported only in the LFE answer; it is merged into bit 0 of
    // the second byte so that callers find everything in one array.
    if (RECEIVE_BUFFER[2] & 0x08)
        switches[1] |= 1;
    type = 1;
    return true;
}

bool TKVT::ReadSettings(int rid)
{
    if (Demo())
        return false;
    if (rid == BROADC_ADDR) {
        // A recall sent to all returns true after a fixed pause without any confirmation; for a
        // single loudspeaker the result is its acknowledgement.
        Send_Stay_Online(BROADC_ADDR);
        Send_Set_Net_Settings(BROADC_ADDR, RECALL_SETTINGS);
        Sleep(100);
        return true;
    }
    if (!Known(rid))
        return false;
    return Answered(Send_Set_Net_Settings(static_cast<uint8_t>(rid), RECALL_SETTINGS));
}

bool TKVT::TurnInputsOn()
{
    if (Demo())
        return false;
    bool ok = true;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (!Online(rid))
            continue;
        // Restores the inputs from the records, for instance after ClearInputsForSineSweep, which
        // changes the loudspeakers but not their records.
        if (const sub* s = Sub(rid))
            ok = SubInputsOn(rid, *s) && ok;
        else if (const two* m = Monitor(rid))
            ok = SendMonitorInput(static_cast<unsigned>(rid), static_cast<int>(m->input_select)) && ok;
    }
    return ok;
}

bool TKVT::Send_DSP_Boot(bool all)
{
    if (Demo())
        return false;
    Send_Stay_Online(BROADC_ADDR);
    if (all) {
        Sleep(10);
        const bool sent = Send_Load_DSP_Code(BROADC_ADDR, 1) == KVT_SEND_OK;
        // The long pause covers the restart of all loudspeakers, which do not answer a broadcast;
        // the result only says that the command went out. A single loudspeaker acknowledges, so a
        // short pause is enough there.
        Sleep(700);
        return sent;
    }
    Sleep(1);
    if (!IsNodeRid(CURRENT_ID))
        return false;
    const bool ok = Answered(Send_Load_DSP_Code(static_cast<uint8_t>(CURRENT_ID), 1));
    Sleep(10);
    return ok;
}
