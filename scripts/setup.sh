#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds PRESET (default: default);
# with TARGETs after the preset, only those.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
targets=("${@:2}")

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libqpdf-dev libexpat1-dev
          nlohmann-json3-dev libxlsxwriter-dev zlib1g-dev clang libclang-rt-14-dev
          python3-pypdf)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${targets[@]+--target "${targets[@]}"}
