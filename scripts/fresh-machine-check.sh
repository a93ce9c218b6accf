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

# The Debian archive this machine installs from, as its own apt configuration names it
# (one-line .list entries or deb822 .sources files); the security archive does not serve
# a whole release.
apt_mirror() {
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ } print $i }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 == "URIs:" { for (i = 2; i <= NF; i++) print $i }'
  } | grep -v -- '-security' | head -n 1
}
mirror=$(apt_mirror)
if [ -z "$mirror" ]; then
  echo "No Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
  exit 1
fi
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
git clone -q "$repo" "$root/root/vkm"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"  # leaving must not unmount anything of the host
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
cp /etc/resolv.conf "$root/etc/"
chroot "$root" /bin/bash -c 'cd /root/vkm && bash .ci/run'
