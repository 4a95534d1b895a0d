#!/usr/bin/env python3
"""The response curves of the acoustic views, ours against NumPy/SciPy, on the same filters and grid.

Runs our benchmark `bench_curves` (BM_MonitorCurve: a three-way with both HF and both LF shelves
and six notches at 32768 points; BM_SubwooferCurve: four notches and seven roll-off passes at
8192 points) and evaluates the same display models twice in NumPy/SciPy: the plain version below
(one lfilter per section, written as the models read) and the tight one of tight_curves.py (the
constants made once, each cascade one SciPy call). It checks that all three give the same dB at
the bins the benchmark reports (and the two NumPy versions at every bin above -200 dB), and prints
the three times and our ratio against each baseline.

Each section of the models is a first- or second-order recursion, written here as its transfer
function: the shelf is (b(1 + A) + c(1 - A)) / 2 with the first-order all-pass A = (a + z^-1) /
(1 + a z^-1), the notch (1 + A) / 2 + c (1 - A) / 2 with the second-order all-pass of lattice
coefficients (b, a), the roll-off pass (K + I z^-1 + K z^-2) / (1 - H z^-1 - J z^-2). The samples a
section leaves alone (after 1025 for the shelves; for the notches every sample after 8193 but each
eleventh) are left alone here too.

    python3 bench/curves/compare_curves.py [BUILD_DIR]
"""

import json
import math
import os
import subprocess
import sys
import timeit

try:
    import numpy as np
    from scipy.signal import lfilter
except ImportError:
    # Debian's python3-numpy and python3-scipy belong to the system's interpreter.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("compare_curves: NumPy and SciPy are needed (python3-numpy, python3-scipy)")

import tight_curves

TARGET_RATIO = 10.0
MONITOR_N = 32768
SUB_N = 8192

# The filter sets of bench_curves.cpp.
HF = [(4000, -3.0), (12000, 2.0)]
LF = [(60, -6.0), (300, -2.0)]
NOTCHES = [(45, -8.0, 6.0), (180, -5.0, 3.0), (700, -4.0, 8.0), (2500, -6.0, 2.0), (900, -3.0, 13.0), (5000, -9.0, 1.5)]
SUB_NOTCHES = [(28, -6.0, 3.0), (45, -9.0, 10.0), (72, -4.0, 6.0), (110, -12.0, 2.0)]
SUB_ROLL_OFF = -14
MONITOR_BINS = [7, 31, 123, 478, 1707, 3413, 8191, 16383]
SUB_BINS = [51, 287, 461, 737, 1126, 2048, 4094]


def shelf(x, f, gain, hf):
    t = math.tan(2 * math.pi * f / 48000 * 0.5)
    a = (t - 1) / (t + 1)
    g = 10 ** (gain / 20)
    b, c = (1.0, g) if hf else (g, 1.0)
    num = [(b * (1 + a) + c * (1 - a)) / 2, (b * (1 + a) - c * (1 - a)) / 2]
    head = x[:1025]
    x[:1025] = lfilter(num, [1.0, a], head)


def notch_indices(n):
    first = np.arange(min(n, 8193))
    return np.concatenate([first, np.arange(8203, n, 11)]) if n > 8203 else first


def notch(x, idx, B, gain, q):
    u = 1.57 if B / q >= 3.14 else B / q * 0.5
    t = math.tan(u)
    a, b, c = (1 - t) / (1 + t), -math.cos(B * 0.5), 10 ** (gain / 20)
    n_ap = np.array([a, b * (1 + a), 1.0])  # the all-pass's numerator
    d_ap = np.array([1.0, b * (1 + a), a])  # and denominator
    num = ((d_ap + n_ap) + c * (d_ap - n_ap)) / 2
    x[idx] = lfilter(num, d_ap, x[idx])


