// DSP parameter commands: every acoustic value of a loudspeaker (level, delays, distance,
// placement word, phase, shelving and notch filters, subwoofer crossover, LFE band, roll-off,
// extra gain) written with CID_DSP_COEFF and read back, the other per-node settings commands
// (inputs, LFE, daisy chain, bass management, test signals, sine sweep, storing to and recalling
// from the loudspeaker's memory, its switch settings, reloading its DSP program) and the master
// level broadcast.
//
// A CID_DSP_COEFF frame carries [type and flags][selector][value bytes]: values are big-endian
// 24-bit words, fractions scaled by 8388607 (0x7FFFFF), a signed fraction as the low 24 bits of its
// two's complement. The answer to a read carries the value from answer byte 2 on.
//
// Results. The senders return true only when the loudspeaker acknowledged the frame: no answer,
// a refused answer (NACK) or NOCANDO is a failure. The readers return their value only from an
// acknowledged answer of exactly the value's length; any other answer (a status answer, a short or
// long one, none) leaves Acknowledged false and the reader returns its default (0 unless the
// reader says otherwise) or leaves its outputs untouched. In demo mode nothing is sent: writers
// return false, readers their default.
//
// Values that have no encoding are refused before anything is sent (the sender returns false):
// non-finite numbers, filter rate words that give no finite coefficient (0, negative, above 24
// bits), a Q of 0 or less, words that do not fit their bytes. Values with a defined range are
// clamped as the encodings below say.
//
// Every operation runs on the caller's thread; callers serialise the ones that talk to the bus.
#pragma once

#include <cstddef>
#include <cstdint>

struct three;

// ---- CID_DSP_COEFF parameter types (low nibble of the type byte) --------------------------------
constexpr uint8_t SENSITIVITY = 0x01; // level of the whole loudspeaker; with EXTRA_GAIN the extra-gain step
constexpr uint8_t DELAY = 0x02; // delays; with 0x80-0x85 the extra-information words
constexpr uint8_t XOVER = 0x03; // subwoofer crossover and LFE band
constexpr uint8_t SHELVE = 0x04; // not sent by the engine
constexpr uint8_t NOTCH = 0x05; // subwoofer notch
constexpr uint8_t SQR_SHELVE = 0x06; // monitor shelf
constexpr uint8_t SQR_NOTCH = 0x07; // monitor notch
constexpr uint8_t ROLL_OFF = 0x08; // subwoofer roll-off

// Flags added to the type byte (READ_COEFF 0x80 is in KVTProtocol.h).
constexpr uint8_t MAX_COEFF = 0x40; // ask for the largest value the loudspeaker takes
constexpr uint8_t MIN_COEFF = 0x20; // not used
constexpr uint8_t STEP_SIZE = 0x20; // not used

// ---- Selectors -------------------------------------------------------------------------------
constexpr uint8_t WHOLE_LS = 0;
constexpr uint8_t WOOFER = 1;
constexpr uint8_t MID = 2;
constexpr uint8_t TWEETER = 3;
constexpr uint8_t WHOLE_SYSTEM = 8;
constexpr uint8_t EXTRA_GAIN = 0xFF;

constexpr uint8_t EXTR_INF_DISTANCE = 0x80;
constexpr uint8_t EXTR_INF_LOCATION = 0x81; // monitor placement word and subwoofer phase
constexpr uint8_t EXTR_INF_PHASE = 0x82; // never sent
constexpr uint8_t EXTR_INF_START_BTN_CFG = 0x83;
constexpr uint8_t EXTR_INF_INTERNAL_DELAY = 0x84;
constexpr uint8_t EXTR_INF_VYLO = 0x85;

constexpr uint8_t SUB_BAND = 0;
constexpr uint8_t WOOFER_BAND = 1;
constexpr uint8_t MID_BAND = 2;
constexpr uint8_t TWEETER_BAND = 3;
constexpr uint8_t LFE_BAND = 4;

