# Sourced by the checks that need a fresh machine: `make_debian_chroot NAME` puts a minimal
# Debian 12 in a new folder /tmp/vkm-NAME.XXXXXX, named by $root, installed from the archive
# this machine installs from, with /dev, /proc and /sys mounted; the folder goes when the
# script exits. Needs root and debootstrap.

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

remove_debian_chroot() {
  local mount
  for mount in dev proc sys; do
    # A process of the chroot that just ended may still hold a device for a moment: then the
    # mount is detached now and goes when it is free (it never reaches the host's /dev).
    umount -R "$root/$mount" 2>/dev/null || umount -R --lazy "$root/$mount" 2>/dev/null || true
  done
  rm -rf --one-file-system "$root"
}

make_debian_chroot() {
  local mirror
  mirror=$(apt_mirror)
  if [ -z "$mirror" ]; then
    echo "No Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
    exit 1
  fi
  root=$(mktemp -d "/tmp/vkm-$1.XXXXXX")
  trap remove_debian_chroot EXIT
  chmod 755 "$root"  # it is /, which every user of the chroot must reach
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"  # leaving must not unmount anything of the host
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  cp /etc/resolv.conf "$root/etc/"
}
