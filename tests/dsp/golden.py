#!/usr/bin/env python3
"""Reference bytes of the loudspeaker parameter frames, worked out from the encodings of the
parameters (levels, delays, words, filter coefficients) with no code of the engine. Prints the
table that test_dsp_params.cpp holds; run it again after changing a case and paste the output.

Each case: the data bytes of a CID_DSP_COEFF frame after the identifier ([type][selector][value]),
the frame as the bus carries it ([dest][0x10][data][CRC hi][CRC lo][0x7E], before stuffing), and
the value a read-back of those bytes decodes to.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
from golden_rules import SCALE, crc16_gsm, notch_words  # noqa: E402


def f32(x):
    """A value as the engine's float parameters hold it (dB, Q and metres are single precision)."""
    return struct.unpack("f", struct.pack("f", x))[0]


def w24(v):
    v &= 0xFFFFFF
    return [v >> 16, (v >> 8) & 0xFF, v & 0xFF]


def trunc(x):
    return int(math.trunc(x))


def level_word(db, negative=False):
    db = f32(db)
    g = trunc(10 ** (min(db, 0) / 20) * SCALE)
    return (-g) & 0xFFFFFF if negative else g


def level_db(word):
    if word & 0x800000:
        word = 0x1000000 - word
    return 20 * math.log10(max(word, 1) / SCALE)


def gain_word(db):
    db = f32(db)
    return min(trunc(10 ** (db / 20) * SCALE * 0.5), 0xFFFFFF)


def gain_db(word):
    return trunc(20 * math.log10(max(word, 1) / SCALE * 2) * 1000) / 1000


def frac(word):
    return (word & 0x7FFFFF) / SCALE - 1 if word & 0x800000 else word / SCALE


def shelf(sel, hz, db, rate):
    # The corner is kept between 1e-4 rad and 2.03444 rad (15.5 kHz at 48 kHz): outside that the
    # coefficient is that of the nearest end, so a corner above the top end plays at the top end.
    w = min(max(2 * math.pi * hz / rate, 1e-4), 2.03444)
    t = math.tan(w / 2)
    a = (t - 1) / (t + 1)
    s = trunc(math.sqrt(1 - a * a) * SCALE)
    A = trunc(a * SCALE) & 0xFFFFFF
    g = gain_word(db)
    data = [0x06, sel] + w24(A) + w24(rate) + w24(g) + w24(s)
    ad = frac(A)
    back_hz = trunc(2 * math.atan(-(ad + 1) / (ad - 1)) * 0.5 * rate / math.pi)
    return data, (back_hz, gain_db(g), rate)


