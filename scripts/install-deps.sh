#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need (git lists the sources
# the format check reads; the history tests start their own PostgreSQL server); skips what is
# present.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev libshp-dev
  python3 python3-dbfread python3-dbf gdal-bin libreoffice-calc-nogui
  xvfb xauth fonts-dejavu-core clang-format
  g++-mingw-w64-x86-64-posix wine64
  dpkg-dev file git desktop-file-utils
  libqt6sql6-sqlite libqt6sql6-psql postgresql
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
