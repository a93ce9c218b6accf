#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own: a new cluster in a temporary folder,
# reachable only on a Unix socket there, run by an unprivileged user and stopped when the
# command ends, also when it fails. The command finds the server by VKM_TEST_PGHOST (the
# socket folder) and VKM_TEST_PGUSER (a superuser that may make databases).
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
  echo "PostgreSQL server programs not found (Debian package postgresql)" >&2
  exit 1
fi
dir=$(mktemp -d /tmp/vkm-pg.XXXXXX)
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody: "$dir"
  as_server=(runuser -u nobody --)
fi
stop() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U vkm --auth=trust -E UTF8 --locale=C.UTF-8 \
  >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
"${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -w -l "$dir/server.log" \
  -o "-c listen_addresses='' -k $dir" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }
VKM_TEST_PGHOST=$dir VKM_TEST_PGUSER=vkm "$@"
