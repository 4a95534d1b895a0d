#!/usr/bin/env python3
"""Reference values of the acoustic tests, worked out from the loudspeaker encodings and the
alignment rules alone (no engine code). Run it to print the tables kept in the tests.

Numbers the engine keeps in single precision (record and edit-record fields, the float arguments
of the senders) are rounded to float32 here first."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, 'common'))
from golden_rules import SCALE, notch_words  # noqa: E402


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def w24(v):
    return [(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF]


def trunc(x):
    return int(math.trunc(x))


def level_word(dB):
    return trunc(10 ** (min(dB, 0.0) / 20) * SCALE)


def gain_word(dB):
    return min(trunc(10 ** (dB / 20) * SCALE * 0.5), 0xFFFFFF)


def shelf(hz, dB, rate):
    w = 2 * math.pi * hz / rate
    if w < 1e-4:
        a = 0.9999999
    elif w > 2.03444:
        a = -0.9999999
    else:
        t = math.tan(w / 2)
        a = (t - 1) / (t + 1)
    s = trunc(math.sqrt(1 - a * a) * SCALE)
    A = trunc(a * SCALE) & 0xFFFFFF
    return w24(A) + w24(rate) + w24(gain_word(dB)) + w24(s)


def notch(hz, dB, q, rate):
    K, S, B, T = notch_words(hz, q, rate)
    return w24(K) + w24(rate) + w24(gain_word(dB)) + w24(B) + w24(S) + w24(T)


def tweeter(axis):
    v = trunc(axis / 2)
    return w24(v + 0xFFFFFF if axis < -1 else v)


def delay_samples(ms):
    return w24(int(math.floor(ms * 48 + 0.5)))


def hexes(bs):
    return '{' + ', '.join('0x%02X' % b for b in bs) + '}'


def alignment(distances):
    """Delays (ms) of records at these distances: the farthest sets the reference."""
    D = max([0.0] + [d for d in distances if d == d])
    out = []
    for d in distances:
        if not (d < D) or d == 0:
            out.append(0.0)
        else:
            out.append(min((D - d) / 344 * 1000, 20.0))
    return D, out


if __name__ == '__main__':
    R = 48000
    print('-- stored settings of the two-way')
    print('level -3.0     ', hexes(w24(level_word(f32(-3.0)))))
    print('tweeter axis 4 ', hexes(tweeter(4)))
    print('HF1 5000 -2    ', hexes(shelf(5000, f32(-2.0), R)))
    print('HF2 8000 +1.5  ', hexes(shelf(8000, f32(1.5), R)))
    print('LF1 100 -3     ', hexes(shelf(100, f32(-3.0), R)))
    print('LF2 300 -1     ', hexes(shelf(300, f32(-1.0), R)))
    print('N1 200 -6 Q2   ', hexes(notch(200, f32(-6.0), f32(2.0), R)))
    print('N2 500 -3 Q4   ', hexes(notch(500, f32(-3.0), f32(4.0), R)))
    print('N3 1000 -2 Q1  ', hexes(notch(1000, f32(-2.0), f32(1.0), R)))
    print('N4 80 -4 Q3    ', hexes(notch(80, f32(-4.0), f32(3.0), R)))
    print('-- edited settings')
    print('level -6.001   ', hexes(w24(level_word(f32(f32(-6.0) - f32(0.001))))))
    print('tweeter axis -6', hexes(tweeter(-6)))
    print('HF1 6000 -4    ', hexes(shelf(6000, f32(-4.0), R)))
    print('N1 250 -5 Q3   ', hexes(notch(250, f32(-5.0), f32(3.0), R)))
    print('-- distances and delays')
    print('3.5 m  ', hexes(w24(trunc(f32(3.5) * 1000))))
    print('2.0 m  ', hexes(w24(trunc(f32(2.0) * 1000))))
    for name, ds in [('3 / 6.44', [3.0, 6.44]), ('1 / 1.344 / 4.44', [1.0, 1.344, 4.44]),
                     ('12 / 2', [12.0, 2.0]), ('6.88 apart', [1.0, 7.88]),
                     ('sub 5, two 3.28, three 1.56', [5.0, 3.28, 1.56])]:
        print(name, alignment([f32(d) for d in ds]))
    # monitor delay word: video delay + record delay
    print('delay 30 + 0 ms', hexes(delay_samples(30.0)))
    print('delay 30 + 10 ms', hexes(delay_samples(30.0 + f32(10.0))))
    print('delay 15 + 10 ms', hexes(delay_samples(15.0 + f32(10.0))))
    # the internal delay of a three-way whose answer is 15000: v / -1e6 + 0.02 - 0.00356 s
    fix = 15000 / -1e6 + 0.02 - 0.00356
    print('internal 15000 ->', fix, 's', fix * 344, 'm')
