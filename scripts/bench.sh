#!/usr/bin/env bash
# Runs every benchmark of the build tree, then the comparison scripts of bench/ (compare_*.py), each
# of which reports ours against a plain and a tight NumPy/SciPy baseline (tight_*.py beside it).
set -eu
BUILD=${1:-build}
shopt -s nullglob
for b in "$BUILD"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
for s in bench/*/compare_*.py; do
  echo "== $s"
  python3 "$s" "$BUILD"
done
