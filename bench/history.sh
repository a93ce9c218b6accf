#!/usr/bin/env bash
# The history benchmarks with a PostgreSQL server of their own on a local socket, so that
# SQLite and PostgreSQL imports stand side by side in one run. Usage:
#   bench/history.sh build/release/bin/vkm_history_bench [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../tests/history/with-postgres.sh" "$@"
