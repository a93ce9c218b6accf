#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the simulated logger.
# With VKM_PORT set (for example ttyUSB0), the program talks to that port instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target vkm vkm-sim vkm-dbf
bin=build/release/bin

# The register of measuring sites lives beside the program; start with the demo one.
[ -f "$bin/VKM.DBF" ] || cp demo/VKM.DBF "$bin/VKM.DBF"

port=${VKM_PORT:-}
if [ -z "$port" ]; then
  port=$(pwd)/$bin/vkm-sim-port
  "$bin/vkm-sim" --link "$port" >/dev/null &
  sim=$!
  trap 'kill $sim 2>/dev/null' EXIT
  for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
fi
# Line 1: the port, line 2: the export format (kept from an earlier run).
format=2
[ -f "$bin/VKM.set" ] && format=$(sed -n '2p' "$bin/VKM.set" | tr -d '\r')
printf '%s\r\n%s\r\n' "$port" "${format:-2}" > "$bin/VKM.set"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb (the window is not visible)." >&2
  xvfb-run -a "$bin/vkm"
else
  "$bin/vkm"
fi
