#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM.exe [ARGS...]: runs a Windows program under Wine, headless,
# in the Wine prefix PREFIX (made on first use, once even when several start together).
set -euo pipefail
prefix=$(realpath -m "$1")
shift
# Wine's errors stay on (they say why a program did not start). Its notes on what it
# lacks go, and so do the errors of running headless: no display for its desktop program,
# no address for the host name.
export WINEPREFIX=$prefix WINEDEBUG=fixme-all,err-winediag,err-systray
# Wine maps non-ASCII file names through the Unix locale: UTF-8, also when ctest runs alone.
export LC_ALL=C.UTF-8
# No Mono or Gecko: the prefix is made offline and without asking.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Debian's wine64 package keeps its programs out of PATH.
wine=(/usr/lib/wine/wine64)
# With the address space laid out at random, now and then something lands on the page
# Windows keeps at a fixed address and Wine fails before the program starts ("failed to
# map the shared user data"): no randomising, where the system lets us. Programs the
# program starts inherit it.
if setarch -R true 2>/dev/null; then
  wine=(setarch -R "${wine[@]}")
fi
wineserver=/usr/lib/wine/wineserver64
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "${wine[@]}" wineboot --init >/dev/null 2>&1
    "$wineserver" -w
  fi
) 9>"$prefix.lock"
# One server for the whole run, kept 30 s after its last program: a fresh server
# starts Wine's own services first, which costs seconds per program. (Exit code 2: a
# server for this prefix runs already.)
"$wineserver" -p30 </dev/null >/dev/null 2>&1 || [ $? -eq 2 ]
# Wine's own background programs, started by whichever program comes first, inherit its
# output and would hold a caller's pipe open long after it ended (ctest waits on it): the
# program writes into files, passed on when it ends.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
"${wine[@]}" "$@" >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
