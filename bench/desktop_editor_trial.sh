#!/usr/bin/env bash
# The closing of applications tried with Debian's desktop editors and window
# managers: installs them (scripts/deps.sh --trial), then runs
# bench/unattended_shutdown.sh once for each pair, each in an X server of its
# own, and prints a table of what came of it. Everything of each run (logs,
# Saves/, the list files, a screenshot a second) stays under the output
# folder.
#
#   bench/desktop_editor_trial.sh [--out DIR] [--editors "mousepad gedit ..."]
#                                 [--wms "openbox fluxbox xfwm4"] [--no-install]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build/desktop-editor-trial
editors="fixture mousepad featherpad gedit l3afpad"
wms="openbox fluxbox xfwm4"
install=1
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --editors) editors=$2; shift 2 ;;
    --wms) wms=$2; shift 2 ;;
    --no-install) install=0; shift ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ "$install" = 0 ] || "$here/scripts/deps.sh" --trial
mkdir -p "$out"
summary=$out/summary.txt
printf '%-11s %-8s %-5s %s\n' editor wm result "what failed" >"$summary"
for wm in $wms; do
  for editor in $editors; do
    run=$out/$editor-$wm
    echo "== $editor under $wm ($(cut -d' ' -f1-3 /proc/loadavg) load)"
    if "$here/bench/unattended_shutdown.sh" --editor "$editor" --wm "$wm" --out "$run" --shots >"$out/$editor-$wm.txt" 2>&1; then
      result=ok
    else
      result=FAIL
    fi
    cat "$out/$editor-$wm.txt"
    failed=$(grep '^FAILED:' "$out/$editor-$wm.txt" | sed 's/^FAILED: //' | paste -sd ';' - || true)
    printf '%-11s %-8s %-5s %s\n' "$editor" "$wm" "$result" "$failed" >>"$summary"
  done
done
echo
cat "$summary"
