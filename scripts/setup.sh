#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds PRESET (default: default);
# with TARGETs after the preset, only those.
# Every preset links the static qpdf and expat that scripts/native-deps.sh (Linux) and
# scripts/mingw-deps.sh (Windows) build from the same Debian sources into a cache folder outside
# the clone; the sources come through apt lists of their own, so the machine's apt sources stay as
# they are. The windows preset also needs the MinGW-w64 compilers, Wine and the other static MinGW
# libraries that scripts/mingw-deps.sh builds.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
targets=("${@:2}")

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libjpeg62-turbo-dev
          nlohmann-json3-dev libxlsxwriter-dev libminizip-dev zlib1g-dev clang libclang-rt-14-dev clang-format
          python3-pypdf python3-openpyxl dpkg-dev)
if [[ $preset == windows ]]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
             wine wine64)
fi
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done

if ((${#missing[@]})); then
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# qpdf and expat for every preset, and for windows the other MinGW libraries, built once into the
# cache.
scripts/native-deps.sh >/dev/null
if [[ $preset == windows ]]; then
  scripts/mingw-deps.sh >/dev/null
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${targets[@]+--target "${targets[@]}"}
