#!/usr/bin/env bash
# The demo in an installation folder: the UPS simulator with its control panel
# on a free COM port, and the monitor in dry-run mode, so nothing outside the
# monitor is touched. ./run builds and calls it: scripts/demo.sh build/app [--nut]
#
# A ports/comN entry that exists, a dangling link included (an unplugged
# adapter), is never touched: the demo takes the first COM number without one,
# and stops if there is none. Under a bare X server (xvfb-run) it starts a
# window manager for the demo's windows and stops it at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app=${1:?usage: scripts/demo.sh INSTALLATION_FOLDER [--nut]}
shift
serve_nut=0
for arg in "$@"; do
  case $arg in
    --nut) serve_nut=1 ;;
    *) echo "usage: scripts/demo.sh INSTALLATION_FOLDER [--nut]" >&2; exit 2 ;;
  esac
done
"$here/display.sh" || exit 1
cd "$app"
mkdir -p ports

# The link an earlier demo made and could not remove (it was killed) is the
# demo's own to clear, once its pseudo-terminal is gone; nothing else is.
record=ports/.demo-link
if [ -f "$record" ]; then
  read -r old_name old_target <"$record" || true
  if [ -n "${old_name:-}" ] && [ -L "ports/$old_name" ] && [ "$(readlink "ports/$old_name")" = "${old_target:-}" ] &&
    [ ! -e "ports/$old_name" ]; then
    rm -f "ports/$old_name"
  fi
  rm -f "$record"
fi

com=""
for n in 1 2 3 4; do
  if [ ! -e "ports/com$n" ] && [ ! -L "ports/com$n" ]; then
    com=$n
    break
  fi
done
if [ -z "$com" ]; then
  echo "The demo needs a free COM port, and $app/ports/com1 to com4 all exist; it never replaces them." >&2
  echo "Remove one you do not need, or watch your UPS without the demo: cd $app && ./mainsguard" >&2
  exit 1
fi

sim_pid="" monitor_pid="" wm_pid="" demo_ini=""
sim_out=$(mktemp)
stop_demo() {
  [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$monitor_pid" ] && wait "$monitor_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && wait "$sim_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null || true
  rm -f "$sim_out" "$record"
  [ -n "$demo_ini" ] && rm -f "$demo_ini"
  return 0
}
trap stop_demo EXIT
trap 'exit 130' INT TERM

# A window manager for the demo when none runs: openbox ends at once when
# another one manages the screen.
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  sleep 0.5
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
  fi
fi

# The simulator prints its port on its first line once ports/comN leads to it.
./upssim --panel --link "ports/com$com" --speed 4 >"$sim_out" &
sim_pid=$!
for _ in $(seq 100); do
  [ -s "$sim_out" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "The UPS simulator did not start (see above); to watch a real UPS instead: cd $app && ./mainsguard" >&2
    exit 1
  fi
  sleep 0.1
done
pty=$(head -n 1 "$sim_out")
echo "com$com $pty" >"$record"
echo "UPS simulator on $pty as COM$com ($app/ports/com$com); pull its plug in its window."

if [ "$serve_nut" = 1 ]; then
  if [ -e pictures/Network.ini ]; then
    echo "Serving the UPS as pictures/Network.ini says (loopback addresses only in the demo)."
  else
    demo_ini=pictures/Network.ini
    printf '[server]\nenabled=true\nlisten=127.0.0.1\nport=3493\nname=ups\ndescription=Mainsguard demo\n[users]\nmonuser=demo\n' >"$demo_ini"
    echo "Serving the UPS on 127.0.0.1:3493 until the demo ends: try  upsc ups@127.0.0.1  (user monuser, password demo)."
  fi
fi

MAINSGUARD_DRY_RUN=1 ./mainsguard &
monitor_pid=$!
wait "$monitor_pid" || true
