#!/usr/bin/env bash
# Builds fetch-floor.c and runs it N times (default 3) under a private Xvfb and session bus;
# prints one JSON line per run: greet_mean (ms per call), wr_median (1 MiB up then back), w, r,
# native_us (the handler's mean time per greet). With --contract the answers carry the headers
# the editor's channel must send and the 1 MiB is saved to disk and read back as the editor does.
# Usage: bench/fetch-floor.sh [N] [--contract]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-3}"
out="$(mktemp -d /tmp/fetch-floor.XXXXXX)"
trap 'rm -rf "$out"' EXIT
args=()
if [[ "${2:-}" == "--contract" ]]; then
  mkdir -p "$out/files"
  args=(--contract "$out/files")
fi
gcc -std=c11 -O2 -Wall -o "$out/fetch-floor" "$here/fetch-floor.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
for _ in $(seq "$runs"); do
  HOME="$out/home" GSETTINGS_BACKEND=memory timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- "$out/fetch-floor" "${args[@]}" 2>/dev/null | sed -n 's/^BARE //p'
done
