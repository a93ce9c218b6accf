#!/usr/bin/env bash
# What `cmake --install` (and so the Debian package) puts in place: exactly the programs, the
# menu entry naming them and its icon, the README with its docs, the copyright file, the changelog and the manual pages, and the
# demo register where the installed program looks for it (bin/../share/vkm).
# Usage: install-check.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(bin/vkm bin/vkm-dbf share/applications/vkm.desktop share/doc/vkm/README.md
  share/doc/vkm/copyright share/doc/vkm/changelog.gz
  share/man/man1/vkm.1.gz share/man/man1/vkm-dbf.1.gz
  share/icons/hicolor/scalable/apps/vkm.svg share/vkm/VKM.DBF)
# The docs beside the README, so that its links hold where it is installed.
source_dir=$(dirname "$0")/../..
while IFS= read -r doc; do expected+=("share/doc/vkm/$doc"); done < <(cd "$source_dir" && find docs -type f)
[ ! -e "$build/bin/vkm-cli" ] || expected+=(bin/vkm-cli share/man/man1/vkm-cli.1.gz)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | cut -c3- | sort)

entry=$prefix/share/applications/vkm.desktop
grep -qx 'Exec=vkm' "$entry"
grep -qx 'Icon=vkm' "$entry"
grep -qx 'Categories=Science;DataVisualization;' "$entry"
# Any remark (an error, a warning, a hint) fails.
remarks=$(desktop-file-validate "$entry" 2>&1) || true
[ -z "$remarks" ] || { echo "$remarks" >&2; exit 1; }
gzip -t "$prefix/share/doc/vkm/changelog.gz" "$prefix"/share/man/man1/*.1.gz
cmp "$prefix/share/vkm/VKM.DBF" "$source_dir/demo/VKM.DBF"
