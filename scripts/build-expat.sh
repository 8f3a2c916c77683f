#!/usr/bin/env bash
# build-expat.sh SOURCE WORK PREFIX [CMAKE OPTIONS]: builds the static expat library of a Debian
# expat source folder in WORK and installs it with its CMake package into PREFIX. Both faces'
# dependency scripts use it, so Linux and Windows parse XML with the same expat, built alike.
set -euo pipefail
source=$1
work=$2
prefix=$3
shift 3
quiet() { "$@" >"$work/expat.log" 2>&1 || { cat "$work/expat.log" >&2; exit 1; }; }
mkdir -p "$work"
cp -r "$source/expat" "$work/expat-source"
# Debian's older security patches test "XML_DTD == 1", but the CMake template defines it empty.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$work/expat-source/expat_config.h.cmake"
quiet cmake -S "$work/expat-source" -B "$work/expat-build" -G "Unix Makefiles" -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF "$@"
quiet cmake --build "$work/expat-build" -j"$(nproc)"
quiet cmake --install "$work/expat-build"
compgen -G "$prefix/lib/cmake/expat-*/expat-config.cmake" >/dev/null ||
  { echo "expat's package is missing in $prefix" >&2; exit 1; }
