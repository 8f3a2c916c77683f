#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the normal build and the sanitizer build on
# Linux, and the Windows build (cross-compiled, its tests run under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in default sanitizers windows; do
  scripts/setup.sh "$preset"
  ctest --preset "$preset" -j2
done
