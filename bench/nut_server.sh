#!/usr/bin/env bash
# What the network server costs the monitor: the whole monitor (minimized, on
# a private X server) polls the simulator on COM1 with its server on loopback,
# first with no client for SECONDS, then with 16 clients that each ask for
# ups.status once a second, as many followers' upsmon would. Prints the
# monitor's CPU time (all its threads) both ways, the difference per minute,
# then how long after the mains fails upsc sees OB (five times), and last the
# polls the monitor makes and its memory while bad clients hammer the server
# (100 connections at a time, megabyte lines, garbage, hang-ups mid-line).
# usage: bench/nut_server.sh [SECONDS] [APP_DIR]   (60, build/app)
set -euo pipefail
seconds=${1:-60}
app=$(cd "${2:-build/app}" && pwd)
port=$((20000 + RANDOM % 20000))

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
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# CPU time of every thread of a process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }

dir="$work/app"
mkdir -p "$dir"
cp -r "$app/pictures" "$app/Mainsguard Help" "$dir/"
sed -i 's/^Show Minimize=.*/Show Minimize=1\r/' "$dir/pictures/Setting.env"
printf '[server]\nenabled=true\nlisten=127.0.0.1\nport=%s\nname=ups\n[users]\nmonuser=bench\n' "$port" \
  >"$dir/pictures/Network.ini"
mkfifo "$dir/simin"
exec {sim_in}<>"$dir/simin"
(cd "$dir" && exec "$app/upssim" --link "$dir/ports/com1" --verbose <"$dir/simin" >"$dir/sim.out" 2>&1) &
pids+=($!)
for _ in $(seq 100); do [ -s "$dir/sim.out" ] && break; sleep 0.05; done
(cd "$dir" && MAINSGUARD_DRY_RUN=1 exec "$app/mainsguard" >"$dir/monitor.out" 2>&1) &
monitor=$!
pids+=($monitor)
for _ in $(seq 300); do upsc "ups@127.0.0.1:$port" ups.status >/dev/null 2>&1 && break; sleep 0.1; done
sleep 5

run_for() {
  local c0 c1
  c0=$(cpu_ns "$monitor")
  sleep "$seconds"
  c1=$(cpu_ns "$monitor")
  echo $((c1 - c0))
}

idle=$(run_for)
python3 - "$port" "$seconds" >"$work/clients.out" 2>&1 <<'PY' &
import socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2]) + 5
clients = [socket.create_connection(("127.0.0.1", port)) for _ in range(16)]
answers, end = 0, time.time() + seconds
while time.time() < end:
    for c in clients:
        c.sendall(b"GET VAR ups ups.status\n")
    for c in clients:
        if c.recv(256).startswith(b"VAR ups ups.status"):
            answers += 1
    time.sleep(1)
print(answers)
PY
pids+=($!)
sleep 2
busy=$(run_for)
wait "${pids[-1]}" || true
answered=$(cat "$work/clients.out")

printf 'no client:          %7.1f ms CPU in %s s\n' "$(echo "$idle / 1000000" | bc -l)" "$seconds"
printf '16 clients polling: %7.1f ms CPU in %s s (%s answers)\n' "$(echo "$busy / 1000000" | bc -l)" "$seconds" \
  "$answered"
printf 'the clients cost:   %7.1f ms CPU per minute (limit 100 ms)\n' \
  "$(echo "($busy - $idle) / 1000000 * 60 / $seconds" | bc -l)"

# Mains failure to OB as upsc sees it, polling every 50 ms.
for round in 1 2 3 4 5; do
  echo "mains off" >&"$sim_in"
  start=$(date +%s%N)
  until upsc "ups@127.0.0.1:$port" ups.status 2>/dev/null | grep -q '^OB'; do sleep 0.05; done
  printf 'mains failure %s: OB seen by upsc after %4d ms\n' "$round" $((($(date +%s%N) - start) / 1000000))
  echo "mains on" >&"$sim_in"
  until upsc "ups@127.0.0.1:$port" ups.status 2>/dev/null | grep -q '^OL'; do sleep 0.05; done
  sleep 3
done

# Bad clients for SECONDS/3 seconds, against the same time just before.
polls() { grep -c 'Q1' "$dir/sim.out" || true; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$monitor/status"; }
span=$((seconds / 3))
p0=$(polls)
sleep "$span"
quiet=$(($(polls) - p0))
r0=$(rss)
python3 - "$port" "$span" <<'PY' &
import socket, sys, time
port, end = int(sys.argv[1]), time.time() + float(sys.argv[2])
def connect():
    try:
        return socket.create_connection(("127.0.0.1", port), timeout=2)
    except OSError:
        return None
while time.time() < end:
    crowd = [c for c in (connect() for _ in range(100)) if c]
    for i, c in enumerate(crowd):
        try:
            if i % 4 == 0:
                c.sendall(b"A" * (1 << 20) + b"\n")
            elif i % 4 == 1:
                c.sendall(bytes(range(256)) * 3 + b"\n")
            elif i % 4 == 2:
                c.sendall(b"GET VAR ups ups.sta")
            else:
                c.sendall(b"LIST VAR ups\n" * 50)
        except OSError:
            pass
    for c in crowd:
        c.close()
PY
abuser=$!
pids+=($abuser)
p1=$(polls)
sleep "$span"
busy_polls=$(($(polls) - p1))
wait "$abuser" || true
r1=$(rss)
printf 'status polls answered in %s s: %s quiet, %s under bad clients; monitor RSS %s kB before, %s kB after\n' \
  "$span" "$quiet" "$busy_polls" "$r0" "$r1"
