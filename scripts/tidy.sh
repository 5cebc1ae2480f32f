#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the native sources in src/ and context/, as
# build/ compiles them, and prints every finding once, then a count per check. Fails when there
# is any finding. Configures build/ first if it has no compilation database yet.
#
#   scripts/tidy.sh                    every source, on $(nproc) cores
#   TIDY_JOBS=4 scripts/tidy.sh src/services/fs_service.cpp src/channel/channel.cpp
set -euo pipefail
cd "$(dirname "$0")/.."

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[[ -n $tidy ]] || { echo "tidy: clang-tidy not found (Debian: apt-get install clang-tidy)" >&2; exit 2; }
[[ -f build/compile_commands.json ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if (($#)); then
  files=("$@")
else
  # The sources the build compiles, less the ones it generates into build/.
  mapfile -t files < <(jq -r '.[].file' build/compile_commands.json | sed "s|^$PWD/||" |
    grep -E '^(src|context)/' | sort -u)
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shim=$PWD/scripts/tidy/source_location.h
export tidy shim out
printf '%s\n' "${files[@]}" | xargs -P "${TIDY_JOBS:-$(nproc)}" -I{} bash -c \
  '"$tidy" -p build --quiet --extra-arg=-include"$shim" "$1" >"$out/$(echo "$1" | tr / _).log" 2>&1 || true' _ {}

# A header's finding shows up once per file that includes it: keep one of each.
findings=$(cat "$out"/*.log | grep -E '^[^ ].*: (warning|error): .*\[[a-zA-Z0-9.,-]+\]$' | sort -u || true)
if [[ -z $findings ]]; then
  echo "tidy: ${#files[@]} files, no findings"
  exit 0
fi
printf '%s\n' "$findings" | sed "s|^$PWD/||"
echo
echo "tidy: ${#files[@]} files, $(printf '%s\n' "$findings" | wc -l) findings by check:"
printf '%s\n' "$findings" | sed -E 's/.*\[([^]]+)\]$/\1/' | sort | uniq -c | sort -rn
exit 1
