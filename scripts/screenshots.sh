#!/usr/bin/env bash
# Makes the pictures of the technician's guide (docs/img/*.png) from the program itself on the
# simulated logger, under Xvfb, so that they show the windows as they are. Builds the program
# and the simulator, runs them in a scratch folder (settings, register, archive and history
# there, none of yours touched) and clicks through the guide's tasks as a user would.
# Usage: bash scripts/screenshots.sh   (as root or a user with sudo on Debian 12)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ "${1:-}" != --on-display ]; then
  bash scripts/install-deps.sh
  # The clicks and the pictures: Debian's python3 with its X and image libraries.
  needed=()
  for p in python3-xlib python3-pil; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || needed+=("$p")
  done
  if ((${#needed[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${needed[@]}"
  fi
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target vkm vkm-sim
  # A screen of its own, the same size and depth everywhere, whatever display is open.
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" --on-display
fi

work=$(mktemp -d /tmp/vkm-XXXX)
sim_pid=
program_pid=
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program keeps its settings and register beside itself when it may write there.
cp build/release/bin/vkm demo/VKM.DBF "$work/"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export TZ=Europe/Prague  # the times a technician in the field sees
mkdir -p "$HOME"
port=$work/vkm-sim
build/release/bin/vkm-sim --link "$port" --fast >/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -e "$port" ] && break; sleep 0.1; done
printf '%s\r\n1\r\n' "$port" >"$work/VKM.set"  # the port; DBF chosen

img=$repo/docs/img
mkdir -p "$img"
window() { /usr/bin/python3 "$repo/scripts/x11-window.py" "$@"; }
main="VKM na $port"
# Points in the windows, from the top left corner. The main window's parts lie where its form
# puts them, below a menu bar 18 pixels high with the fonts install-deps.sh installs; the
# menu bar's titles are as wide as that font makes them.
bar=18
press() { window at "$main" $(($1 + 10)) $((bar + $2 + 10)); }
shot() { sleep "${3:-1}" && window shot "$1" "$img/$2.png"; }

start_program() {
  # From its own folder, where the save dialog then opens.
  (cd "$work" && exec ./vkm 2>/dev/null) &
  program_pid=$!
  window wait "$main"
  sleep 1
}
stop_program() {
  window close "$main"
  wait "$program_pid" || true
  program_pid=
}

start_program
press 112 168 && shot "$main" info 2                           # "Info"
press 200 168 && sleep 4 && press 40 205 && shot "$main" prenos   # "Přenos", the first site
press 200 208 && window wait "Uložit jako" && sleep 1            # "Ulož"
window type "Uložit jako" zdar.dbf && shot "Uložit jako" uloz
window key "Uložit jako" Return && sleep 2
window at "$main" 193 8 && window wait Historie && shot Historie historie 2
window close Historie
window at "$main" 145 8 && window wait Graf && shot Graf graf 2
window close Graf
window at "$main" 90 8 && shot "$main" nastaveni                 # "Nastavení" open
window at "$main" 98 72 && window wait "Vyber port"             # "Port"
window at "Vyber port" 224 52 && shot "Vyber port" port 3        # "Test"
window close "Vyber port"
stop_program

# Service mode: the marker beside the program at start.
touch "$work/VKMServis.set"
start_program
window at "$main" 150 8 && shot "$main" servis                   # "Servis" open
window at "$main" 180 28 && window wait Form5                    # "Kalibrace"
# Channel 1's range and offset typed in, "Set Call", then "Get Call" reads them back.
window at Form5 112 52 && window type Form5 2500 && window key Form5 Tab
window type Form5 12 && window key Form5 Return
window at Form5 168 284 && sleep 2 && window at Form5 56 284 && shot Form5 kalibrace 2
window close Form5
stop_program
echo "Pictures in docs/img/: $(cd "$img" && ls | tr '\n' ' ')"