// LF shelves 0x01..0x10, HF shelves 0x81..0x90, notches 0x01..0x10.
constexpr uint8_t LF_SHELVE1 = 0x01, LF_SHELVE2 = 0x02, LF_SHELVE3 = 0x03, LF_SHELVE4 = 0x04, LF_SHELVE5 = 0x05,
                  LF_SHELVE6 = 0x06, LF_SHELVE7 = 0x07, LF_SHELVE8 = 0x08, LF_SHELVE9 = 0x09, LF_SHELVE10 = 0x0A,
                  LF_SHELVE11 = 0x0B, LF_SHELVE12 = 0x0C, LF_SHELVE13 = 0x0D, LF_SHELVE14 = 0x0E, LF_SHELVE15 = 0x0F,
                  LF_SHELVE16 = 0x10;
constexpr uint8_t HF_SHELVE1 = 0x81, HF_SHELVE2 = 0x82, HF_SHELVE3 = 0x83, HF_SHELVE4 = 0x84, HF_SHELVE5 = 0x85,
                  HF_SHELVE6 = 0x86, HF_SHELVE7 = 0x87, HF_SHELVE8 = 0x88, HF_SHELVE9 = 0x89, HF_SHELVE10 = 0x8A,
                  HF_SHELVE11 = 0x8B, HF_SHELVE12 = 0x8C, HF_SHELVE13 = 0x8D, HF_SHELVE14 = 0x8E, HF_SHELVE15 = 0x8F,
                  HF_SHELVE16 = 0x90;
constexpr uint8_t NOTCH1 = 0x01, NOTCH2 = 0x02, NOTCH3 = 0x03, NOTCH4 = 0x04, NOTCH5 = 0x05, NOTCH6 = 0x06,
                  NOTCH7 = 0x07, NOTCH8 = 0x08, NOTCH9 = 0x09, NOTCH10 = 0x0A, NOTCH11 = 0x0B, NOTCH12 = 0x0C,
                  NOTCH13 = 0x0D, NOTCH14 = 0x0E, NOTCH15 = 0x0F, NOTCH16 = 0x10;

// ---- Test signals (CID_TEST_SIGNALS) -----------------------------------------------------------
constexpr uint8_t SIN = 0;
constexpr uint8_t LF_PINK = 1;
constexpr uint8_t HF_PINK = 2;
constexpr uint8_t WHITE = 3;
constexpr uint8_t PINK = 4;
constexpr uint8_t SIN_SWEEP = 5;
constexpr uint8_t TEST_SIGNAL_OFF = 6; // monitors: the signal stops

constexpr uint8_t ALL_TEST_INPUTS = 0x80;
constexpr uint8_t DIGI_TEST_INPUTS = 0x40;

constexpr uint8_t TEST_CHANNELS_OFF = 0x00;
constexpr uint8_t TEST_CH1A_ON = 0x01, TEST_CH1B_ON = 0x02, TEST_CH2A_ON = 0x04, TEST_CH2B_ON = 0x08,
                  TEST_CH3A_ON = 0x10, TEST_CH3B_ON = 0x20, TEST_CH4A_ON = 0x40, TEST_CH4B_ON = 0x80;
constexpr uint8_t TEST_CH5A_ON = 0x01, TEST_CH5B_ON = 0x02; // high byte of the channel mask

// ---- Other one-byte values ---------------------------------------------------------------------
constexpr uint8_t READ_FLAG = 4; // CID_NET_SETTINGS: read the switch settings
constexpr uint8_t DIGI_BASS_M_INPUTS = 0x40;
constexpr uint8_t ALL_BASS_M_INPUTS = 0x80;
constexpr uint8_t LFE_CH1A = 1, LFE_CH1B = 2, LFE_CH2A = 3, LFE_CH2B = 4, LFE_CH3A = 5, LFE_CH3B = 6, LFE_CH4A = 7,
                  LFE_CH4B = 8;
constexpr uint8_t REDIR_CH1A = 1, REDIR_CH1B = 2, REDIR_CH2A = 3, REDIR_CH2B = 4, REDIR_CH3A = 5, REDIR_CH3B = 6,
                  REDIR_CH4A = 7, REDIR_CH4B = 8;

