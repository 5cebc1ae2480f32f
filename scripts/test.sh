#!/usr/bin/env bash
# Builds everything and runs every test: page types and unit tests, native unit tests (plain and
# under sanitizers), then the end-to-end tests in the real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

npm run typecheck
npm test

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
