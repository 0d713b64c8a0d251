#!/usr/bin/env bash
# The demo: installs what the build needs, builds the headless runner and runs the example
# experiment with it. Prints each step and where the results went.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${VORK_BUILD_DIR:-build}"
results="$build/demo"
example="examples/flow-demo.vke"

echo "== 1/4 Installing the Debian packages the build needs (tools/apt-packages.txt)"
bash tools/install-deps.sh

echo "== 2/4 Building vork-run in $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target vork-run

echo "== 3/4 The example experiment $example"
mkdir -p "$results"
"$build/cli/vork-run" --list "$example" > "$results/flow-demo-listing.txt"
sed -n '/^Command Listing$/,/^$/p' "$results/flow-demo-listing.txt"

echo "== 4/4 Running it: vork-run --values $example"
status=0
"$build/cli/vork-run" --values "$example" | tee "$results/flow-demo-values.txt" || status=$?

echo
if [ "$status" -eq 0 ]; then
  echo "The run ended with \"Experiment Complete\"; the lines after it are the variables' final values."
else
  echo "The run did not complete (exit status $status)."
fi
echo "Results:"
echo "  listing of the experiment:     $root/$results/flow-demo-listing.txt"
echo "  final values of its variables: $root/$results/flow-demo-values.txt"
echo "  the runner itself:             $root/$build/cli/vork-run (vork-run --help)"
exit "$status"
