#!/usr/bin/env bash
# The demo: a measurement on the simulated laboratory. Installs what the build needs, builds
# the headless runner, writes the example experiment with the program's own code, and runs it
# against simulated instruments on gpiblink's emulated GPIB board: a source is stepped from 0
# to 2 V across a diode, a meter reads the diode's current at each step, every point goes to
# a data file and the curve to a graph, saved as a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${VORK_BUILD_DIR:-build}"
results="$root/$build/demo"
experiment="$results/diode-sweep.vke"

echo "== 1/4 Installing the Debian packages the build needs (tools/apt-packages.txt)"
bash tools/install-deps.sh

echo "== 2/4 Building vork-run and vork-make-example in $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target vork-run vork-make-example

echo "== 3/4 Writing the experiment $experiment"
rm -rf "$results"
mkdir -p "$results/outputs"
"$build/examples/vork-make-example" --diode "$experiment"
"$build/cli/vork-run" --list "$experiment" > "$results/diode-sweep-listing.txt"
sed -n '/^Command Listing$/,/^$/p' "$results/diode-sweep-listing.txt"

echo "== 4/4 Measuring: the simulated instruments of examples/sweep.yaml on the emulated GPIB board"
# The emulated board: gpiblink reads this configuration and serves the instruments itself.
cat > "$results/MBX488.INI" <<EOF
[CONFIG]
BACKEND=EMULATED
NI=0
SIMFILE=$root/examples/sweep.yaml
[GPIB0]
TIMEOUT=2000
EOF
status=0
MBX488_INI="$results/MBX488.INI" MBX488_LOCKDIR="$results" \
  "$build/cli/vork-run" --outputs "$results/outputs" "$experiment" || status=$?

echo
if [ "$status" -ne 0 ]; then
  echo "The run did not complete (exit status $status)."
  exit "$status"
fi
data="$results/diode-sweep.csv"
echo "The run ended with \"Experiment Complete\". The data file $data begins:"
head -n 6 "$data"
echo "  ... $(($(wc -l < "$data") - 1)) points in all"
echo
echo "Results:"
echo "  the experiment (open it in build/gui/vork): $experiment"
echo "  the data file (Output To File):             $data"
if [ -f "$results/outputs/DiodeCurve.png" ]; then
  echo "  the graph picture:                          $results/outputs/DiodeCurve.png (and .svg)"
fi
echo "  the graph's points as text:                 $results/outputs/DiodeCurve.txt"
echo "  the experiment listing:                     $results/diode-sweep-listing.txt"
