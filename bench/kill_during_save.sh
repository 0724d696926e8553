#!/usr/bin/env bash
# A power cut during a save: starts the monitor (the save_loop build, which
# saves its settings and the closing cycle's list files over and over) on a
# private X server, kills it with SIGKILL at a random moment, checks every
# file is one whole version, old or new, and starts it again: TIMES times.
# usage: bench/kill_during_save.sh [TIMES] [APP_DIR] [SAVE_LOOP]
#        (1000, build/app, build/bench/save_loop)
set -euo pipefail
times=${1:-1000}
app=$(cd "${2:-build/app}" && pwd)
loop=$(realpath "${3:-build/bench/save_loop}")

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb
cp -r "$app/pictures" "$app/Mainsguard Help" "$work/"
pics="$work/pictures"

keys=("Com Port" "Save Auto" "Shutdown Auto" "Shutdown UPS" "Show Utility Fault Dialog" "Show Battery Low Dialog"
  "Show Utility Resume Dialog" "Show Battery Resume Dialog" "Show UPS Fault Dialog" "Utility Fault Shutdown Time"
  "Battery Low Shutdown Time" "UPS Shutdown gap" "Show Minimize")
original=$(cat "$pics/Setting.env")

# One whole version: the delivered file, or 13 lines with the keys in order
# whose three changing values belong to one and the same save.
whole_settings() {
  local file=$1
  [ -s "$file" ] || { echo "empty or missing"; return 1; }
  [ "$(cat "$file")" = "$original" ] && return 0
  mapfile -t lines < <(tr -d '\r' <"$file")
  [ ${#lines[@]} -eq 13 ] || { echo "${#lines[@]} lines"; return 1; }
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || { echo "no line end at the end"; return 1; }
  for i in "${!keys[@]}"; do
    [ "${lines[$i]%%=*}" = "${keys[$i]}" ] || { echo "line $((i + 1)): ${lines[$i]}"; return 1; }
  done
  local triple="${lines[8]#*=} ${lines[9]#*=} ${lines[10]#*=}"
  [ "$triple" = "1 2 1" ] || [ "$triple" = "0 13.75 0.5" ] || { echo "mixed values: $triple"; return 1; }
}
whole_list() {
  local file=$1 a=$2 b=$3
  [ -e "$file" ] || return 0  # not written yet
  local text
  text=$(od -An -c "$file" | tr -d ' \n')
  [ "$text" = "$a" ] || [ "$text" = "$b" ] || { echo "$(basename "$file"): $text"; return 1; }
}

broken=0 refused=0 killed_saving=0
start=$(date +%s)
for i in $(seq "$times"); do
  (cd "$work" && exec "$loop" >"$work/out" 2>"$work/err") &
  pid=$!
  pids+=($pid)
  up=0
  for _ in $(seq 300); do
    if grep -q '^saving' "$work/err"; then up=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ "$up" = 0 ]; then
    refused=$((refused + 1))
    echo "start $i did not come up: $(head -c 300 "$work/err")"
  else
    # Somewhere in the middle of some save: they follow one another back to back.
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
    killed_saving=$((killed_saving + 1))
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pids=("${pids[@]/$pid/}")
  why=$(whole_settings "$pics/Setting.env") || { broken=$((broken + 1)); echo "kill $i: Setting.env: $why"; }
  why=$(whole_list "$pics/AppList.lst" 'editor\r\nviewer\r\n' 'mail\r\n') || { broken=$((broken + 1)); echo "kill $i: $why"; }
  why=$(whole_list "$pics/SavedFileNames.lst" 'Saves/Untitled1.txt\r\n' '') || { broken=$((broken + 1)); echo "kill $i: $why"; }
  [ "$refused" -gt 5 ] && break
done
left=$(find "$pics" -name '*.env.*' -o -name '*.lst.*' | wc -l)
echo "kills during saves: $killed_saving of $times starts; files not whole afterwards: $broken; starts that failed: $refused;" \
  "temporary files left behind: $left; $(( $(date +%s) - start )) s"
[ "$broken" -eq 0 ] && [ "$refused" -eq 0 ]
