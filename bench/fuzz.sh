#!/usr/bin/env bash
# Fuzzes the monitor's input paths with libFuzzer (clang, address and
# undefined-behaviour sanitizers) in a build folder of its own, then prints
# per target the executions, coverage and findings. Each target starts from
# its checked-in corpus (tests/fuzz/corpus/<target>); new inputs that reach
# new code go to build-fuzz/corpus/<target>, findings to build-fuzz/findings.
# usage: bench/fuzz.sh [RUNS] [SECONDS] [TARGET...]
#        (10000000 executions, at most 3600 s each, all four targets)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000}
seconds=${2:-3600}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(answers serial_lines usb_reports settings_file)
build=build-fuzz

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMG_FUZZ=ON >/dev/null
fi
nice cmake --build "$build" --target "${targets[@]/#/fuzz_}" -- -j2 >/dev/null

export QT_QPA_PLATFORM=offscreen
# -timeout=60: a machine shared with builds stalls one input for seconds now
# and then; a real hang still ends the run.
# Qt's own leaks at exit are not ours; the monitor's would show in the soak.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings"
# Targets run side by side, one a core (MG_FUZZ_JOBS to change).
jobs=${MG_FUZZ_JOBS:-$(nproc)}
run_target() {
  local t=$1 corpus="$build/corpus/$1" log="$build/fuzz_$1.log" start elapsed execs cov ft found rate
  mkdir -p "$corpus"
  # The findings of an earlier run were fixed and copied into the corpus, or
  # are found again now.
  rm -f "$build/findings/$t-"*
  # A USB input is up to one report a piece, each a second of the monitor's
  # time; longer inputs only make each execution slower.
  local max_len=4096
  [ "$t" = usb_reports ] && max_len=1024
  start=$(date +%s)
  nice "$build/tests/fuzz/fuzz_$t" -runs="$runs" -max_total_time="$seconds" -max_len="$max_len" -timeout=60 \
    -artifact_prefix="$build/findings/$t-" -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1 || true
  elapsed=$(( $(date +%s) - start ))
  execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log" | tail -1)
  rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  found=$(ls "$build/findings" | grep -c "^$t-" || true)
  printf '%-14s %12s %8s %8s %8s %9s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$elapsed" \
    "$found (log: $log)" >"$build/result_$t"
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_target "$t" &
done
wait
printf '%-14s %12s %8s %8s %8s %9s %s\n' target executions exec/s cov ft seconds findings
for t in "${targets[@]}"; do cat "$build/result_$t"; done
# A finding is a fault: the run fails until it is fixed and its input joins the corpus.
for t in "${targets[@]}"; do
  if ls "$build/findings/$t-"* >/dev/null 2>&1; then exit 1; fi
done
