#!/usr/bin/env bash
# Builds the static MinGW-w64 libraries the Windows program links (expat, libjpeg-turbo, qpdf,
# GoogleTest; nlohmann-json is copied, being headers only) from Debian's source packages into a
# cache folder outside the clone, keyed by source versions and toolchain, and points the stable
# link <cache>/zugferd-import/mingw (read by cmake/mingw-w64.cmake) at it. With a warm cache it
# only checks the key. Needs the packages scripts/setup.sh windows installs; the sources come
# through scripts/debian-source.sh, qpdf and expat the same as the Linux build's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
recipe=4  # raise when the way the libraries are built changes, so every cache is rebuilt
triplet=x86_64-w64-mingw32
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zugferd-import"
mkdir -p "$cache"

installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# One build at a time per user: other clones on this machine share the cache.
exec 9>"$cache/.lock"
flock 9
# qpdf and expat come from the same sources as the Linux build's.
qpdf_source=$("$root/scripts/debian-source.sh" "$cache" qpdf)
expat_source=$("$root/scripts/debian-source.sh" "$cache" expat)
jpeg_source=$("$root/scripts/debian-source.sh" "$cache" libjpeg-turbo)
# ... and must be the very versions the Linux build was made of, so both faces read every PDF and
# XML alike: the lists may have changed since scripts/native-deps.sh ran, or a download failed.
native_versions="$cache/native/versions.txt"
if [[ ! -f $native_versions ]]; then
  echo "mingw-deps.sh: the Linux build's qpdf and expat are not built ($native_versions is" \
    "missing); run scripts/setup.sh windows, which builds them first" >&2
  exit 1
fi
for source in "$qpdf_source" "$expat_source"; do
  name=$(basename "$source")
  if ! grep -qxF "$name" "$native_versions"; then
    package=${name%%-[0-9]*}
    linux=$(grep -m1 "^$package-[0-9]" "$native_versions" || echo "none")
    echo "mingw-deps.sh: the Windows build would use $name, the Linux build uses $linux" \
      "($native_versions): both must read with the same $package. Run scripts/setup.sh windows" \
      "again, which first builds the Linux libraries from the current sources." >&2
    exit 1
  fi
done
key_text="recipe $recipe
$(basename "$qpdf_source")
$(basename "$expat_source")
$(basename "$jpeg_source")
googletest $(installed_version libgtest-dev)
nlohmann-json $(installed_version nlohmann-json3-dev)
zlib $(installed_version libz-mingw-w64-dev)
g++ $(installed_version g++-mingw-w64-x86-64-posix) $($triplet-g++-posix --version | head -1)
gcc $(installed_version gcc-mingw-w64-x86-64-posix)
$(cmake --version | head -1)"
prefix="$cache/mingw-$(sha256sum <<<"$key_text" | cut -c1-16)"

if [[ ! -f "$prefix/.complete" ]]; then
  echo "Building the MinGW libraries into $prefix (minutes; later runs reuse them)" >&2
  rm -rf "$prefix" "$prefix.work"
  work="$prefix.work"
  mkdir -p "$work" "$prefix"
  cd "$work"

  common=(-G "Unix Makefiles" -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
          -DZUGFERD_MINGW_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib)
  jobs=$(nproc)
  quiet() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log" >&2; exit 1; }; }

  # libjpeg for qpdf's DCT filter; plain C, no nasm.
  jpeg_version=$(basename "$jpeg_source")
  jpeg_version=${jpeg_version#libjpeg-turbo-}
  jpeg_version=${jpeg_version#*:}
  quiet cmake -S "$jpeg_source" -B build-jpeg "${common[@]}" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  quiet cmake --build build-jpeg --target jpeg-static -j"$jobs"
  install -d "$prefix/include" "$prefix/lib/pkgconfig"
  install -m644 build-jpeg/libjpeg.a "$prefix/lib/"
  install -m644 build-jpeg/jconfig.h "$jpeg_source"/{jpeglib.h,jmorecfg.h,jerror.h} \
    "$prefix/include/"
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' \
    'Name: libjpeg' 'Description: JPEG library' "Version: $jpeg_version" \
    'Libs: -L${libdir} -ljpeg' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/libjpeg.pc"

  "$root/scripts/build-expat.sh" "$expat_source" "$work" "$prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DZUGFERD_MINGW_PREFIX="$prefix"

  # qpdf, library only, with its own crypto. Its configure checks link "Advapi32", which a
  # case-sensitive file system does not find, so every check would fail silently.
  cp -r "$qpdf_source" qpdf
  sed -i 's/\bAdvapi32\b/advapi32/' qpdf/CMakeLists.txt
  quiet cmake -S qpdf -B build-qpdf "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_STATIC_LIBS=ON -DUSE_IMPLICIT_CRYPTO=OFF -DREQUIRE_CRYPTO_NATIVE=ON \
    -DBUILD_DOC=OFF -DINSTALL_MANUAL=OFF -DINSTALL_EXAMPLES=OFF
  quiet cmake --build build-qpdf --target libqpdf -j"$jobs"
  # Its CMake package files belong to no install component.
  quiet cmake --install build-qpdf --component dev
  quiet cmake --install build-qpdf --component Unspecified

  # GoogleTest for the Windows test programs, from the source libgtest-dev ships.
  quiet cmake -S /usr/src/googletest -B build-gtest "${common[@]}" -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
  quiet cmake --build build-gtest -j"$jobs"
  quiet cmake --install build-gtest

  # nlohmann-json is headers only: the machine's copy serves the cross build as it is.
  cp -r /usr/include/nlohmann "$prefix/include/"
  install -d "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

  for package in lib/cmake/qpdf/qpdfConfig.cmake lib/cmake/expat-*/expat-config.cmake \
                 lib/cmake/GTest/GTestConfig.cmake share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake; do
    compgen -G "$prefix/$package" >/dev/null || { echo "$prefix/$package is missing" >&2; exit 1; }
  done
  cd "$cache"
  rm -rf "$work"
  printf '%s\n' "$key_text" >"$prefix/versions.txt"
  touch "$prefix/.complete"
fi
ln -sfn "$(basename "$prefix")" "$cache/mingw"
echo "$prefix"
