#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds PRESET (default: default);
# with TARGETs after the preset, only those.
# Every preset links the static qpdf that scripts/native-deps.sh (Linux) and scripts/mingw-deps.sh
# (Windows) build from one Debian source into a cache folder outside the clone. The windows
# preset also needs the MinGW-w64 compilers, Wine, deb-src entries and the other static MinGW
# libraries that scripts/mingw-deps.sh builds.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
targets=("${@:2}")

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libexpat1-dev libjpeg62-turbo-dev
          nlohmann-json3-dev libxlsxwriter-dev zlib1g-dev clang libclang-rt-14-dev clang-format
          python3-pypdf dpkg-dev)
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

# Libraries are built from Debian's source packages (qpdf from Debian stable's, through lists of
# its own; the MinGW ones from this release's): when the machine lists no deb-src entries, add
# ones mirroring its own Debian sources (this release's suites only).
update=0
if ! grep -Eqrs '^(Types:.*\bdeb-src\b|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/
then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  suite_re="^$codename(-[a-z]+)?\$"
  list_dir=/etc/apt/sources.list.d
  new_sources=$(
    for file in "$list_dir"/*.sources; do
      [[ -f $file ]] || continue
      awk -v suite_re="$suite_re" 'BEGIN { RS = ""; FS = "\n" }
        {
          deb = 0; keep = ""; out = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^Types:/ && $i ~ /[ \t]deb([ \t]|$)/) deb = 1
            if ($i ~ /^Suites:/) {
              n = split(substr($i, 8), suites, /[ \t]+/)
              for (j = 1; j <= n; j++) if (suites[j] ~ suite_re) keep = keep " " suites[j]
            }
          }
          if (!deb || keep == "") next
          for (i = 1; i <= NF; i++) {
            line = $i
            if (line ~ /^Types:/) line = "Types: deb-src"
            else if (line ~ /^Suites:/) line = "Suites:" keep
            else if (line ~ /^Enabled:/) continue
            out = out line "\n"
          }
          print out
        }' "$file"
    done
  )
  new_list=$(
    for file in /etc/apt/sources.list "$list_dir"/*.list; do
      [[ -f $file ]] || continue
      awk -v suite_re="$suite_re" '$1 == "deb" {
          line = $0; sub(/^deb[ \t]+/, "", line)
          rest = line; sub(/^\[[^]]*\][ \t]*/, "", rest)
          split(rest, word, /[ \t]+/)
          if (word[2] ~ suite_re) print "deb-src " line
        }' "$file"
    done
  )
  if [[ -n $new_sources ]]; then
    printf '%s\n' "$new_sources" | "${sudo[@]}" tee "$list_dir/zugferd-import-src.sources" >/dev/null
  fi
  if [[ -n $new_list ]]; then
    printf '%s\n' "$new_list" | "${sudo[@]}" tee "$list_dir/zugferd-import-src.list" >/dev/null
  fi
  [[ -z $new_sources && -z $new_list ]] || { echo "Added deb-src entries in $list_dir" >&2; update=1; }
fi

# Entries added by hand but never fetched list no source packages yet.
if ((!update)) && [[ -z $(apt-cache showsrc qpdf 2>/dev/null) ]]; then
  update=1
fi
if ((${#missing[@]} || update)); then
  "${sudo[@]}" apt-get update -qq
fi
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# qpdf for every preset, and for windows the other MinGW libraries, built once into the cache.
scripts/native-deps.sh >/dev/null
if [[ $preset == windows ]]; then
  scripts/mingw-deps.sh >/dev/null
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
