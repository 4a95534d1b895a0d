#!/usr/bin/env python3
"""Reference values of the master level, worked out from the level rules with no engine code.

A position p (level steps) with the dim offset DIM (0, or -40 steps when dimmed):
  p < -139 (or muted)   gain 0
  otherwise             p' = (p + 120) * 4 - 120 when p <= -121, else p
                        x = p' + DIM (single precision); gain = 10^(x * 0.5 / 20), as a float
  fraction              trunc(gain * 8388607), the product in single precision
Positions above 0 play as 0 (the fraction never exceeds 0x7FFFFF).

Texts: p <= -140 "--"; else "%.1f" of the dB (0.5 dB per step to -120, 2 dB per step below:
(p + 120) * 2 - 60); SPL text (reference 85 dB in use) "%.1f" of 85 + 25 + 0.5 p, "--" when muted.
Prints the rows of the table in test_level.cpp.
"""
import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def fraction(p, dim):
    if p < -139:
        return 0
    p = min(p, 0)
    q = (p + 120) * 4 - 120 if p <= -121 else p
    x = f32(q + dim)
    gain = f32(10 ** (x * 0.5 / 20))
    return int(f32(gain * 8388607))


def db_text(p):
    p = min(p, 0)
    if p <= -140:
        return "--"
    db = (p + 120) * 2 - 60 if p <= -121 else 0.5 * p
    return "%.1f" % db


def spl_text(p, ref=85.0):
    p = min(p, 0)
    if p <= -140:
        return "--"
    return "%.1f" % (ref + 25 + 0.5 * p)


POSITIONS = [1, 40, 0, -1, -2, -12, -13, -40, -119, -120, -121, -122, -130, -138, -139, -140, -141, -200]

for p in POSITIONS:
    print('    {%d, 0x%06X, 0x%06X, "%s", "%s"},' % (p, fraction(p, 0), fraction(p, -40), db_text(p), spl_text(p)))
