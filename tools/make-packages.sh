#!/usr/bin/env bash
# Builds the Debian packages (vork, vork-sim, libgpiblink1, libgpiblink-dev) from the install
# rules in packaging/, into OUTPUT_FOLDER (default build-packages/debs), and checks them with
# lintian (installed when missing).
#   tools/make-packages.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${VORK_PACKAGE_BUILD_DIR:-$root/build-packages}"
out="${1:-$build/debs}"
bash tools/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb
# lintian's errors fail the build; its warnings are shown.
command -v lintian >/dev/null 2>&1 || apt-get install -y lintian >/dev/null
lintian --fail-on error --tag-display-limit 0 "$out"/*.deb