def monitor_notch(sel, hz, db, q, rate):
    q = f32(q)
    K, S, B, T = notch_words(hz, q, rate)
    g = gain_word(db)
    first = [0x07, sel] + w24(K) + w24(rate) + w24(0) + w24(B) + w24(S) + w24(T)
    second = [0x07, sel] + w24(K) + w24(rate) + w24(g) + w24(B) + w24(S) + w24(T)
    kd, bd = frac(K), frac(B)
    back_hz = trunc(rate * 0.5 * (math.acos(kd) / -math.pi + 1))
    back_q = (back_hz * math.pi / (rate // 2)) / (2 * math.atan(-(bd - 1) / (1 + bd)))
    return first, second, (back_hz, gain_db(g), back_q, rate)


def sub_notch(sel, hz, db, q):
    q = f32(q)
    h = 48000 / 16
    t = math.tan(hz * math.pi / h / q * 0.5)
    B = trunc((1 - t) / (1 + t) * SCALE) & 0xFFFFFF
    K = trunc(math.cos((1 - hz / h) * math.pi) * SCALE) & 0xFFFFFF
    g = gain_word(db)
    return [0x05, sel] + w24(K) + [0x00, 0x17, 0x70] + w24(g) + w24(B)


def frame(dest, data):
    f = [dest, 0x10] + data
    c = crc16_gsm(f)
    return f + [c >> 8, c & 0xFF, 0x7E]


def hexs(bs):
    return ", ".join("0x%02X" % b for b in bs)


def sub_phase_ms(p, f):
    if p == 0:
        return 0.0
    if p < 0:
        return (-p / 360) / f * 1000
    return ((360 - p) / 360) / f * 1000


def main():
    cases = []  # (name, data)
    cases.append(("level -6 dB", [0x01, 0x00] + w24(level_word(-6))))
    cases.append(("level -6.02 dB", [0x01, 0x00] + w24(level_word(-6.02))))
    cases.append(("level +3 dB (0 dB)", [0x01, 0x00] + w24(level_word(3))))
    cases.append(("level -100 dB", [0x01, 0x00] + w24(level_word(-100))))
    cases.append(("level -6 dB cancel mode", [0x01, 0x00] + w24(level_word(-6, True))))
    cases.append(("shelf HF1 8000 Hz -3 dB", shelf(0x81, 8000, -3, 48000)[0]))
    cases.append(("shelf LF1 252 Hz -6 dB", shelf(0x01, 252, -6, 48000)[0]))
    cases.append(("shelf HF2 0 Hz 0 dB", shelf(0x82, 0, 0, 48000)[0]))
    cases.append(("shelf HF2 16000 Hz +2 dB", shelf(0x82, 16000, 2, 48000)[0]))
    cases.append(("shelf LF2 100 Hz +12 dB", shelf(0x02, 100, 12, 48000)[0]))
    n1 = monitor_notch(0x01, 160, -4, 1.3, 48000)
    cases.append(("notch 1 160 Hz -4 dB Q 1.3 first", n1[0]))
    cases.append(("notch 1 160 Hz -4 dB Q 1.3 second", n1[1]))
    n6 = monitor_notch(0x06, 5000, 3, 4.0, 48000)
    cases.append(("notch 6 5000 Hz +3 dB Q 4 first", n6[0]))
    cases.append(("notch 6 5000 Hz +3 dB Q 4 second", n6[1]))
    cases.append(("sub notch 1 50 Hz -6 dB Q 2", sub_notch(0x01, 50, -6, 2.0)))
    cases.append(("sub notch 4 120 Hz +1 dB Q 0.7", sub_notch(0x04, 120, 1, 0.7)))
    for name, data in cases:
        print("// %s\n{%s}," % (name, hexs(data)))
    print()
    for args in [(0x81, 8000, -3, 48000), (0x01, 252, -6, 48000), (0x82, 0, 0, 48000),
                 (0x82, 16000, 2, 48000), (0x02, 100, 12, 48000)]:
        print("shelf", args, "reads back", shelf(*args)[1])
    print("notch 1 reads back", n1[2])
    print("notch 6 reads back", n6[2])
    for db in (-6, -6.02, 3, -100):
        print("level", db, "word %06X reads back %.6f" % (level_word(db), level_db(level_word(db))))
    print("cancel -6 word %06X reads back %.6f" % (level_word(-6, True), level_db(level_word(-6, True))))
    # Delays: samples = floor(ms x 48 + 0.5).
    print("monitor delay 10 ms:", hexs(w24(math.floor(10 * 48 + 0.5))))
    t = sub_phase_ms(90, 85) + 5
    print("sub phase 90 at 85 Hz adds %.4f ms; delay 5 ms sends" % sub_phase_ms(90, 85), hexs(w24(math.floor(t * 48 + 0.5))),
          "reads back %.4f" % (math.floor(t * 48 + 0.5) / 48 - sub_phase_ms(90, 85)))
    t = sub_phase_ms(-45, 100) + 2.5
    print("sub phase -45 at 100 Hz, 2.5 ms sends", hexs(w24(math.floor(t * 48 + 0.5))),
          "reads back %.4f" % (math.floor(t * 48 + 0.5) / 48 - sub_phase_ms(-45, 100)))
    print("sub 400 ms capped at 341:", hexs(w24(math.floor(341 * 48 + 0.5))))
    print("frame of level -6 dB to 3:", hexs(frame(3, cases[0][1])))


if __name__ == "__main__":
    main()
