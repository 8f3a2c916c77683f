#!/usr/bin/env bash
# qpdf-source.sh CACHE: unpacks the newest qpdf source that Debian's stable release offers, with
# Debian's patches, into CACHE/src (once per version) and prints its folder. Both faces build
# their qpdf from it, so the Linux and the Windows program read every PDF alike. Stable's
# source lists live in CACHE/apt-stable, apart from the machine's own apt setup. Where stable
# cannot be reached, the lists fetched before serve, and failing those the newest qpdf source of
# the machine's own release (which needs its deb-src entries); a message says which.
set -euo pipefail
cache=$1
state="$cache/apt-stable"
mkdir -p "$state/lists/partial" "$state/archives/partial" "$cache/src"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian stable main" >"$state/sources.list"
apt_options=(-o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state"
             -o Dir::Cache::archives="$state/archives")

# The newest qpdf source version listed, with apt options "$@".
newest() {
  local best= version
  while read -r version; do
    if [[ -z $best ]] || dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
  done < <(apt-cache "$@" showsrc qpdf 2>/dev/null | sed -n 's/^Version: //p')
  echo "$best"
}

# unpack VERSION [APT OPTIONS]: the source of that version into its folder, once.
unpack() {
  local version=$1 folder="$cache/src/qpdf-$1"
  shift
  if [[ ! -f $folder/.complete ]]; then
    rm -rf "$folder" "$folder.work"
    mkdir -p "$folder.work"
    (
      cd "$folder.work"
      apt-get "$@" source -qq --download-only "qpdf=$version" >/dev/null 2>&1 || exit 1
      dpkg-source --no-check -x ./*.dsc source >/dev/null
    ) || { rm -rf "$folder.work"; return 1; }
    mv "$folder.work/source" "$folder"
    rm -rf "$folder.work"
    touch "$folder/.complete"
  fi
  echo "$folder"
}

if ! apt-get "${apt_options[@]}" -qq update >/dev/null 2>&1; then
  echo "Debian stable's source lists cannot be fetched; using those fetched before, if any" >&2
fi
stable=$(newest "${apt_options[@]}")
if [[ -n $stable ]] && unpack "$stable" "${apt_options[@]}"; then exit 0; fi
own=$(newest)
[[ -n $own ]] || { echo "no qpdf source package is listed or downloads" >&2; exit 1; }
echo "qpdf ${stable:-of Debian stable} does not download; building qpdf $own of this release" >&2
unpack "$own"
