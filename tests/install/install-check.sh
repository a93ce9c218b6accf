#!/usr/bin/env bash
# What `cmake --install` (and so the Debian package) puts in place: exactly the programs, the
# menu entry naming them and its icon, the README, and the demo register where the installed
# program looks for it (bin/../share/vkm).  Usage: install-check.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(bin/vkm bin/vkm-dbf share/applications/vkm.desktop share/doc/vkm/README.md
  share/icons/hicolor/scalable/apps/vkm.svg share/vkm/VKM.DBF)
[ ! -e "$build/bin/vkm-cli" ] || expected+=(bin/vkm-cli)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | cut -c3- | sort)

entry=$prefix/share/applications/vkm.desktop
grep -qx 'Exec=vkm' "$entry"
grep -qx 'Icon=vkm' "$entry"
grep -qx 'Categories=Utility;Science;' "$entry"
cmp "$prefix/share/vkm/VKM.DBF" "$(dirname "$0")/../../demo/VKM.DBF"
