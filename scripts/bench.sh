#!/usr/bin/env bash
# Runs every benchmark of the build tree, then the reference scripts of bench/ that compare with them.
set -eu
BUILD=${1:-build}
shopt -s nullglob
for b in "$BUILD"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
for s in bench/*/*.py; do
  echo "== $s"
  python3 "$s" "$BUILD"
done
