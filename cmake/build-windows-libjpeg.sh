#!/bin/sh
# Cross-builds libjpeg-turbo as a static library for the Windows renderer,
# from Debian's source of the version the Linux build links (libjpeg 6b
# interface, JPEG_LIB_VERSION 62), into <prefix> (include/, lib/libjpeg.a).
#   build-windows-libjpeg.sh <prefix> <toolchain file>
# The source comes through apt from the machine's own Debian sources, read as
# deb-src in a private apt folder: nothing of the system's apt state changes.
set -eu
prefix=${1:?install prefix}
toolchain=${2:?the mingw-w64 toolchain file}
work=$prefix.work
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources" "$work/src"

# The machine's deb822 sources, or its one-line sources, as source entries.
found=no
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/apt/sources/$(basename "$f")"
  found=yes
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$work/apt/sources/machine.list"
  [ -s "$work/apt/sources/machine.list" ] && found=yes
fi
if [ "$found" = no ]; then
  echo "build-windows-libjpeg.sh: no apt sources on this machine to fetch libjpeg-turbo's source from" >&2
  exit 1
fi
apt_private() {
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources" \
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" "$@"
}
apt_private update >/dev/null 2>&1 || { echo "build-windows-libjpeg.sh: apt-get update of the source lists failed" >&2; exit 1; }
# The version the Linux build links, when its development package is there.
version=$(dpkg-query -W -f='${Version}' libjpeg62-turbo-dev 2>/dev/null || true)
package=libjpeg-turbo${version:+=$version}
(cd "$work/src" && apt_private source --download-only "$package" >/dev/null 2>&1) || {
  echo "build-windows-libjpeg.sh: apt-get source --download-only $package failed" >&2
  exit 1
}
tarball=$(ls "$work"/src/libjpeg-turbo_*.orig.tar.* | head -n 1)
tar -xf "$tarball" -C "$work/src"
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo*' | head -n 1)

cmake -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -Wno-dev >/dev/null
cmake --build "$work/build" --target jpeg-static >/dev/null
mkdir -p "$prefix/include" "$prefix/lib"
cp "$source_dir/jpeglib.h" "$source_dir/jmorecfg.h" "$source_dir/jerror.h" "$work/build/jconfig.h" "$prefix/include/"
cp "$work/build/libjpeg.a" "$prefix/lib/libjpeg.a"
grep -q 'JPEG_LIB_VERSION *62' "$prefix/include/jconfig.h" || {
  echo "build-windows-libjpeg.sh: the library built is not the libjpeg 6b interface" >&2
  exit 1
}
rm -rf "$work"
echo "libjpeg-turbo ($tarball) for Windows in $prefix"
