#!/usr/bin/env bash
# debian-source.sh CACHE PACKAGE: unpacks the newest source of PACKAGE that Debian's stable
# release offers, with Debian's patches, into CACHE/src (once per version) and prints its folder.
# Both faces build their libraries from these sources, so the Linux and the Windows program read
# every PDF and XML alike. The source lists live in CACHE/apt-*, apart from the machine's own apt
# setup, which stays as it was; where they cannot be fetched, the lists fetched before serve.
# Where stable's newest does not download (an archive mirror that lacks it), the next older one
# listed is tried, then stable's earlier revisions that Debian testing still lists, then the
# sources of the machine's own release; a message names the version built and those that did not
# download.
set -euo pipefail
cache=$1
package=$2
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mkdir -p "$cache/src"

# lists NAME SOURCES-LINES...: private apt lists in CACHE/apt-NAME; prints their apt options.
# The sources file is rewritten only when its lines change, which makes update fetch afresh.
lists() {
  local state="$cache/apt-$1" line text=
  shift
  mkdir -p "$state/lists/partial" "$state/archives/partial"
  for line in "$@"; do text+="deb-src [signed-by=$keyring] $line"$'\n'; done
  if [[ ! -f $state/sources.list || $(<"$state/sources.list")$'\n' != "$text" ]]; then
    printf '%s' "$text" >"$state/sources.list"
  fi
  printf '%s\n' -o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state" \
    -o Dir::Cache::archives="$state/archives"
}

# The package's listed source versions, newest first, with apt options "$@".
listed() {
  local sorted=() version i
  while read -r version; do
    for ((i = ${#sorted[@]}; i > 0; i--)); do
      dpkg --compare-versions "${sorted[i - 1]}" ge "$version" && break
      sorted[i]=${sorted[i - 1]}
    done
    sorted[i]=$version
  done < <(apt-cache "$@" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  ((${#sorted[@]} == 0)) || printf '%s\n' "${sorted[@]}"
}

# unpack VERSION [APT OPTIONS]: the source of that version into its folder, once. The folder
# name leaves out the version's epoch: make cannot take a colon in a path.
unpack() {
  local version=$1 folder="$cache/src/$package-${1#*:}"
  shift
  if [[ ! -f $folder/.complete ]]; then
    rm -rf "$folder" "$folder.work"
    mkdir -p "$folder.work"
    (
      cd "$folder.work"
      apt-get "$@" source -qq --download-only "$package=$version" >/dev/null 2>&1 || exit 1
      dpkg-source --no-check -x ./*.dsc source >/dev/null
    ) || { rm -rf "$folder.work"; return 1; }
    mv "$folder.work/source" "$folder"
    rm -rf "$folder.work"
    touch "$folder/.complete"
  fi
  echo "$folder"
}

# update NAME APT-OPTIONS...: fetches the lists once per hour, so that one set-up run fetches
# them once for all its packages, and at once when their sources changed.
update() {
  local name=$1 stamp="$cache/apt-$1/fetched"
  shift
  if [[ -z $(find "$stamp" -mmin -60 2>/dev/null) || $cache/apt-$name/sources.list -nt $stamp ]]; then
    apt-get "$@" -qq update >/dev/null 2>&1 || return 1
    touch "$stamp"
  fi
}

# Debian's next release lists, beside its newest sources, older ones that the archive still keeps
# (Extra-Source-Only), among them stable's earlier security revisions: of those, only versions no
# newer than stable's own are taken, so that a missing file never brings in the next release.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
releases=(stable testing "$codename")
# One line per suite: apt reads every word after a line's suite as a component.
declare -A lines=(
  [stable]="http://deb.debian.org/debian stable main
http://deb.debian.org/debian stable-updates main
http://deb.debian.org/debian-security stable-security main"
  [testing]="http://deb.debian.org/debian testing main"
  [$codename]="http://deb.debian.org/debian $codename main
http://deb.debian.org/debian $codename-updates main
http://deb.debian.org/debian-security $codename-security main")
skipped=()
stable_newest=
for release in "${releases[@]}"; do
  mapfile -t sources <<<"${lines[$release]}"
  mapfile -t options < <(lists "$release" "${sources[@]}")
  if ! update "$release" "${options[@]}"; then
    echo "Debian $release's source lists cannot be fetched; using those fetched before, if any" >&2
  fi
  while read -r version; do
    [[ -n $version ]] || continue
    if [[ $release == stable && -z $stable_newest ]]; then stable_newest=$version; fi
    if [[ $release == testing ]] &&
      { [[ -z $stable_newest ]] || dpkg --compare-versions "$version" gt "$stable_newest"; }; then
      continue
    fi
    if unpack "$version" "${options[@]}"; then
      if ((${#skipped[@]})); then
        echo "building $package $version, listed by Debian $release: ${skipped[*]} did not download" >&2
      fi
      exit 0
    fi
    skipped+=("$version ($release)")
  done < <(listed "${options[@]}")
done
echo "no $package source package is listed or downloads${skipped[*]+: ${skipped[*]}}" >&2
exit 1
