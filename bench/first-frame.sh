#!/usr/bin/env bash
# first-frame.sh — launch to first frame and PSS of the editor beside the bare program, in one
# sitting: the floor with its default settings, the floor with compositing off (the platform's
# limit for any page), and the editor (plus any other builds given, e.g. an older one).
# The runs are interleaved round by round so that a change in the machine's load hits all
# programs alike; the ratios of the medians are what to compare.
#
# Usage: bench/first-frame.sh [-n RUNS] [--locale fr|en] [--shot DIR] [--page-floor] [EDITOR...]
#   EDITOR       editor executables (default build-release/orlune-configurator)
#   -n RUNS      measured rounds (default 7), after one uncounted warm-up round
#   --locale L   run the editor under a French or English locale (built into a temp folder)
#   --shot DIR   save the settled frame of each program's first measured run as DIR/<label>.png
#   --page-floor also the bare program with the editor's rendering settings: "floor-sw" on its own
#                page, "page-floor" serving the editor's built page (build-release/page, see
#                page-floor.c). Editor beside page-floor is the editor's own start-up; page-floor
#                beside floor-sw is what the page's first frame costs in any program.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"

runs=7 locale="" shots="" page_floor=0
editors=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2;;
    --locale) locale="$2"; shift 2;;
    --shot) shots="$2"; shift 2;;
    --page-floor) page_floor=1; shift;;
    -h|--help) sed -n '2,17p' "$0"; exit 0;;
    *) editors+=("$1"); shift;;
  esac
done
[ ${#editors[@]} -gt 0 ] || editors=("$repo/build-release/orlune-configurator")
for e in "${editors[@]}"; do [ -x "$e" ] || { echo "first-frame.sh: no executable $e" >&2; exit 2; }; done

work="$(mktemp -d /tmp/first-frame.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$here/build-floor.sh" "$work/floor" >/dev/null

# The editor keeps its storage in HOME: a fresh one per sitting keeps a stored language out.
editor_env=(HOME="$work/home" GSETTINGS_BACKEND=memory)
mkdir -p "$work/home"
case "$locale" in
  "") ;;
  fr|en)
    name=$([ "$locale" = fr ] && echo fr_FR || echo en_US)
    mkdir -p "$work/locales"
    localedef -i "$name" -f UTF-8 "$work/locales/$name.UTF-8"
    editor_env+=(LOCPATH="$work/locales" LANGUAGE="$name" LC_ALL="$name.UTF-8" LANG="$name.UTF-8");;
  *) echo "first-frame.sh: --locale fr or en" >&2; exit 2;;
esac

# label | detection | environment | command
programs=("floor|color:1fa35c||$work/floor/floor"
          "floor-nocomp|color:1fa35c|WEBKIT_DISABLE_COMPOSITING_MODE=1|$work/floor/floor")
if [ "$page_floor" = 1 ]; then
  [ -f "$repo/build-release/page/index.html" ] || { echo "first-frame.sh: no build-release/page" >&2; exit 2; }
  gcc -std=c11 -O2 -Wall -o "$work/page-floor" "$here/page-floor.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
  # What the editor sets for itself when compositing is off (src/platform/render_env.h).
  software="WEBKIT_DISABLE_COMPOSITING_MODE=1 GDK_GL=disable"
  programs+=("floor-sw|color:1fa35c|$software|$work/floor/floor"
             "page-floor|nonbw|$software ${editor_env[*]} PAGE_FLOOR_DIR=$repo/build-release/page|$work/page-floor")
fi
i=0
for e in "${editors[@]}"; do
  label=$([ $i = 0 ] && echo editor || echo "editor$i")
  programs+=("$label|nonbw|${editor_env[*]}|$e")
  i=$((i + 1))
done

