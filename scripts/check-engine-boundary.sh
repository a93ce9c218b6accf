#!/usr/bin/env bash
# The table engine's boundary: outside the engine, its tests and its fuzzers, code
# includes only the public headers: dbf/TqdDBF.h with the three it includes
# (dbf/TableHeader.h, dbf/TableFiles.h, dbf/MemoEntries.h), dbf/TableText.h, dbf/Cp1250.h
# and dbf/KeyOrder.h.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE '#include "dbf/' src tools tests bench fuzz \
        --include='*.cpp' --include='*.h' |
      grep -vE '^(src/dbf|tests/dbf|fuzz)/' |
      grep -vE '#include "dbf/(TqdDBF|TableHeader|TableFiles|MemoEntries|TableText|Cp1250|KeyOrder)\.h"' || true)
if [ -n "$bad" ]; then
  echo "Engine-private headers included outside the engine:" >&2
  echo "$bad" >&2
  exit 1
fi
