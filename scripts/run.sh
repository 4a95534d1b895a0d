#!/usr/bin/env bash
# Starts KVT from the build tree.
set -eu
BUILD=${1:-build}
if [ -x "$BUILD/bin/KVT" ]; then
  exec "$BUILD/bin/KVT"
fi
echo "KVT: the engine and its tools are built in $BUILD/, but the application window is not part of this build yet, so there is nothing to start." >&2
exit 1
