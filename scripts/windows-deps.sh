#!/usr/bin/env bash
# Builds the libraries the Windows program links and Debian ships no mingw-w64 build of (FreeType,
# pugixml, and libpng, which the tests compare the program's PNG decoder with) from Debian's own source packages, with the Windows toolchain, into BUILD/deps/prefix.
# Once per build folder: a finished build is kept. apt works on a source list, state and cache of
# its own inside BUILD/deps, so the machine's package configuration is never changed.
#   scripts/windows-deps.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh"
[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
deps=$build/deps
prefix=$deps/prefix
done_mark=$prefix/.complete
[[ -f $done_mark ]] && exit 0

apt_dir=$deps/apt
rm -rf "$deps/src" "$deps/build"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$deps/src" "$deps/build"
# The same suites the machine installs from, as sources; the archive's own key checks them.
cat >"$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
SOURCES
apt_options=(-qq -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update
# The newest version the mirror can deliver: a mirror may list a security update it does not hold.
fetch_source() {
  local version
  for version in $(apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
    (cd "$deps/src" && apt-get "${apt_options[@]}" source "$1=$version" >/dev/null 2>&1) && return 0
  done
  echo "windows-deps: no source of $1 could be fetched" >&2
  return 1
}
for package in freetype pugixml libpng1.6; do fetch_source "$package"; done

toolchain=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DLT_WINDOWS_DEPS="$prefix"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)
# Glyphs only: the program reads TrueType and OpenType faces and nothing compressed or shaped.
freetype_src=$(find "$deps/src" -maxdepth 1 -type d -name 'freetype-[0-9]*' | head -n1)
cmake -S "$freetype_src" -B "$deps/build/freetype" "${toolchain[@]}" -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
ninja -C "$deps/build/freetype" -j2 install >/dev/null
pugixml_src=$(find "$deps/src" -maxdepth 1 -type d -name 'pugixml-[0-9]*' | head -n1)
cmake -S "$pugixml_src" -B "$deps/build/pugixml" "${toolchain[@]}" -DPUGIXML_BUILD_TESTS=OFF >/dev/null
ninja -C "$deps/build/pugixml" -j2 install >/dev/null
libpng_src=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-[0-9]*' | head -n1)
cmake -S "$libpng_src" -B "$deps/build/libpng" "${toolchain[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF >/dev/null
ninja -C "$deps/build/libpng" -j2 install >/dev/null
touch "$done_mark"
