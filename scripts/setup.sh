#!/usr/bin/env bash
# Takes a fresh Debian 12 machine (as root) to a working build of every flavour.
# Safe to run again: every step checks whether it is already done.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUORIX_CACHE:-/var/cache/quorix}
mkdir -p "$cache"

need_pkgs=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth x11-utils fonts-liberation fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format-14
  nlohmann-json3-dev zlib1g-dev libz-mingw-w64-dev libcurl4-openssl-dev
  libsqlite3-dev nodejs
  gobjc++ gnustep-make libgnustep-gui-dev gnustep-back0.29-cairo libxtst-dev
)

missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}" >/dev/null
fi

# libcurl for mingw is not packaged: build it statically from Debian's source package,
# HTTP only, and keep the result outside the clone keyed by the source version.
"$here/scripts/build-curl-mingw.sh" "$cache"
echo "setup: done"
