#!/usr/bin/env bash
# CPU use of upssim while a host polls it once a second for its status, as the
# monitor does: one "Q1\r" a second on its pseudo-terminal, each answer read.
# usage: bench/upssim_cpu.sh [UPSSIM [SECONDS]]   (build/app/upssim, 60)
set -euo pipefail
upssim=${1:-build/app/upssim}
seconds=${2:-60}

work=$(mktemp -d)
mkfifo "$work/in"
exec 3<>"$work/in"  # keeps upssim's standard input open: its end would stop it
"$upssim" <"$work/in" >"$work/out" &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 100); do
  [ -s "$work/out" ] && break
  sleep 0.05
done
port=$(head -n 1 "$work/out")
exec 4<>"$port"
stty -F "$port" raw -echo 2400

# Nanoseconds on a CPU (scheduler statistics), as exact as the kernel keeps it.
cpu_ns() { cut -d' ' -f1 "/proc/$pid/schedstat"; }

start_ns=$(cpu_ns)
start=$(date +%s.%N)
answered=0
for ((i = 0; i < seconds; i++)); do
  next=$(echo "$start + $i + 1" | bc)
  printf 'Q1\r' >&4
  if IFS= read -r -t 2 -N 47 -u 4 line && [ ${#line} -eq 47 ]; then
    answered=$((answered + 1))
  fi
  now=$(date +%s.%N)
  wait_s=$(echo "$next - $now" | bc)
  if [ "$(echo "$wait_s > 0" | bc)" -eq 1 ]; then sleep "$wait_s"; fi
done
end=$(date +%s.%N)
used_ns=$(($(cpu_ns) - start_ns))
rss_kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")

elapsed=$(echo "$end - $start" | bc)
echo "upssim: $seconds queries, $answered answered with 47 bytes"
printf 'CPU %.1f ms in %.1f s = %.4f %% of one core; %.3f ms a query; RSS %s kB\n' \
  "$(echo "$used_ns / 1000000" | bc -l)" "$elapsed" "$(echo "$used_ns / 10000000 / $elapsed" | bc -l)" \
  "$(echo "$used_ns / 1000000 / $seconds" | bc -l)" "$rss_kb"
