#!/usr/bin/env bash
# Checks an installed vkm (the Debian package) as an ordinary user meets it: the first start
# makes the user's configuration folder with the demo register, and the settings written at
# the end land there; a second start on the simulated logger answers "Info" and keeps its
# port. Runs under Xvfb when there is no display; needs python3-xlib (Debian's python3).
# Usage, as the user, not root: scripts/installed-program-check.sh PATH-OF-VKM-SIM
set -euo pipefail
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a "$0" "$@"
sim=$1
here=$(cd "$(dirname "$0")" && pwd)
program=$(command -v vkm)
config=${XDG_CONFIG_HOME:-$HOME/.config}/vkm
work=$(mktemp -d)
sim_pid=
trap '[ -z "$sim_pid" ] || { kill "$sim_pid" && wait "$sim_pid"; }; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check_bytes() {  # FILE EXPECTED-PRINTF-FORMAT ARG...
  local file=$1 format=$2
  shift 2
  # shellcheck disable=SC2059
  cmp -s "$file" <(printf "$format" "$@") || fail "$file holds $(od -An -c "$file" 2>&1)"
}
# Starts the program, waits for its window titled "VKM na PORT", runs the given steps, then
# closes the window as the user would and waits for the program to end.
run_program() {
  local port=$1
  shift
  "$program" &
  local pid=$!
  /usr/bin/python3 "$here/x11-window.py" wait "VKM na $port"
  "$@"
  /usr/bin/python3 "$here/x11-window.py" close "VKM na $port"
  wait "$pid" || fail "vkm ended with status $?"
}
click_info() {
  # "Info" at 112,168 (75 x 25) in the 351 pixels high client area below the menu bar.
  /usr/bin/python3 "$here/x11-window.py" click "VKM na $port" $((112 + 37)) $((351 - 168 - 12))
  for _ in $(seq 600); do
    [ "$(stat -c %s "$work/received")" -ge 4 ] && return
    sleep 0.1
  done
  fail "the logger got $(od -An -tx1 "$work/received") after Info"
}

[ "$program" = /usr/bin/vkm ] || fail "vkm is $program, not the installed /usr/bin/vkm"
[ ! -e "$config" ] || fail "$config is there before the first start"

echo "First start: no settings yet"
run_program Com1 true
check_bytes "$config/VKM.set" 'Com1\r\n2\r\n'
cmp -s "$config/VKM.DBF" /usr/share/vkm/VKM.DBF || fail "the demo register was not offered"
[ -w "$config/VKM.DBF" ] || fail "the user's register cannot be written"

echo "Second start: on the simulated logger, Info, DBF format kept"
"$sim" --fast --received-log "$work/received" >"$work/port" &
sim_pid=$!
for _ in $(seq 600); do [ -s "$work/port" ] && [ -e "$work/received" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || fail "vkm-sim gave no port"
printf '%s\r\n1\r\n' "$port" >"$config/VKM.set"
run_program "$port" click_info
check_bytes "$work/received" '@H\x96I'  # channels, stored count, interval, battery
check_bytes "$config/VKM.set" '%s\r\n1\r\n' "$port"

leftovers=$(find "$(dirname "$program")" -maxdepth 1 \( -iname 'vkm*.set' -o -iname 'vkm.dbf' \))
[ -z "$leftovers" ] || fail "files beside the program: $leftovers"
echo "OK: settings and register in $config"
