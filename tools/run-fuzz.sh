#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a while (default 20 s; first argument
# overrides). Crashes are left as crash-* files in build-fuzz/fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
bash tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORK_BUILD_FUZZ=ON -DVORK_BUILD_TESTS=OFF -DVORK_BUILD_GUI=OFF
cmake --build build-fuzz -j"$(nproc)" --target vork_fuzzers
root="$(pwd)"
cd build-fuzz/fuzzers
for f in fuzz_*; do
  [ -x "$f" ] || continue
  echo "== $f (${seconds}s)"
  mkdir -p "corpus-$f"
  # Seed folders live beside the target's sources (fuzz/<area>/seeds).
  seeds=()
  for d in "$root"/fuzz/*/seeds; do
    grep -qs "$f" "$(dirname "$d")/CMakeLists.txt" && seeds+=("$d")
  done
  ./"$f" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    "corpus-$f" "${seeds[@]}" 2>&1 | tail -n 2
done
