#!/usr/bin/env bash
# Sets everything up and runs the whole test suite, in the normal build and under the sanitizers,
# then a short smoke of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in default sanitizers; do
  scripts/setup.sh "$preset"
  ctest --preset "$preset" -j2
done
# A short fuzzing smoke of each target.
scripts/fuzz.sh 30