def monitor_curve():
    x = np.zeros(MONITOR_N)
    x[0] = 1.0
    for f, g in HF:
        shelf(x, f, g, True)
    for f, g in LF:
        shelf(x, f, g, False)
    idx = notch_indices(MONITOR_N)
    for f, g, q in NOTCHES:
        notch(x, idx, 2 * math.pi * f / 24000, g, q)
    return np.abs(np.fft.rfft(x))[: MONITOR_N // 2]


def sub_curve():
    x = np.zeros(SUB_N)
    x[0] = 1.0
    idx = notch_indices(SUB_N)
    for f, g, q in SUB_NOTCHES:
        notch(x, idx, 2 * math.pi * math.trunc(10 * f / 2) / (48000 * 0.5 / 12), g, q)
    K, I, H, J = 0.90737595, -1.8147519, 1.806154, -0.82334959
    for _ in range(int(SUB_ROLL_OFF / -2)):
        x[: SUB_N - 1] = lfilter([K, I, K], [1.0, -H, -J], x[: SUB_N - 1])
    return np.abs(np.fft.rfft(x))[: SUB_N // 2 - 1]


def best_ms(fn):
    timer = timeit.Timer(fn)
    loops = 20
    return min(timer.repeat(repeat=5, number=loops)) / loops * 1e3


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench = os.path.join(build, "bench", "bench_curves")
    if not os.access(bench, os.X_OK):
        sys.exit("compare_curves: %s is not built" % bench)
    out = subprocess.run([bench, "--benchmark_filter=BM_(Monitor|Subwoofer)Curve$", "--benchmark_format=json",
                          "--benchmark_min_time=0.3", "--benchmark_repetitions=5"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

    tight = tight_curves.Curves(HF, LF, NOTCHES, MONITOR_N, SUB_NOTCHES, SUB_ROLL_OFF, SUB_N)
    agree = True
    rows = []
    for name, fn, tight_fn, bins in (("BM_MonitorCurve", monitor_curve, tight.monitor, MONITOR_BINS),
                                     ("BM_SubwooferCurve", sub_curve, tight.subwoofer, SUB_BINS)):
        mine = [r for r in runs if r["name"] == name]
        ours_ms = min(r["real_time"] * unit[r["time_unit"]] for r in mine)
        curve = 20 * np.log10(fn())
        tight_curve = 20 * np.log10(tight_fn())
        shown = curve > -200.0
        same_numpy = curve.shape == tight_curve.shape and np.all(np.abs(curve - tight_curve)[shown] <= 0.01)
        agree &= bool(same_numpy)
        for k in bins:
            theirs = curve[k]
            ours = mine[0]["dB_%d" % k]
            same = abs(ours - theirs) <= 0.01 and abs(tight_curve[k] - theirs) <= 0.01
            agree &= same
            print("  %-18s bin %5d  ours %9.4f dB  numpy %9.4f dB  tight %9.4f dB  %s"
                  % (name, k, ours, theirs, tight_curve[k], "ok" if same else "DIFFERENT"))
        if not same_numpy:
            print("  %-18s the plain and tight NumPy curves DIFFER above -200 dB" % name)
        rows.append((name, ours_ms, best_ms(fn), best_ms(tight_fn)))

    print("Response curves (three-way, 32768 points; subwoofer, 8192 points):")
    for name, ours_ms, numpy_ms, tight_ms in rows:
        ratio = numpy_ms / ours_ms
        print("  %-18s ours %8.3f ms  NumPy/SciPy plain %8.3f ms  ratio %6.1fx (target %.0fx: %s)"
              % (name, ours_ms, numpy_ms, ratio, TARGET_RATIO, "met" if ratio >= TARGET_RATIO else "NOT met"))
        print("  %-18s                    NumPy/SciPy tight %8.3f ms  ratio %6.1fx"
              % ("", tight_ms, tight_ms / ours_ms))
    if not agree:
        sys.exit("compare_curves: the evaluations disagree")


if __name__ == "__main__":
    main()
