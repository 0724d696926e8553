#!/usr/bin/env bash
# What the whole monitor costs while it watches a UPS: it polls the simulator
# on COM1 for SECONDS with its window shown on a private X server (with a
# window manager), then again started minimized, and prints CPU time, share of
# one core and peak memory. For scale it also measures a bare Qt window that
# repaints a spot the size of the link light twenty times a second. Ends with
# the three figures per minute beside their goals and the shown window's ratio
# to that bare window.
# usage: bench/monitor_cpu.sh [SECONDS] [APP_DIR] [FLOOR_PROGRAM]
#        (60, build/app, build/bench/qt_repaint_floor)
set -euo pipefail
seconds=${1:-60}
app=$(cd "${2:-build/app}" && pwd)
floor=${3:-build/bench/qt_repaint_floor}
warmup=12

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server on a free display.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"
# A window manager, so that a minimized window really leaves the screen.
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }

measure() {
  local label=$1 minimized=$2
  local dir="$work/$label"
  mkdir -p "$dir"
  cp -r "$app/pictures" "$app/Mainsguard Help" "$dir/"
  if [ "$minimized" = 1 ]; then
    sed -i 's/^Show Minimize=.*/Show Minimize=1\r/' "$dir/pictures/Setting.env"
  fi
  mkfifo "$dir/simin"
  exec {hold}<>"$dir/simin"
  (cd "$dir" && exec "$app/upssim" --link "$dir/ports/com1" --verbose <"$dir/simin" >"$dir/sim.out" 2>&1) &
  local sim=$!
  pids+=($sim)
  for _ in $(seq 100); do [ -s "$dir/sim.out" ] && break; sleep 0.05; done
  (cd "$dir" && MAINSGUARD_DRY_RUN=1 exec "$app/mainsguard" >"$dir/monitor.out" 2>&1) &
  local monitor=$!
  pids+=($monitor)
  sleep "$warmup"
  local m0 s0 q0
  m0=$(cpu_ns "$monitor")
  s0=$(cpu_ns "$sim")
  q0=$(grep -c 'Q1' "$dir/sim.out" || true)
  sleep "$seconds"
  local m1 s1 q1 hwm rss
  m1=$(cpu_ns "$monitor")
  s1=$(cpu_ns "$sim")
  q1=$(grep -c 'Q1' "$dir/sim.out" || true)
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$monitor/status")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$monitor/status")
  per_minute[$label]=$(echo "($m1 - $m0) / 1000000 * 60 / $seconds" | bc -l)
  resident[$label]=$rss
  printf '%-10s monitor: %7.1f ms CPU in %s s = %6.3f %% of one core, peak RSS %s kB; simulator: %6.1f ms; %s status polls answered\n' \
    "$label" "$(echo "($m1 - $m0) / 1000000" | bc -l)" "$seconds" "$(echo "($m1 - $m0) / 10000000 / $seconds" | bc -l)" \
    "$hwm" "$(echo "($s1 - $s0) / 1000000" | bc -l)" "$((q1 - q0))"
  kill "$monitor" "$sim" 2>/dev/null || true
  wait "$monitor" "$sim" 2>/dev/null || true
  exec {hold}>&-
}

declare -A per_minute resident
measure shown 0
measure minimized 1

# The bare window both ways: the monitor sends its pixels over the socket;
# Qt's default is shared memory, which waits for the server on every flush.
bare_floor() {
  local how=$1
  shift
  env "$@" "$floor" >/dev/null 2>&1 &
  local bare=$!
  pids+=($bare)
  sleep 3
  local b0 b1
  b0=$(cpu_ns "$bare")
  sleep "$seconds"
  b1=$(cpu_ns "$bare")
  kill "$bare" 2>/dev/null || true
  wait "$bare" 2>/dev/null || true
  per_minute[$how]=$(echo "($b1 - $b0) / 1000000 * 60 / $seconds" | bc -l)
  printf '%-10s bare Qt window repainting a 102x8 spot 20 times a second (%s): %7.1f ms CPU in %s s = %6.3f %% of one core\n' \
    "scale" "$how" "$(echo "($b1 - $b0) / 1000000" | bc -l)" "$seconds" "$(echo "($b1 - $b0) / 10000000 / $seconds" | bc -l)"
}
bare_floor "pixels over the socket" QT_XCB_NO_MITSHM=1
bare_floor "shared memory"

printf '\n%-44s %12s %12s\n' "figure" "measured" "goal"
printf '%-44s %9.1f ms %9s ms\n' "CPU a minute, window minimized" "${per_minute[minimized]}" "<= 45"
printf '%-44s %9.1f ms %9s ms\n' "CPU a minute, window shown, light moving" "${per_minute[shown]}" "<= 150"
printf '%-44s %9.1f MB %9s MB\n' "resident memory, window shown" "$(echo "${resident[shown]} / 1024" | bc -l)" "<= 40"
floor=${per_minute["pixels over the socket"]}
printf '%-44s %9.2f x %12s\n' "shown / bare window floor (pixels by socket)" "$(echo "${per_minute[shown]} / $floor" | bc -l)" "-"
printf '%-44s %9.2f x %12s\n' "minimized / bare window floor" "$(echo "${per_minute[minimized]} / $floor" | bc -l)" "-"
