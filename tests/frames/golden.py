#!/usr/bin/env python3
"""Works out golden wire bytes from the protocol's own rules, independently of the engine's code.

CRC-16/GSM (poly 0x1021, init 0, no reflection, xorout 0xFFFF) bit by bit; stuffing of bytes
2 .. len-2; HID pieces of N bytes. Run it to print the byte tables used by the frame tests."""
import struct

def crc(data):
    c = 0
    for b in data:
        c ^= b << 8
        for _ in range(8):
            c = ((c << 1) ^ 0x1021) & 0xFFFF if c & 0x8000 else (c << 1) & 0xFFFF
    return c ^ 0xFFFF

def close(body):
    c = crc(body)
    return list(body) + [c >> 8, c & 0xFF, 0x7E]

def stuff(frame):
    if len(frame) < 4:
        return list(frame)
    out = frame[:2]
    for b in frame[2:-1]:
        out += [0x7D, b ^ 0x20] if b in (0x7D, 0x7E) else [b]
    return out + [frame[-1]]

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
