#!/usr/bin/env bash
# Runs clang-format over the tracked C++ sources of the native tree (src/, context/, fuzz/) with
# the given options: `-i` rewrites them, `--dry-run --Werror` fails on any file that would change.
# Generated sources are left as their generator writes them.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
[[ -n $format ]] || { echo "clang-format not found (Debian: apt-get install clang-format)" >&2; exit 2; }

git ls-files -z -- 'src/*.cpp' 'src/*.h' 'src/*.cpp.in' 'context/*.cpp' 'context/*.h' 'context/*.cpp.in' \
  'fuzz/*.cpp' 'fuzz/*.h' ':!context/src/window_icon_data.cpp' |
  xargs -0 "$format" "$@"
