#!/usr/bin/env bash
# Checks the Debian package on a fresh machine: builds it (preset "package"), installs it in a
# minimal Debian 12 chroot with apt, which must find every runtime library it depends on, and
# runs scripts/installed-program-check.sh there as an ordinary user under Xvfb; lintian
# must find no error in the package. Needs root, debootstrap and lintian; takes about five minutes.  Usage: scripts/package-check.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
cmake --preset package >/dev/null
cmake --build --preset package -j 2 >/dev/null
deb=$(ls build/package/vkm_*.deb)
echo "Package: $deb"
# Debian's package checks: an error fails, the rest is shown.
lintian --fail-on error "$deb"

source scripts/debian-chroot.sh
make_debian_chroot package
mkdir "$root/opt/check"
cp "$deb" "$root/opt/check/vkm.deb"
cp build/package/bin/vkm-sim scripts/installed-program-check.sh scripts/x11-window.py \
  "$root/opt/check/"
chroot "$root" /bin/bash -c '
  set -e
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends /opt/check/vkm.deb xvfb xauth python3-xlib >/dev/null
  useradd --create-home technik
  su --login technik -c "bash /opt/check/installed-program-check.sh /opt/check/vkm-sim"'
