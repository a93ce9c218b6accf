#!/usr/bin/env bash
# Checks the README's promise on a fresh machine: a minimal Debian 12 in a chroot,
# where the test command must install what it needs, build and pass every test.
# Needs root and debootstrap; takes about five minutes.  Usage: scripts/fresh-machine-check.sh
set -euo pipefail
root=$(mktemp -d /tmp/vkm-fresh.XXXXXX)
repo=$(cd "$(dirname "$0")/.." && pwd)
cleanup() {
  umount -R "$root/dev" "$root/proc" "$root/sys" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
git clone -q "$repo" "$root/root/vkm"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"  # leaving must not unmount anything of the host
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
cp /etc/resolv.conf "$root/etc/"
chroot "$root" /bin/bash -c 'cd /root/vkm && bash .ci/run'
