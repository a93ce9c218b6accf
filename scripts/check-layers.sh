#!/usr/bin/env bash
# The include layers of src/, lowest first:
#   dbf -> core -> ui -> link -> data -> service -> plot -> history -> app
# A file includes from its own folder and the folders below it, never from above.
# Tools: vkm-dbf uses the engine only, vkm-sim the engine and core, vkm-cli everything
# but the windows (ui). See docs/layers.md.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(dbf core ui link data service plot history app)

# The folders a file in `folder` may include from.
allowed() {
  case "$1" in
    vkm-dbf) echo dbf ;;
    vkm-sim) echo dbf core ;;
    vkm-cli) echo dbf core link data service history app ;;
    *)
      for layer in "${layers[@]}"; do
        echo "$layer"
        [ "$layer" = "$1" ] && break
      done
      ;;
  esac
}

failed=0
while IFS= read -r file; do
  case "$file" in
    src/*) folder=${file#src/} ;;
    tools/*) folder=${file#tools/} ;;
  esac
  folder=${folder%%/*}
  permitted=" $(allowed "$folder" | tr '\n' ' ') "
  while IFS= read -r included; do
    top=${included%%/*}
    [[ " ${layers[*]} " == *" $top "* ]] || continue  # not one of our folders
    if [[ $permitted != *" $top "* ]]; then
      echo "$file includes \"$included\": $folder may not use $top" >&2
      failed=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\/[^"]*\)".*/\1/p' "$file")
done < <(find src tools -name '*.h' -o -name '*.cpp' | sort)
if [ "$failed" -ne 0 ]; then
  echo "Includes run from a lower layer to a higher one (see docs/layers.md)." >&2
fi
exit $failed