results="$work/runs.jsonl"
one() {   # one run of one program: $1 = entry, $2 = warm-up runs, $3 = screenshot or ""
  IFS='|' read -r label detect envs cmd <<<"$1"
  local extra=()
  [ -n "$3" ] && extra=(--shot "$3")
  # shellcheck disable=SC2086  # the environment list is words on purpose
  env $envs "$here/measure.sh" -n 1 -w "$2" -l "$label" --detect "$detect" -o "$results" "${extra[@]}" -- "$cmd" \
    > /dev/null
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for p in "${programs[@]}"; do one "$p" 1 "" 2>/dev/null; done   # warm the page cache
: > "$results"
[ -n "$shots" ] && mkdir -p "$shots"
# PSS splits a shared page among all processes that map it: another engine program running
# meanwhile takes a share of the engine's libraries and every row here reads smaller.
others=0
for r in $(seq 1 "$runs"); do
  for p in "${programs[@]}"; do
    shot=""
    [ -n "$shots" ] && [ "$r" = 1 ] && shot="$shots/${p%%|*}.png"
    pgrep -f 'WebKit(Web|Network)Process' >/dev/null && others=$((others + 1))
    one "$p" 0 "$shot"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
if [ "$others" -gt 0 ]; then
  echo "WebKit processes were running before $others of $((runs * ${#programs[@]})) runs: if they" \
    "were another program's, the PSS figures are low (bench/memory-alone.sh reads them without)" >&2
fi

# Besides the ratio of the medians, the median of the ratios within a round: each round runs the
# programs back to back, so a shift in the machine's load cancels out of its ratio.
jq -s -r '
  def median: sort as $s | ($s | length) as $n |
    if $n % 2 == 1 then $s[($n - 1) / 2] else ($s[$n / 2 - 1] + $s[$n / 2]) / 2 end;
  def stats(f): map(f) | sort | {min: .[0], median: median, max: .[-1]};
  def r2: . * 100 | round / 100;
  map(select(.kind == "run")) as $all |
  ($all | group_by(.label) | map({key: .[0].label, value: map(.first_paint_ms)}) | from_entries) as $paints |
  def paired($name; $base): [range(0; [($paints[$name] | length), ($paints[$base] | length)] | min)
    | $paints[$name][.] / $paints[$base][.]] | median | r2;
  $all | group_by(.label) | map({label: .[0].label, n: length,
    failed: (map(select(.rc != 0)) | length), paint: stats(.first_paint_ms), pss: stats(.pss_kb)}) as $rows |
  ($rows | map(select(.label == "floor")) | .[0]) as $floor |
  ($rows | map(select(.label == "floor-nocomp")) | .[0]) as $limit |
  (["program", "runs", "failed", "paint median", "min", "max", "x floor", "x limit",
    "paired x floor", "paired x limit", "PSS median kB", "x floor"] | @tsv),
  ($rows | sort_by(.label) | .[] |
    [.label, .n, .failed, .paint.median, .paint.min, .paint.max,
     (.paint.median / $floor.paint.median | r2), (.paint.median / $limit.paint.median | r2),
     paired(.label; "floor"), paired(.label; "floor-nocomp"),
     .pss.median, (.pss.median / $floor.pss.median | r2)] | @tsv)
' "$results" | column -t -s $'\t'

# Where the memory is: median PSS of each kind of process (the engine's web and network
# processes; everything else is the program's own UI process).
echo
jq -s -r '
  def median: sort as $s | ($s | length) as $n |
    if $n % 2 == 1 then $s[($n - 1) / 2] else ($s[$n / 2 - 1] + $s[$n / 2]) / 2 end;
  def kind: if test("^WebKitWebProc") then "web" elif test("^WebKitNetwork") then "network" else "ui" end;
  def part($k): map([.procs[] | select(.comm | kind == $k) | .pss_kb] | add // 0) | median;
  (["program", "UI PSS kB", "web PSS kB", "network PSS kB"] | @tsv),
  (map(select(.kind == "run")) | group_by(.label) | .[] |
    [.[0].label, part("ui"), part("web"), part("network")] | @tsv)
' "$results" | column -t -s $'\t'
