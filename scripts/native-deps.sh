#!/usr/bin/env bash
# Builds the static qpdf and expat that the Linux presets link, from the same Debian sources as
# the Windows build's (scripts/debian-source.sh), into a cache folder outside the clone keyed by
# source versions and toolchain, and points the stable link <cache>/zugferd-import/native (read
# by CMakeLists.txt) at it. With a warm cache it only checks the key. Needs the packages
# scripts/setup.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
recipe=2  # raise when the way the libraries are built changes, so every cache is rebuilt
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zugferd-import"
mkdir -p "$cache"

# One build at a time per user: other clones on this machine share the cache.
exec 9>"$cache/.lock"
flock 9
source=$("$root/scripts/debian-source.sh" "$cache" qpdf)
expat_source=$("$root/scripts/debian-source.sh" "$cache" expat)
installed_version() { dpkg-query -W -f='${Version}' "$1"; }
key_text="recipe $recipe
$(basename "$source")
$(basename "$expat_source")
zlib $(installed_version zlib1g-dev)
libjpeg $(installed_version libjpeg62-turbo-dev)
g++ $(installed_version g++) $(g++ --version | head -1)
$(cmake --version | head -1)"
prefix="$cache/native-$(sha256sum <<<"$key_text" | cut -c1-16)"

if [[ ! -f "$prefix/.complete" ]]; then
  echo "Building qpdf and expat into $prefix (a few minutes; later runs reuse it)" >&2
  rm -rf "$prefix" "$prefix.work"
  work="$prefix.work"
  mkdir -p "$work"
  quiet() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log" >&2; exit 1; }; }
  # Library only, static, with its own crypto: the program needs nothing of qpdf at run time.
  quiet cmake -S "$source" -B "$work/build" -G "Unix Makefiles" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DUSE_IMPLICIT_CRYPTO=OFF -DREQUIRE_CRYPTO_NATIVE=ON -DBUILD_DOC=OFF -DINSTALL_MANUAL=OFF \
    -DINSTALL_EXAMPLES=OFF
  quiet cmake --build "$work/build" --target libqpdf -j"$(nproc)"
  # Its CMake package files belong to no install component.
  quiet cmake --install "$work/build" --component dev
  quiet cmake --install "$work/build" --component Unspecified
  [[ -f $prefix/lib/cmake/qpdf/qpdfConfig.cmake ]] || { echo "qpdf's package is missing" >&2; exit 1; }
  "$root/scripts/build-expat.sh" "$expat_source" "$work" "$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  rm -rf "$work"
  printf '%s\n' "$key_text" >"$prefix/versions.txt"
  touch "$prefix/.complete"
fi
ln -sfn "$(basename "$prefix")" "$cache/native"
echo "$prefix"
