#!/usr/bin/env bash
# Builds the bare WebKitGTK program (bare.c, the echo page embedded) into OUTDIR/bare.
# Usage: build-bare.sh OUTDIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:?usage: build-bare.sh OUTDIR}"
mkdir -p "$out"
( cd "$here" && xxd -i echo.html ) > "$out/echo_html.h"
gcc -std=c11 -O2 -Wall -o "$out/bare" "$here/bare.c" -I"$out" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
echo "built $out/bare"
