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
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if ((${#missing[@]})); then
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# Installing libexpat1-dev leaves an older libexpat1 runtime in place, and older Debian 12
# revisions of expat overflow the stack on long chains of nested entities: bring it to the
# newest revision the package lists offer.
expat_installed=$(dpkg-query -W -f='${Version}' libexpat1 2>/dev/null || true)
expat_candidate=$(apt-cache policy libexpat1 | awk '/Candidate:/ {print $2}')
if [[ -n $expat_installed && -n $expat_candidate && $expat_candidate != "(none)" ]] &&
  dpkg --compare-versions "$expat_installed" lt "$expat_candidate"; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --only-upgrade libexpat1
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${targets[@]+--target "${targets[@]}"}
