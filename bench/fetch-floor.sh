#!/usr/bin/env bash
# Builds fetch-floor.c and runs it N times (default 3) under a private Xvfb and session bus;
# prints one JSON line per run: greet_mean (ms per call), wr_median (1 MiB up then back), w, r,
# native_us (the handler's mean time per greet). With --contract the answers carry the headers
# the editor's channel must send and the 1 MiB is saved to disk and read back as the editor does.
# Any further arguments go to the program: --page FOLDER (the calls made from that page, e.g.
# build-release/page, with the editor's rendering settings), --warmup N (untimed calls, default 50),
# --bridge FILE (the greets made through the editor's bridge script, src/channel/bridge.js, to a
# handler that makes the editor's engine calls).
# Usage: bench/fetch-floor.sh [N] [--contract] [--page FOLDER] [--warmup N] [--bridge FILE]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-3}"
shift $(( $# > 0 ? 1 : 0 ))
out="$(mktemp -d /tmp/fetch-floor.XXXXXX)"
trap 'rm -rf "$out"' EXIT
args=()
if [[ "${1:-}" == "--contract" ]]; then
  mkdir -p "$out/files"
  args=(--contract "$out/files")
  shift
fi
for a in "$@"; do
  # A folder or file given relative to here is made absolute: the program runs from elsewhere.
  if [[ -d "$a" ]]; then args+=("$(cd "$a" && pwd)");
  elif [[ -f "$a" ]]; then args+=("$(cd "$(dirname "$a")" && pwd)/$(basename "$a")");
  else args+=("$a"); fi
done
gcc -std=c11 -O2 -Wall -o "$out/fetch-floor" "$here/fetch-floor.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
for _ in $(seq "$runs"); do
  HOME="$out/home" GSETTINGS_BACKEND=memory timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- "$out/fetch-floor" "${args[@]}" 2>/dev/null | sed -n 's/^BARE //p'
done
