#!/usr/bin/env bash
# Builds a static, HTTP-only libcurl for x86_64-w64-mingw32 from Debian's curl source package.
# Output: $1/curl-mingw-<version>/{include,lib}; a symlink $1/curl-mingw points at the newest.
set -euo pipefail
cache=$1
here=$(cd "$(dirname "$0")/.." && pwd)

src_list=/etc/apt/sources.list.d/quorix-src.sources
if ! apt-cache showsrc curl >/dev/null 2>&1 || [ -z "$(apt-cache showsrc curl 2>/dev/null)" ]; then
  if [ ! -f "$src_list" ]; then
    # Reuse the machine's own archive entries, as source entries.
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  fi
  apt-get update -qq
fi
version=$(apt-cache showsrc curl | awk '/^Version:/ {print $2; exit}')
[ -n "$version" ] || { echo "setup: cannot find curl's source package" >&2; exit 1; }
dest="$cache/curl-mingw-$version"
if [ -f "$dest/lib/libcurl.a" ]; then
  ln -sfn "$dest" "$cache/curl-mingw"
  echo "setup: libcurl for mingw $version already built"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$work" && apt-get source --download-only curl >/dev/null 2>&1 )
tarball=$(ls "$work"/curl_*.orig.tar.* | head -n 1)
mkdir -p "$work/src" && tar -xf "$tarball" -C "$work/src" --strip-components=1
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DHTTP_ONLY=ON \
  -DCURL_USE_SCHANNEL=OFF -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF \
  -DCURL_USE_LIBSSH2=OFF -DENABLE_MANUAL=OFF -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON \
  -DCURL_USE_LIBPSL=OFF -DUSE_NGHTTP2=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null
ln -sfn "$dest" "$cache/curl-mingw"
echo "setup: built libcurl for mingw $version"
