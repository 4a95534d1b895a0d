#!/usr/bin/env python3
"""Works out golden wire bytes from the protocol's own rules, independently of the engine's code.

CRC-16/GSM (poly 0x1021, init 0, no reflection, xorout 0xFFFF) bit by bit; stuffing of bytes
2 .. len-2; HID pieces of N bytes. Run it to print the byte tables used by the frame tests."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, 'common'))
from golden_rules import close, stuff  # noqa: E402  (also what builders_golden.py takes from here)

def pieces(frame, n):
    out, pos = [], 0
    while len(frame) - pos > n - 2:
        out.append([0x00, n - 2] + frame[pos:pos + n - 2]); pos += n - 2
    r = len(frame) - pos
    out.append([0x80 + r] + frame[pos:] + [0] * (n - 1 - r))
    return out

def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

def freq_word(f):
    if f > 24000:
        v = 6588397.5
    else:
        v = f32(f32(f * 8388608.0) * f32(3.2724923474893676e-05))
    import math
    return math.floor(v + 0.5)

def hexs(bs):
    return ', '.join('0x%02X' % b for b in bs)

if __name__ == '__main__':
    import sys
    for arg in sys.argv[1:]:
        body = [int(x, 16) for x in arg.split()]
        fr = close(body)
        print(arg, '->', hexs(fr), '| stuffed', hexs(stuff(fr)))
