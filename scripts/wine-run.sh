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
# The prefix's wine server outlives the program; started by the program it would hold the
# caller's output open, and CTest would wait for it. Started here it has no streams of ours and
# stays 30 s after its last client, so the tests that follow find it running.
wineserver -p30 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
