"""The tight NumPy/SciPy baseline of the response curves: the same display models as the plain
version in compare_curves.py, written as a careful engineer would.

What makes it faster than the plain version, for the same work and the same values:
- the grid's constants are made once: each section's coefficients, the impulse, the indices of
  the samples the notches touch;
- each cascade is one SciPy call: the four shelves as one transfer function over the 1025 samples
  they touch, the notches (and the subwoofer's roll-off passes) as second-order sections in one
  sosfilt, so the samples are gathered and scattered once, not once per section;
- the magnitudes are taken of the half spectrum only.
compare_curves.py imports it, checks it against the plain version and times both.
"""

import math

import numpy as np
import scipy.fft
from scipy.signal import lfilter, sos2tf, sosfilt


def shelf_section(f, gain, hf):
    t = math.tan(2 * math.pi * f / 48000 * 0.5)
    a = (t - 1) / (t + 1)
    g = 10 ** (gain / 20)
    b, c = (1.0, g) if hf else (g, 1.0)
    return [(b * (1 + a) + c * (1 - a)) / 2, (b * (1 + a) - c * (1 - a)) / 2, 0.0, 1.0, a, 0.0]


def notch_section(B, gain, q):
    u = 1.57 if B / q >= 3.14 else B / q * 0.5
    t = math.tan(u)
    a, b, c = (1 - t) / (1 + t), -math.cos(B * 0.5), 10 ** (gain / 20)
    n_ap = np.array([a, b * (1 + a), 1.0])
    d_ap = np.array([1.0, b * (1 + a), a])
    return list(((d_ap + n_ap) + c * (d_ap - n_ap)) / 2) + list(d_ap)


def sub_notch_b(f):
    return 2 * math.pi * math.trunc(10 * f / 2) / (48000 * 0.5 / 12)


class Curves:
    def __init__(self, hf, lf, notches, n, sub_notches, sub_roll_off, sub_n):
        shelves = np.array([shelf_section(f, g, True) for f, g in hf] + [shelf_section(f, g, False) for f, g in lf])
        self.shelf_b, self.shelf_a = sos2tf(shelves)
        self.notches = np.array([notch_section(2 * math.pi * f / 24000, g, q) for f, g, q in notches])
        self.n = n
        self.indices = self.notch_indices(n)
        self.impulse = np.zeros(1025)
        self.impulse[0] = 1.0
        K, I, H, J = 0.90737595, -1.8147519, 1.806154, -0.82334959
        passes = int(sub_roll_off / -2)
        sub = [notch_section(sub_notch_b(f), g, q) for f, g, q in sub_notches]
        self.sub_notches = np.array(sub)
        self.sub_roll_off = np.array([[K, I, K, 1.0, -H, -J]] * passes)
        self.sub_n = sub_n
        self.sub_indices = self.notch_indices(sub_n)

    @staticmethod
    def notch_indices(n):
        # Every sample up to 8193, then every eleventh from 8203.
        first = np.arange(min(n, 8193))
        return np.concatenate([first, np.arange(8203, n, 11)]) if n > 8203 else first

    @staticmethod
    def magnitudes(x, count):
        return np.abs(scipy.fft.rfft(x)[:count])

    def monitor(self):
        x = np.zeros(self.n)
        x[:1025] = lfilter(self.shelf_b, self.shelf_a, self.impulse)
        x[self.indices] = sosfilt(self.notches, x[self.indices])
        return self.magnitudes(x, self.n // 2)

    def subwoofer(self):
        x = np.zeros(self.sub_n)
        x[0] = 1.0
        x[self.sub_indices] = sosfilt(self.sub_notches, x[self.sub_indices])
        x[: self.sub_n - 1] = sosfilt(self.sub_roll_off, x[: self.sub_n - 1])
        return self.magnitudes(x, self.sub_n // 2 - 1)
