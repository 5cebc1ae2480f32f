#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release, in build-release/) and starts it (needs a
# display; without one, run it under xvfb-run). Only the editor is built, with the page and the
# asset table it embeds; `cmake --build build-release` builds the rest there (the test programs,
# the probe the benchmarks run). The tests build in build/ and build-asan/, so neither script
# makes the other rebuild.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
cmake --build build-release --target orlune-configurator -j"$(nproc)"
exec build-release/orlune-configurator "$@"
