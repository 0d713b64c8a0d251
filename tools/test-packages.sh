#!/usr/bin/env bash
# Installs the Debian packages into a throw-away Debian 12 root made with debootstrap and uses
# them there as a lab would: vork-run on an installed example, the desktop program started
# offscreen on it and closed, and a small C program built against libgpiblink-dev through
# pkg-config that asks an emulated instrument for its identity. Needs root and a Debian mirror.
#   tools/test-packages.sh [DEB_FOLDER]    (default: build them with tools/make-packages.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "test-packages: needs root (debootstrap and chroot)" >&2
  exit 2
fi
debs="${1:-}"
if [ -z "$debs" ]; then
  bash tools/make-packages.sh
  debs="${VORK_PACKAGE_BUILD_DIR:-build-packages}/debs"
fi
debs="$(cd "$debs" && pwd)"
command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null
mirror="${VORK_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
root="$(mktemp -d /tmp/vork-debroot.XXXXXX)"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mkdir -p "$root/debs"
cp "$debs"/*.deb "$root/debs/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt-get install the packages (and what they depend on)"
in_root apt-get update -q >/dev/null
in_root bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q /debs/*.deb gcc libc6-dev pkg-config >/dev/null'
in_root dpkg -l vork vork-sim libgpiblink1 libgpiblink-dev | tail -n 4

echo "== vork-run --values on an installed example"
in_root vork-run --values /usr/share/vork/examples/flow-demo.vke | tee "$root/values.txt"
grep -q "Experiment Complete" "$root/values.txt"

echo "== the desktop program, offscreen, with the example; then closed"
in_root bash -c '
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime; mkdir -p -m 700 $XDG_RUNTIME_DIR
  vork /usr/share/vork/examples/flow-demo.vke & pid=$!
  sleep 5
  kill -0 $pid || { echo "vork ended by itself"; wait $pid; exit 1; }
  kill -TERM $pid; wait $pid || true
  echo "vork ran and closed"'

echo "== a C program against libgpiblink-dev (pkg-config), asking an emulated meter"
cat >"$root/tmp/idn.c" <<'C'
#include <gpiblink.h>
#include <stdio.h>
int main(void) {
  char reply[256] = {0};
  int status = 0, length = 0;
  ieee488_send(22, "*IDN?", 5, &status);
  ieee488_enter(reply, 255, &length, 22, &status);
  printf("%s\n", reply);
  return length > 0 ? 0 : 1;
}
C
in_root bash -c 'cd /tmp && gcc idn.c $(pkg-config --cflags --libs gpiblink) -o idn &&
  MBX488_INI=/usr/share/vork/examples/MBX488.INI ./idn'
echo "== the packages install and run on a clean Debian 12 root"
