"""Rules of the bus and of the loudspeakers' filter words, written out from the protocol and the
encodings alone (no code of the engine or of the simulated network), for the scripts that print
the tests' golden tables (tests/frames/golden.py, tests/simnet/golden_frames.py,
tests/acoustic/golden.py, tests/dsp/golden.py). Those scripts find this folder by their own path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
"""
import math

SCALE = 8388607  # 0x7FFFFF, the full scale of a 24-bit word


def crc16_gsm(data):
    """CRC-16/GSM: polynomial 0x1021, initial value 0, not reflected, final XOR 0xFFFF."""
    reg = 0
    for b in data:
        reg ^= b << 8
        for _ in range(8):
            reg = ((reg << 1) ^ 0x1021) if reg & 0x8000 else (reg << 1)
            reg &= 0xFFFF
    return reg ^ 0xFFFF


def close(body):
    """The frame of a body: the CRC high byte first after the data, then the end marker 0x7E."""
    c = crc16_gsm(body)
    return list(body) + [c >> 8, c & 0xFF, 0x7E]


def stuff(frame):
    """0x7E and 0x7D escaped (as 0x7D, b ^ 0x20) from offset 2 up to, not including, the end marker."""
    if len(frame) < 4:
        return list(frame)
    out = frame[:2]
    for b in frame[2:-1]:
        out += [0x7D, b ^ 0x20] if b in (0x7D, 0x7E) else [b]
    return out + [frame[-1]]


def trunc(x):
    return int(math.trunc(x))


def notch_words(hz, q, rate):
    """The coefficient words K, S, B, T of a monitor notch at hz with quality q (24-bit, two's
    complement where negative)."""
    h = rate // 2
    w = hz * math.pi / h
    k = math.cos((1 - hz / h) * math.pi)
    t = math.tan(w / q * 0.5)
    b = (1 - t) / (1 + t)
    K = trunc(k * SCALE) & 0xFFFFFF
    S = trunc(math.sqrt(1 - k * k) * SCALE) & 0xFFFFFF
    B = trunc(b * SCALE) & 0xFFFFFF
    T = trunc(math.sqrt(1 - b * b) * SCALE)
    return K, S, B, T
