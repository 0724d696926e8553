#!/usr/bin/env bash
# Cable and device churn: the monitor on a private X server watches the UPS
# simulator; TIMES times its cable is pulled and plugged (serial and USB tree
# at once), then, with a serial-only simulator, TIMES times the serial
# adapter is taken out (ports/com1 removed, the monitor's terminal hung up)
# and put back on a new terminal. After each the monitor must poll the UPS again.
# Prints its CPU while nothing is plugged, and its open descriptors, threads
# and resident memory after the first reconnection and at the end.
# usage: bench/churn.sh [TIMES] [APP_DIR]   (100, build/app)
set -euo pipefail
times=${1:-100}
app=$(cd "${2:-build/app}" && pwd)
gap=${CHURN_GAP:-3}  # seconds unplugged, measured
# The link is declared lost on the third poll left unanswered, up to three
# seconds after the pull; until then the monitor is still polling (and its
# link light moving). Measured is the time after that.
settle=${CHURN_SETTLE:-4}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"
cp -r "$app/pictures" "$app/Mainsguard Help" "$work/"
mkdir -p "$work/hid"

cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }
polls() { grep -c 'Q1' "$work/sim.out" 2>/dev/null || true; }
# Until the monitor polls the UPS again: two more status polls answered.
reconnected() {
  local before=$1
  for _ in $(seq 600); do
    [ "$(polls)" -ge $((before + 2)) ] && return 0
    sleep 0.1
  done
  return 1
}
footprint() {
  echo "$(ls "/proc/$monitor/fd" | wc -l) descriptors, $(awk '/^Threads/ {print $2}' "/proc/$monitor/status") threads," \
    "$(awk '/^VmRSS/ {print $2}' "/proc/$monitor/status") kB resident"
}

start_sim() {
  mkfifo "$work/simin.$1"
  exec {hold}<>"$work/simin.$1"
  (cd "$work" && exec "$app/upssim" "${@:2}" --verbose <"$work/simin.$1" >>"$work/sim.out" 2>&1) &
  sim=$!
  pids+=($sim)
  for _ in $(seq 100); do [ -e "$work/ports/com1" ] && break; sleep 0.05; done
}
tell_sim() { echo "$1" >"$work/simin.$2"; }

start_sim a --link "$work/ports/com1" --hid-tree "$work/hid"
(cd "$work" && MAINSGUARD_DRY_RUN=1 MAINSGUARD_HID_ROOT="$work/hid" exec "$app/mainsguard" >"$work/monitor.out" 2>&1) &
monitor=$!
pids+=($monitor)
reconnected 0 || { echo "the monitor never polled the simulator"; exit 1; }
first=""
failures=0
unplugged_ns=0 unplugged_s=0

churn() {
  local what=$1 n=$2 out in
  out=$3 in=$4
  for i in $(seq "$n"); do
    eval "$out"
    sleep "$settle"
    local c0 c1
    c0=$(cpu_ns "$monitor")
    sleep "$gap"
    c1=$(cpu_ns "$monitor")
    unplugged_ns=$((unplugged_ns + c1 - c0))
    unplugged_s=$((unplugged_s + gap))
    local before
    before=$(polls)
    eval "$in"
    if ! reconnected "$before"; then
      failures=$((failures + 1))
      echo "$what $i: no reconnection within 60 s"
    fi
    if [ -z "$first" ]; then
      first=$(footprint)
      echo "after the first reconnection: $first"
    fi
  done
}

start=$(date +%s)
churn "cable pull" "$times" 'tell_sim "cable pull" a' 'tell_sim "cable plug" a'
tell_sim quit a
wait "$sim" 2>/dev/null || true
start_sim b --link "$work/ports/com1"
reconnected "$(polls)" || echo "no reconnection to the serial-only simulator"
# A USB-serial adapter taken out and put back: ports/com1 goes and the
# terminal the monitor holds hangs up; it comes back on a new terminal.
churn "ports/com1 removed" "$times" 'tell_sim "port remove" b' 'tell_sim "port add" b'
end=$(footprint)
echo "at the end:                  $end"
printf 'CPU while nothing was plugged: %.1f ms in %d s = %.2f ms a second\n' \
  "$(echo "$unplugged_ns / 1000000" | bc -l)" "$unplugged_s" "$(echo "$unplugged_ns / 1000000 / $unplugged_s" | bc -l)"
echo "reconnections missed: $failures of $((2 * times)); $(( $(date +%s) - start )) s"
[ "$failures" -eq 0 ]
