#!/usr/bin/env bash
# Builds everything and runs every test: page types and unit tests, native unit tests (plain and
# under sanitizers), a short fuzzing run of the native readers, then the end-to-end tests in the
# real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

npm run typecheck
npm run lint
npm run format:check
npm run lint:rules
npm test

jobs=$(nproc)
# build/ and build-asan/ are the tests' own; scripts/start.sh builds in build-release/.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORLUNE_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The native readers of page input under libFuzzer, AddressSanitizer and UBSan: 20 s per target.
fuzz/run.sh 20

# The real window under Xvfb, driven through WebKitWebDriver (both started and stopped by the run).
npm run e2e
