#!/usr/bin/env bash
# wine-run.sh WINEPREFIX PROGRAM.exe [ARGS...]: runs a Windows program under Wine, headless, in
# the given private Wine prefix, which is made on first use. The CMake windows build uses it as
# its emulator, with a prefix inside the build folder, so tests run through CTest as on Linux.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d WINEARCH=win64
# Without a UTF-8 locale Wine mangles every non-ASCII argument and file name.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

if [[ ! -f "$WINEPREFIX/.ready" ]]; then
  mkdir -p "$WINEPREFIX"
  (
    # Tests started side by side make the prefix once.
    flock 9
    if [[ ! -f "$WINEPREFIX/.ready" ]]; then
      wineboot --init </dev/null >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# The prefix's wine server and Wine's service processes (started with the first program that the
# server sees) outlive the program; started by the program they would keep the caller's streams,
# its standard error among them, until the server ends 30 s after its last client, and CTest would
# wait for them. Started here, from a program with no streams of ours, they hold none, and the
# tests that follow within those 30 s find them running. wineserver fails when one runs already;
# the lock keeps a test from starting its program before another test's wineboot has run.
# Neither gets the lock's descriptor, which would hold the lock for as long as they run.
(
  flock 9
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
