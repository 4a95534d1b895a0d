#!/usr/bin/env python3
"""The room response's 1/3-octave smoothing, ours against a tight NumPy version, in one run.

Runs our benchmark `bench_calibration` (BM_Smoothing65537: 65537 points from 0 to 24000 Hz of a
response with a few dips, smoothed to 1/3 octave with 4 points per band) with repetitions, and the
tight NumPy version of tight_smoothing.py on the same input; checks that both give the same bands
and prints min/median/max of both and our ratio (target: at most 1 ms, and twice as fast as NumPy).
Python runs with glibc's malloc thresholds raised, so that NumPy's arrays are not handed back to
the system and mapped again at every call.

    python3 bench/calibration/compare_smoothing.py [BUILD_DIR]
"""

import json
import os
import statistics
import subprocess
import sys
import timeit

MALLOC = {"MALLOC_MMAP_THRESHOLD_": "1073741824", "MALLOC_TRIM_THRESHOLD_": "1073741824",
          "MALLOC_TOP_PAD_": "268435456"}
if any(os.environ.get(k) != v for k, v in MALLOC.items()):
    env = dict(os.environ, **MALLOC)
    os.execve(sys.executable, [sys.executable] + sys.argv, env)

try:
    import numpy as np
except ImportError:
    # Debian's python3-numpy belongs to the system's interpreter.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execve("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv, dict(os.environ, **MALLOC))
    sys.exit("compare_smoothing: NumPy is needed (python3-numpy)")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tight_smoothing  # noqa: E402

POINTS = 65537
TARGET_MS = 1.0
TARGET_RATIO = 2.0


def response():
    """The benchmark's input: 0 to 24000 Hz, dips at 60 Hz and 2 kHz, a shelf above 8 kHz (float32)."""
    f = (np.arange(POINTS, dtype=np.float64) * (24000.0 / (POINTS - 1))).astype(np.float32)
    x = f.astype(np.float64) + 1.0
    level = (-12.0 * np.exp(-np.log2(x / 60.0) ** 2) - 6.0 * np.exp(-np.log2(x / 2000.0) ** 2 * 4.0)
             - 4.0 * (x > 8000.0) + 0.5 * np.sin(x / 37.0)).astype(np.float32)
    return f, level


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench = os.path.join(build, "bench", "bench_calibration")
    if not os.access(bench, os.X_OK):
        sys.exit("compare_smoothing: %s is not built" % bench)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for k in MALLOC:
        env.pop(k, None)
    out = subprocess.run([bench, "--benchmark_filter=BM_Smoothing65537$", "--benchmark_format=json",
                          "--benchmark_min_time=0.2", "--benchmark_repetitions=15"],
                         check=True, capture_output=True, text=True, env=env).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    ours = sorted(r["real_time"] * unit[r["time_unit"]] for r in runs)

    f, level = response()
    centres, bands = tight_smoothing.smooth(f.astype(np.float64), level.astype(np.float64))
    same = len(bands) == int(runs[0]["bands"])
    for key in ("band_0", "band_40", "band_last"):
        i = {"band_0": 0, "band_40": 40, "band_last": len(bands) - 1}[key]
        same &= abs(bands[i] - runs[0][key]) <= 0.01
        print("  %-9s ours %9.4f dB  numpy %9.4f dB" % (key, runs[0][key], bands[i]))
    timer = timeit.Timer(lambda: tight_smoothing.smooth(f.astype(np.float64), level.astype(np.float64)))
    loops = 50
    theirs = sorted(t / loops * 1e3 for t in timer.repeat(repeat=15, number=loops))

    print("Smoothing, %d points to %d bands:" % (POINTS, len(bands)))
    print("  ours  min %.3f  median %.3f  max %.3f ms" % (ours[0], statistics.median(ours), ours[-1]))
    print("  numpy min %.3f  median %.3f  max %.3f ms" % (theirs[0], statistics.median(theirs), theirs[-1]))
    ratio = statistics.median(theirs) / statistics.median(ours)
    print("  ratio (median) %.2fx; target at most %.1f ms: %s; at least %.0fx: %s"
          % (ratio, TARGET_MS, "met" if statistics.median(ours) <= TARGET_MS else "NOT met", TARGET_RATIO,
             "met" if ratio >= TARGET_RATIO else "NOT met"))
    if not same:
        sys.exit("compare_smoothing: the two give different bands")


if __name__ == "__main__":
    main()
