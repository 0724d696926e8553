#!/usr/bin/env bash
# Checks the include graph of monitor/ under a source root: every
# #include "monitor/..." goes to the same folder or to a lower one in the order
# below, and no files (and no folders) include one another in a circle.
#
# The folder order, lowest first. settings/pages is a layer of its own: the
# settings pages sit on the main window, the settings file below it.
layers=(common link protocol settings shell display shutdown network settings/pages forms)
# Files directly in monitor/ (main.cpp) stand above every folder.

set -uo pipefail
root=${1:?usage: check_layers.sh <source root>}
cd "$root" || exit 2
[ -d monitor ] || { echo "no monitor/ folder under $root"; exit 2; }

folder_of() {
  local rel=${1#monitor/}
  case $rel in
    settings/pages/*) echo settings/pages ;;
    */*) echo "${rel%%/*}" ;;
    *) echo "(top)" ;;
  esac
}

rank_of() {
  local i
  [ "$1" = "(top)" ] && { echo "${#layers[@]}"; return; }
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

faults=0
file_edges=$(mktemp)
folder_edges=$(mktemp)
trap 'rm -f "$file_edges" "$folder_edges"' EXIT

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
  from=$(folder_of "$file")
  to=$(folder_of "$target")
  from_rank=$(rank_of "$from")
  to_rank=$(rank_of "$to")
  if [ "$from_rank" -lt 0 ]; then
    echo "$file: folder $from is not in the layer order"
    faults=$((faults + 1))
    continue
  fi
  if [ "$to_rank" -lt 0 ]; then
    echo "$file:$line: $target: folder $to is not in the layer order"
    faults=$((faults + 1))
    continue
  fi
  if [ "$to_rank" -gt "$from_rank" ]; then
    echo "$file:$line: upward include: $from includes $to ($target)"
    faults=$((faults + 1))
  fi
  echo "$file $target" >>"$file_edges"
  [ "$from" != "$to" ] && echo "$from $to" >>"$folder_edges"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"monitor/' monitor | sort)

for graph in "$file_edges" "$folder_edges"; do
  if ! loop=$(tsort "$graph" 2>&1 >/dev/null); then
    echo "include circle among: $(sed -n 's/^tsort: //p' <<<"$loop" | grep -v "input contains a loop" | sort -u | tr '\n' ' ')"
    faults=$((faults + 1))
  fi
done

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) in the include graph of monitor/ (order, lowest first: ${layers[*]})"
  exit 1
fi
echo "monitor/ includes follow the layer order: ${layers[*]}"
