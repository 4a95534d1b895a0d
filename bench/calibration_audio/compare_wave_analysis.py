#!/usr/bin/env python3
"""The calibration's WAV analysis, ours against NumPy/SciPy, on the same recording.

Makes a 4-second recording at 48000 Hz (noise, a sync pulse, a logarithmic sweep) in the WAV
layout, runs our benchmark `bench_calibration_audio` on it (BM_AllMeasures: the sync pulse with
the sweep peak, the level and the low-passed level) and computes the same measures twice with
NumPy and SciPy: the plain version below (written as the measures read, fresh arrays at every
step) and the tight one of tight_wave_analysis.py (buffers made once, contiguous reductions). It
checks that all three agree and reports the three times and our ratio against each baseline.

    python3 bench/calibration_audio/compare_wave_analysis.py [BUILD_DIR]
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import timeit

try:
    import numpy as np
    from scipy.signal import lfilter
except ImportError:
    # Debian's python3-numpy and python3-scipy belong to the system's interpreter.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("compare_wave_analysis: NumPy and SciPy are needed (python3-numpy, python3-scipy)")

import tight_wave_analysis

RATE = 48000
FRAMES = 4 * RATE
TARGET_RATIO = 10.0

B = np.array([2.4135e-4, 4.8271e-4, 2.4135e-4], dtype=np.float32)
A = np.array([1.0, -1.9573319, 0.9583036], dtype=np.float32)


def make_recording(path):
    """Noise on both channels, a 40-frame pulse on the right at frame 5000, a 20 Hz-20 kHz sweep."""
    i = np.arange(FRAMES)
    state = np.empty(FRAMES, dtype=np.uint64)
    s = 12345
    for n in range(FRAMES):  # the same generator as the C++ benchmark's own recording
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        state[n] = s
    noise = ((state >> 16).astype(np.int64) % 401) - 200
    right = noise.astype(np.float64)
    right[5000:5040] = 26000
    start = 9000
    t = (i[start:] - start) / RATE
    T = (FRAMES - start) / RATE
    k = np.log(20000.0 / 20.0)
    right[start:] += 14000.0 * np.sin(2 * np.pi * 20.0 * T / k * (np.exp(t / T * k) - 1.0))
    lr = np.empty((FRAMES, 2), dtype="<i2")
    lr[:, 0] = (noise / 2).astype(np.int64)  # truncation toward zero, as in C
    lr[:, 1] = np.rint(right).astype(np.int64)
    data = lr.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt "
              + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16) + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header + data)


def read_recording(path):
    raw = np.fromfile(path, dtype=np.uint8)
    (riff, _, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits, data_id,
     data_size) = struct.unpack("<4sI4s4sIHHIIHH4sI", raw[:44].tobytes())
    if (riff, wave, fmt, data_id) != (b"RIFF", b"WAVE", b"fmt ", b"data") or (fmt_size, tag, channels, align, bits) != (16, 1, 2, 4, 16):
        raise ValueError("not a recording in the layout")
    if data_size > raw.size - 44:
        raise ValueError("truncated")
    frames = data_size // 4
    return rate, raw[44:44 + 4 * frames].view("<i2").reshape(frames, 2)


def sync_pulse(path, low=0.6, high=0.95, sweep_max=0.0):
    fs, lr = read_recording(path)
    lr = lr.copy()
    n = lr.shape[0]
    probe = lr[1000:12000]
    left_max = max(int(probe[:, 0].max(initial=0)), 0)
    right_max = max(int(probe[:, 1].max(initial=0)), 0)
    lr[:1000] = 0
    channel = 0 if left_max > right_max else 1
    x = lr[:, channel].astype(np.float32) / np.float32(32767.0)
    a = np.abs(x)
    end = min(int(0.45 * fs), n)
    peak_at = 0
    if end > 1000:
        j = 1000 + int(np.argmax(a[1000:end]))
        if a[j] > a[0]:
            peak_at = j
    peak = float(a[peak_at])
    if not (low < peak < high):
        return (3 if peak < low else 2), peak, None, sweep_max
    sign = 1.0 if x[peak_at] > 0 else -1.0
    above = x.astype(np.float64) * sign > 0.3 * peak
    below_before = np.flatnonzero(~above[:peak_at + 1])
    below_after = np.flatnonzero(~above[peak_at:])
    if below_before.size == 0 or below_after.size == 0:
        return 99, peak, None, sweep_max
    b = int(below_before[-1])
    e = peak_at + int(below_after[0])
    width = e - b
    if width < int(np.floor(0.0005 * fs)) or width > int(np.floor(0.004 * fs)):
        return 99, peak, width, sweep_max
    if e + 2000 < n:
        sweep_max = max(sweep_max, float(a[e + 2000:].max()))
    return 0, peak, width, sweep_max


def level(path, low_pass):
    _, lr = read_recording(path)
    n = lr.shape[0]
    sums = np.abs(lr.astype(np.int64)).sum(axis=0)
    channel = 0 if sums[0] // n > sums[1] // n else 1
    x = (lr[:, channel].astype(np.int32) * 2).astype(np.float32) / np.float32(65535.0)
    if low_pass:
        x = lfilter(B, A, x).astype(np.float32)
    peak = float(np.abs(x).max())
    rms = float(np.sqrt(np.dot(x.astype(np.float64), x.astype(np.float64)) / n))
    db = lambda v: max(20.0 * np.log10(v), -200.0) if v > 0 else -200.0
    return db(rms), db(peak)


def all_measures(path):
    return sync_pulse(path), level(path, False), level(path, True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench = os.path.join(build, "bench", "bench_calibration_audio")
    if not os.access(bench, os.X_OK):
        sys.exit("compare_wave_analysis: %s is not built" % bench)
    with tempfile.TemporaryDirectory(prefix="kvt-bench-") as folder:
        path = os.path.join(folder, "sweep.wav")
        make_recording(path)

        env = dict(os.environ, KVT_BENCH_WAV=path)
        out = subprocess.run([bench, "--benchmark_filter=BM_AllMeasures$", "--benchmark_format=json",
                              "--benchmark_min_time=0.5", "--benchmark_repetitions=5"],
                             env=env, check=True, capture_output=True, text=True).stdout
        runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
        ours_ms = min(r["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]] for r in runs)
        c = runs[0]

        def flat(measures):
            (code, peak, width, sweep), (rms, pk), (low_rms, low_pk) = measures
            return [code, peak, width, sweep, rms, pk, low_rms, low_pk]

        tight = tight_wave_analysis.WaveAnalysis(B, A)
        plain_values = flat(all_measures(path))
        tight_values = flat(tight.all_measures(path))
        names = ["code", "pulsePeak", "pulseWidth", "sweepMax", "rmsDb", "peakDb", "lowRmsDb", "lowPeakDb"]
        tolerances = [0, 1e-6, 0, 1e-6, 1e-3, 1e-3, 1e-3, 1e-3]
        agree = True
        for name, theirs, tight_value, tol in zip(names, plain_values, tight_values, tolerances):
            ours = c[name]
            same = (theirs is not None and tight_value is not None and abs(float(ours) - float(theirs)) <= tol
                    and abs(float(tight_value) - float(theirs)) <= tol)
            agree &= same
            nan = float("nan")
            print("  %-10s ours %-12.6g numpy %-12.6g tight %-12.6g %s"
                  % (name, float(ours), float(theirs if theirs is not None else nan),
                     float(tight_value if tight_value is not None else nan), "ok" if same else "DIFFERENT"))

        loops = 20
        numpy_ms = min(timeit.Timer(lambda: all_measures(path)).repeat(repeat=5, number=loops)) / loops * 1e3
        tight_ms = min(timeit.Timer(lambda: tight.all_measures(path)).repeat(repeat=5, number=loops)) / loops * 1e3

    ratio = numpy_ms / ours_ms
    print("WAV analysis of a %d-frame recording at %d Hz (sync pulse, level, low-passed level):" % (FRAMES, RATE))
    print("  ours (C++)           %8.3f ms" % ours_ms)
    print("  NumPy/SciPy plain    %8.3f ms  ratio %6.1fx (target %.0fx: %s)"
          % (numpy_ms, ratio, TARGET_RATIO, "met" if ratio >= TARGET_RATIO else "NOT met"))
    print("  NumPy/SciPy tight    %8.3f ms  ratio %6.1fx" % (tight_ms, tight_ms / ours_ms))
    if not agree:
        sys.exit("compare_wave_analysis: the analyses disagree")


if __name__ == "__main__":
    main()
