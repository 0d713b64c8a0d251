#!/bin/bash
# Counts the work of each step of the big-experiment benchmark (read, list, write, run to the
# end, destroy) at 10,000 and 100,000 commands under callgrind: instructions, and misses of a
# simulated last-level cache of 16 MB (32 KB first level), the same on every machine. The
# times of vork_bench_files move with the machine's load and caches; these counts show how
# the work itself grows, and how much of it has to come from memory.
#
#   bash bench/files/count-big-steps.sh [BUILD_DIR]     (default: build; needs valgrind)
#
# The build needs the benchmarks (-DVORK_BUILD_BENCH=ON); an optimised build type counts what
# users run. Takes a few minutes.
set -euo pipefail

build=${1:-build}
steps_bin=$build/bench/files/vork-big-steps
make_bin=$build/bench/files/vork-make-big
for b in "$steps_bin" "$make_bin"; do
  [ -x "$b" ] || { echo "count-big-steps: $b is missing (build with -DVORK_BUILD_BENCH=ON)" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "count-big-steps: needs valgrind (apt-get install valgrind)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_bin" 50 10 "$work/10000.vke" >/dev/null
"$make_bin" 200 25 "$work/100000.vke" >/dev/null

# Step name and the function whose calls callgrind counts (the run's work is the worker's).
steps=("read:*StepRead(*" "list:*StepList(*" "write:*StepWrite(*" "run:*TExperimentThread::Execute(*"
       "destroy:*StepDestroy(*")

count() { # size step function; leaves the exit status beside the counts
  local rc=0
  valgrind --tool=callgrind --cache-sim=yes --I1=32768,8,64 --D1=32768,8,64 --LL=16777216,16,64 \
    --toggle-collect="$3" --callgrind-out-file="$work/$2.$1.out" "$steps_bin" "$work/$1.vke" \
    >/dev/null 2>"$work/$2.$1.log" || rc=$?
  echo "$rc" >"$work/$2.$1.rc"
}

for size in 10000 100000; do
  for entry in "${steps[@]}"; do
    count "$size" "${entry%%:*}" "${entry#*:}" &
    # Two at a time: the 100,000-command read takes about a minute under callgrind.
    [ "$(jobs -rp | wc -l)" -lt 2 ] || wait -n
  done
done
wait
for size in 10000 100000; do
  for entry in "${steps[@]}"; do
    step=${entry%%:*}
    if [ "$(cat "$work/$step.$size.rc" 2>/dev/null)" != 0 ]; then
      echo "count-big-steps: the $step step of the $size-command experiment failed:" >&2
      cat "$work/$step.$size.log" >&2
      exit 1
    fi
  done
done

# callgrind_annotate's totals: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw.
totals() { callgrind_annotate "$work/$1.$2.out" | awk '/PROGRAM TOTALS/ { gsub(",", ""); print $1, $15 + $17 }'; }

printf '| step | instructions 10,000 / 100,000 | ratio | last-level misses 10,000 / 100,000 |\n'
printf '|---|---|---|---|\n'
for entry in "${steps[@]}"; do
  step=${entry%%:*}
  read -r ir_s miss_s < <(totals "$step" 10000)
  read -r ir_l miss_l < <(totals "$step" 100000)
  awk -v s="$step" -v a="$ir_s" -v b="$ir_l" -v c="$miss_s" -v d="$miss_l" 'BEGIN {
    printf "| %s | %.1f M / %.1f M | %.2f | %d / %d |\n", s, a / 1e6, b / 1e6, b / a, c, d }'
done
