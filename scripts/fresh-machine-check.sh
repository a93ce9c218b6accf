#!/usr/bin/env bash
# Checks the README's promise on a fresh machine: a minimal Debian 12 in a chroot,
# where the test command must install what it needs, build and pass every test.
# Needs root and debootstrap; builds everything from nothing: 20 minutes to an hour on two
# cores.  Usage: scripts/fresh-machine-check.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/debian-chroot.sh"
make_debian_chroot fresh
git clone -q "$repo" "$root/root/vkm"
# As a fresh machine's root login has it: no language, no variable of this machine's.
env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  chroot "$root" /bin/bash -c 'cd /root/vkm && bash .ci/run'
