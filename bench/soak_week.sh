#!/usr/bin/env bash
# A week of power trouble in virtual time (the soak test, seven days long).
# usage: bench/soak_week.sh [DAYS] [SEED] [TEST_PROGRAM]
#        (7, a random seed, build/tests/soak/test_soak); the seed is printed
#        so that a failure can be run again. Resident memory may grow by at
#        most MG_SOAK_RSS_MARGIN_KB (8192) from the first simulated hour to
#        the end; the test fails otherwise.
set -euo pipefail
days=${1:-7}
seed=${2:-$(( (RANDOM << 15) | RANDOM ))}
program=${3:-build/tests/soak/test_soak}
margin=${MG_SOAK_RSS_MARGIN_KB:-8192}
echo "soak: $days simulated days, MG_SOAK_SEED=$seed, resident memory margin $margin kB"
start=$(date +%s)
MG_SOAK_DAYS=$days MG_SOAK_SEED=$seed MG_SOAK_RSS_MARGIN_KB=$margin QT_QPA_PLATFORM=offscreen "$program" --gtest_brief=1
echo "soak: $(( $(date +%s) - start )) s of real time for $days days (load average $(cut -d' ' -f1-3 /proc/loadavg))"
