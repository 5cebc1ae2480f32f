#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it (needs a display; without one, run
# it under xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if [[ -x build/orlune-configurator ]]; then
  exec build/orlune-configurator "$@"
fi
echo "start: the page is built (build/page); the native window is not part of the build yet."
