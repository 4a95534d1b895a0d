"""The tight NumPy baseline of the room response's 1/3-octave smoothing: the same bands as our
SmoothResponse (app/calibration/Smoothing.h), written as a careful engineer would: one vectorised
power for the magnitudes, cumulative sums for the band sums, searchsorted for the band edges, no
Python loop. compare_smoothing.py imports it and times it against ours.
"""

import numpy as np


def smooth(freq, level, range_octaves=1.0 / 3.0, per_range=4):
    n = freq.size
    start = 1
    above = np.flatnonzero(freq[1:] > 9.0)
    if above.size == 0:
        return np.empty(0), np.empty(0)
    start = 1 + int(above[0])
    f = freq[start:]
    f_min, f_max = float(f[0]), float(f[-1])
    c = int(np.log10(f_max / f_min) * (per_range / range_octaves) / np.log10(2.0) + 1.0)
    if c < 2:
        return np.empty(0), np.empty(0)
    mag = np.power(10.0, level[start:] / 20.0)
    sums = np.concatenate(([0.0], np.cumsum(mag)))
    logs = np.log2(f_min) + np.arange(c) * ((np.log2(f_max) - np.log2(f_min)) / (c - 1))
    centres = np.exp2(logs)
    centres[-1] = f_max
    half = 2.0 ** (range_octaves / 2.0)

    def nearest(target):
        idx = np.searchsorted(f, target, side="left")
        idx = np.clip(idx, 0, f.size - 1)
        lower = np.clip(idx - 1, 0, f.size - 1)
        take_lower = (idx > 0) & (np.abs(f[lower] - target) <= np.abs(f[idx] - target))
        return np.where(take_lower, lower, idx)

    lo = nearest(centres / half)
    lo = np.maximum.accumulate(lo)
    hi = np.maximum(nearest(centres * half), lo)
    total = sums[hi] - sums[lo]
    count = hi - lo
    mean = np.where((count > 0) & (total != 0), total / np.maximum(count, 1), (mag[lo] + mag[hi]) / 2.0)
    return centres, 20.0 * np.log10(np.abs(mean))
