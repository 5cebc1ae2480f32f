#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each one for the given number of seconds on a scratch copy of its seed corpus, so the
# repository never receives new corpus files. Fails when a target crashes, leaks, breaks one of
# its properties, runs out of memory or spends longer than FUZZ_TIMEOUT seconds on one input;
# the input that did it is kept under <build>/artifacts. Prints the executions of every target.
#
#   fuzz/run.sh 20                      every target, 20 s each
#   fuzz/run.sh 600 path_pattern        one target
#   FUZZ_PARALLEL=4 fuzz/run.sh 900     up to four targets at a time
#
# FUZZ_BUILD_DIR (default build-fuzz), FUZZ_TIMEOUT (default 5), FUZZ_FLAGS (more libFuzzer flags).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh <seconds> [target...]}
shift
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
parallel=${FUZZ_PARALLEL:-1}
timeout=${FUZZ_TIMEOUT:-5}
read -r -a flags <<<"${FUZZ_FLAGS:-}"

if (($#)); then
  targets=("$@")
else
  targets=()
  for f in fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

CXX=${CXX_FUZZ:-clang++} cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

run_one() {
  local t=$1 dict=()
  [[ -f fuzz/dict/$t.dict ]] && dict=(-dict="$PWD/fuzz/dict/$t.dict")
  mkdir -p "$scratch/$t/corpus"
  cp fuzz/corpus/"$t"/* "$scratch/$t/corpus/"
  local rc=0
  # Run inside the scratch folder: libFuzzer writes crash and timeout inputs to its working folder.
  (cd "$scratch/$t" && "$build/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" \
    -print_final_stats=1 -artifact_prefix="$scratch/$t/" "${dict[@]}" "${flags[@]}" corpus) \
    >"$scratch/$t/log" 2>&1 || rc=$?
  echo "$rc" >"$scratch/$t/rc"
}

running=0
for t in "${targets[@]}"; do
  [[ -x $build/fuzz_$t ]] || { echo "fuzz: no target $t" >&2; exit 2; }
  run_one "$t" &
  if ((++running >= parallel)); then
    wait -n
    ((running--))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  log=$scratch/$t/log
  rc=$(cat "$scratch/$t/rc")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [[ $rc == 0 ]]; then
    echo "fuzz: $t: ${execs:-?} executions in ${took:-$seconds}s, ${last:-no coverage line}, no failure"
  else
    failed=1
    echo "fuzz: $t FAILED (exit $rc) after ${execs:-?} executions, ${last:-no coverage line}"
    grep -E 'ERROR|property broken|SUMMARY|Test unit written' "$log" | head -20 | sed 's/^/  /' ||
      true
    for a in "$scratch/$t"/{crash,leak,timeout,oom,slow-unit}-*; do
      [[ -e $a ]] || continue
      cp "$a" "$build/artifacts/$t-$(basename "$a")"
      echo "  input kept: $build/artifacts/$t-$(basename "$a")"
    done
  fi
done
exit "$failed"
