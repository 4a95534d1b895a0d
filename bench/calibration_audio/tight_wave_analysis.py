"""The tight NumPy/SciPy baseline of the calibration's WAV analysis: the same measures as the plain
version in compare_wave_analysis.py (the sync pulse with the sweep peak, the level, the low-passed
level), each reading the recording again as ours does, written as a careful engineer would.

What makes it faster than the plain version, for the same work and the same values:
- no fresh large arrays per call: the file is read into one buffer and every per-sample step
  writes into buffers made once, so the work does not pay the page faults of new memory;
- the channel sums are two contiguous-stride reductions of 32-bit absolute values, not a 64-bit
  copy of the whole recording reduced along its first axis (NumPy's slow way for two columns);
- the pulse's edges are looked for near the peak first (a pulse is at most 4 ms wide), and in the
  whole recording only when they are not there;
- the peak is the larger of the maximum and the negated minimum, with no absolute-value copy.
compare_wave_analysis.py imports it, checks it against the plain version and times both.
"""

import struct

import numpy as np
from scipy.signal import lfilter


class WaveAnalysis:
    def __init__(self, b, a):
        self.b = b
        self.a = a
        self.raw = bytearray()
        self.x = np.empty(0, dtype=np.float32)
        self.wide = np.empty(0, dtype=np.float64)
        self.work = np.empty(0, dtype=np.int32)

    def read(self, path):
        with open(path, "rb") as f:
            size = f.seek(0, 2)
            f.seek(0)
            if len(self.raw) < size:
                self.raw = bytearray(size)
            view = memoryview(self.raw)[:size]
            f.readinto(view)
        (riff, _, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits, data_id,
         data_size) = struct.unpack_from("<4sI4s4sIHHIIHH4sI", self.raw, 0)
        if (riff, wave, fmt, data_id) != (b"RIFF", b"WAVE", b"fmt ", b"data") or (fmt_size, tag, channels, align, bits) != (16, 1, 2, 4, 16):
            raise ValueError("not a recording in the layout")
        if data_size > size - 44:
            raise ValueError("truncated")
        frames = data_size // 4
        lr = np.frombuffer(self.raw, dtype="<i2", count=2 * frames, offset=44).reshape(frames, 2)
        if self.x.shape[0] < frames:
            self.x = np.empty(frames, dtype=np.float32)
            self.wide = np.empty(frames, dtype=np.float64)
            self.work = np.empty(frames, dtype=np.int32)
        return rate, lr

    def channel(self, lr, channel):
        """The channel as float32 samples in the reused buffer."""
        x = self.x[: lr.shape[0]]
        np.copyto(x, lr[:, channel], casting="unsafe")
        return x

    def sync_pulse(self, path, low=0.6, high=0.95, sweep_max=0.0):
        fs, lr = self.read(path)
        n = lr.shape[0]
        probe = lr[1000:12000]
        left_max = max(int(probe[:, 0].max(initial=0)), 0)
        right_max = max(int(probe[:, 1].max(initial=0)), 0)
        channel = 0 if left_max > right_max else 1
        x = self.channel(lr, channel)
        x[:1000] = 0
        x /= np.float32(32767.0)
        end = min(int(0.45 * fs), n)
        peak_at = 0
        if end > 1000:
            window = x[1000:end]
            hi, lo = int(np.argmax(window)), int(np.argmin(window))
            top, bottom = window[hi], -window[lo]
            # The first sample of the largest magnitude, as the argmax of |x| finds it.
            j = 1000 + (hi if top > bottom else lo if bottom > top else min(hi, lo))
            if abs(x[j]) > abs(x[0]):
                peak_at = j
        peak = float(abs(x[peak_at]))
        if not (low < peak < high):
            return (3 if peak < low else 2), peak, None, sweep_max
        sign = 1.0 if x[peak_at] > 0 else -1.0
        level = 0.3 * peak

        def below(lo, hi):
            return np.flatnonzero(~(x[lo:hi].astype(np.float64) * sign > level))

        near = 256
        before = below(max(peak_at - near, 0), peak_at + 1)
        if before.size == 0 and peak_at - near > 0:
            before = below(0, peak_at + 1)
            b_base = 0
        else:
            b_base = max(peak_at - near, 0)
        after = below(peak_at, min(peak_at + near, n))
        if after.size == 0 and peak_at + near < n:
            after = below(peak_at, n)
        if before.size == 0 or after.size == 0:
            return 99, peak, None, sweep_max
        b = b_base + int(before[-1])
        e = peak_at + int(after[0])
        width = e - b
        if width < int(np.floor(0.0005 * fs)) or width > int(np.floor(0.004 * fs)):
            return 99, peak, width, sweep_max
        if e + 2000 < n:
            rest = x[e + 2000:]
            sweep_max = max(sweep_max, float(max(rest.max(), -rest.min())))
        return 0, peak, width, sweep_max

    def level(self, path, low_pass):
        _, lr = self.read(path)
        n = lr.shape[0]
        work = self.work[:n]
        sums = []
        for c in (0, 1):
            np.copyto(work, lr[:, c], casting="unsafe")
            np.abs(work, out=work)
            sums.append(int(work.sum(dtype=np.int64)))
        channel = 0 if sums[0] // n > sums[1] // n else 1
        x = self.channel(lr, channel)
        x *= np.float32(2.0)
        x /= np.float32(65535.0)
        if low_pass:
            x = lfilter(self.b, self.a, x).astype(np.float32, copy=False)
        peak = float(max(x.max(), -x.min()))
        wide = self.wide[:n]
        np.copyto(wide, x)
        rms = float(np.sqrt(np.dot(wide, wide) / n))
        db = lambda v: max(20.0 * np.log10(v), -200.0) if v > 0 else -200.0
        return db(rms), db(peak)

    def all_measures(self, path):
        return self.sync_pulse(path), self.level(path, False), self.level(path, True)
