#!/usr/bin/env bash
# A power cut during a save: starts the monitor (the save_loop build, which
# saves its settings and the closing cycle's list files over and over) on a
# private X server, kills it with SIGKILL at a random moment, checks every
# file is one whole version, old or new, and starts it again: TIMES times.
# Files: Setting.env, AppList.lst and SavedFileNames.lst, SaveListDlg.ini.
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
# Which version a file holds: "a" or "b" (the two that save_loop writes in
# turn), "delivered" (as installed), "none" (not written yet, where allowed);
# anything else is reported and fails the run.
version_of() {
  local file=$1 delivered=$2 a=$3 b=$4
  if [ ! -e "$file" ]; then
    [ "$delivered" = "-" ] && { echo none; return 0; }
    echo "missing"; return 1
  fi
  local text
  text=$(od -An -c "$file" | tr -d ' \n')
  if [ "$text" = "$a" ]; then echo a
  elif [ "$text" = "$b" ]; then echo b
  elif [ "$delivered" != "-" ] && [ "$text" = "$delivered" ]; then echo delivered
  else echo "not whole: $text"; return 1
  fi
}
settings_version() {
  local why
  why=$(whole_settings "$1") || { echo "not whole: $why"; return 1; }
  if [ "$(cat "$1")" = "$original" ]; then echo delivered
  elif grep -q '^Utility Fault Shutdown Time=2' "$1"; then echo a
  else echo b
  fi
}
temporaries() { find "$pics" -name '*.saving-*' | sort; }

declare -A seen
broken=0 refused=0 killed_saving=0 inside_write=0 mixed_pairs=0 stale=0
start=$(date +%s)
for i in $(seq "$times"); do
  before=$(temporaries)
  # Emptied here: the new process opens it only some moment after the fork,
  # and the last one's "saving" must not count as this one's.
  : >"$work/err"
  (cd "$work" && exec "$loop" >"$work/out" 2>"$work/err") &
  pid=$!
  pids+=("$pid")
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
    # What a cut left behind last time is gone once the monitor is up.
    for f in $before; do
      [ -e "$f" ] && { stale=$((stale + 1)); echo "start $i: $(basename "$f") still there"; }
    done
    # Somewhere in the middle of some save: they follow one another back to back.
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
    killed_saving=$((killed_saving + 1))
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kept=()
  for p in "${pids[@]}"; do [ "$p" != "$pid" ] && kept+=("$p"); done
  pids=("${kept[@]}")

  [ -n "$(temporaries)" ] && inside_write=$((inside_write + 1))
  v=$(settings_version "$pics/Setting.env") || { broken=$((broken + 1)); echo "kill $i: Setting.env: $v"; }
  seen["Setting.env $v"]=$(( ${seen["Setting.env $v"]:-0} + 1 ))
  apps=$(version_of "$pics/AppList.lst" - 'editor\r\nviewer\r\n' 'mail\r\n') ||
    { broken=$((broken + 1)); echo "kill $i: AppList.lst: $apps"; }
  seen["AppList.lst $apps"]=$(( ${seen["AppList.lst $apps"]:-0} + 1 ))
  names=$(version_of "$pics/SavedFileNames.lst" - 'Saves/_250101_01.TXT\r\nSaves/_250101_02.TXT\r\n' \
    'Saves/_250101_03.TXT\r\n') || { broken=$((broken + 1)); echo "kill $i: SavedFileNames.lst: $names"; }
  seen["SavedFileNames.lst $names"]=$(( ${seen["SavedFileNames.lst $names"]:-0} + 1 ))
  [ "$apps" != "$names" ] && mixed_pairs=$((mixed_pairs + 1))
  flag=$(version_of "$pics/SaveListDlg.ini" 'AutoDisplay=0\r\n' 'AutoDisplay=1\r\n' 'AutoDisplay=0\r\n') ||
    { broken=$((broken + 1)); echo "kill $i: SaveListDlg.ini: $flag"; }
  seen["SaveListDlg.ini $flag"]=$(( ${seen["SaveListDlg.ini $flag"]:-0} + 1 ))
  [ "$refused" -gt 5 ] && break
done
echo "versions seen after the kills (a and b: the two that alternate; delivered: as installed; none: not written yet):"
for k in "${!seen[@]}"; do echo "  $k: ${seen[$k]}"; done | sort
echo "kills during saves: $killed_saving of $times starts; kills that left a temporary file (cut inside a write): $inside_write"
echo "list files from different saves (closing-cycle pair cut between its two writes): $mixed_pairs"
echo "files not whole afterwards: $broken; starts that failed: $refused; temporaries not removed at the next start: $stale;" \
  "left at the end: $(temporaries | wc -l); $(( $(date +%s) - start )) s"
[ "$broken" -eq 0 ] && [ "$refused" -eq 0 ] && [ "$stale" -eq 0 ]