// ---- Engine-wide state -------------------------------------------------------------------------
constexpr int SAMPLE_RATE = 48000;
constexpr float KVT_DSP_SPEED_OF_SOUND = 344.0f; // m/s
constexpr float KVT_DSP_SUB_DELAY_CAP_MS = 341.0f; // the largest time-of-flight delay of a subwoofer
constexpr int KVT_DSP_SUB_DEFAULT_CROSSOVER = 85; // Hz
constexpr int KVT_DSP_SWEEP_CROSSOVER = 120; // Hz, while the sine sweep plays
constexpr uint32_t KVT_DSP_FRACTION_ONE = 0x7FFFFF; // 1.0 as a 24-bit fraction
constexpr uint32_t KVT_DSP_WORD24_MAX = 0xFFFFFF;

// Set by StoreSettings for the length of its exchange: the level is stored with the settings.
extern uint8_t MASTER_LEVEL_INCLUDED;

// ---- Encodings (pure; shared with the tests and benchmarks) ------------------------------------

// The master level's 24-bit fraction: trunc(gain x 8388607) formed in single precision; a gain
// above 1 gives 0x7FFFFF and one of 0 or less (or not a number) gives 0, so it never wraps.
uint32_t KvtVolumeFraction(float gain);

// A loudspeaker level word: 10^(min(dB, 0)/20) x 8388607 truncated; negated (24-bit two's
// complement) when `negative`. False for a dB that is not finite.
bool KvtLevelWord(float dB, bool negative, uint32_t& word);
// The dB of a level word read back (a negative word by its magnitude); a word of 0 gives the dB of
// the smallest step (-138.5 dB).
float KvtLevelFromWord(uint32_t word);

// The four words of a monitor shelf [A][rate][gain][s]; false when rate or dB give no finite
// coefficient (rate 0 or less, or above 24 bits; dB not finite).
struct KvtShelfWords {
    uint32_t a, rate, gain, s;
};
bool KvtShelfCoefficients(int hz, float dB, int rate, KvtShelfWords& out);
// The six words of a monitor notch [K][rate][gain][B][S][T] (gain as for the second frame);
// false when rate, Q or dB give no finite coefficient.
struct KvtNotchWords {
    uint32_t k, rate, gain, b, s, t;
};
bool KvtMonitorNotchCoefficients(int hz, float dB, float q, int rate, KvtNotchWords& out);
// The four words of a subwoofer notch [K][00 17 70][gain][B] (filter rate 6000 Hz).
bool KvtSubwooferNotchCoefficients(unsigned hz, float dB, float q, KvtNotchWords& out);

// The filter gain word: trunc(10^(dB/20) x 0.5 x 8388607), at most 0xFFFFFF; false when not finite.
bool KvtFilterGainWord(float dB, uint32_t& word);

// Decoders of the read-back filter words.
double KvtDecodeSignedFraction(uint32_t word); // top bit set: (v & 0x7FFFFF)/8388607 - 1, else v/8388607
float KvtFilterGainFromWord(uint32_t word); // trunc(20 log10(g/8388607 x 2) x 1000)/1000

// ---- Plain operations used beside the TKVT methods -----------------------------------------------

// A node's distance: write (read false) sends trunc(metres x 1000) millimetres under
// EXTR_INF_DISTANCE and returns `metres` when acknowledged, else -1; read (true) returns the 24-bit
// answer / 10 (centimetres), -1 when the answer fails. Known, online nodes only (-1 otherwise, and
// in demo mode -1 without sending). A distance that is negative or not finite is refused (-1).
float KvtReadWriteDistance(int rid, bool read, float metres);
// One CID_DSP_COEFF read of `selector` (READ_COEFF is added to `typeAndFlags`); waits. True when
// the answer carries exactly `length` value bytes (from RECEIVE_BUFFER + 2); otherwise Acknowledged
// is left false. KvtReadDspWord reads one 24-bit word and sets `word` only on success.
bool KvtReadDspValue(int rid, uint8_t typeAndFlags, uint8_t selector, std::size_t length);
bool KvtReadDspWord(int rid, uint8_t typeAndFlags, uint8_t selector, uint32_t& word);
// A three-way whose tweeter sits in its woofer (coaxial models): its acoustic axis is fixed, no
// tweeter delay is sent to it or read from it.
bool KvtCoaxialThreeWay(const three& t);
// A three-way loudspeaker's extra gain, read back: 0 with dB set (6 x step, steps above 3 give 18),
// -1 when the answer fails; 0 without reading for other nodes and models.
int KvtReadExtraGain(int rid, int& dB);
