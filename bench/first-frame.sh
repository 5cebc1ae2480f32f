#!/usr/bin/env bash
# first-frame.sh — launch to first frame and PSS of the editor beside the bare program (bare.c),
# in one sitting: its echo page with default settings, with compositing off (the platform's limit
# for any page), and the editor (plus any other builds given). The runs are interleaved round by
# round, each under a fresh Xvfb and session bus, timed by xbench.c (bench/README.md).
#
# Usage: bench/first-frame.sh [-n RUNS] [--locale fr|en] [--shot DIR] [--page-floor] [EDITOR...]
#   EDITOR       editor executables (default build-release/orlune-configurator)
#   -n RUNS      measured rounds (default 7), after one uncounted warm-up round
#   --locale L   run the editor under a French or English locale (built into a temp folder)
#   --shot DIR   save the settled frame of each program's first measured run as DIR/<label>.png
#   --page-floor also the bare program with the editor's rendering settings: "floor-sw" on its own
#                page, "page-floor" serving the editor's built page (build-release/page, bare.c's
#                page mode). Editor beside page-floor is the editor's own start-up; page-floor
#                beside floor-sw is what the page's first frame costs in any program.
# Needs: Xvfb, dbus-daemon, gcc with libx11-dev and libxext-dev, jq, xxd, ImageMagick for --shot.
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
    -h|--help) sed -n '2,16p' "$0"; exit 0;;
    *) editors+=("$1"); shift;;
  esac
done
[ ${#editors[@]} -gt 0 ] || editors=("$repo/build-release/orlune-configurator")
for e in "${editors[@]}"; do [ -x "$e" ] || { echo "first-frame.sh: no executable $e" >&2; exit 2; }; done

work="$(mktemp -d /tmp/first-frame.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$here/build-bare.sh" "$work" >/dev/null
bare="$work/bare"
helper="/tmp/xbench-$(sha1sum "$here/xbench.c" | cut -c1-12)"   # cached by source hash
if [ ! -x "$helper" ]; then
  gcc -O2 -std=gnu11 -Wall -o "$helper.$$" "$here/xbench.c" -lX11 -lXext && mv "$helper.$$" "$helper"
fi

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

# label | detection | environment | executable | arguments
programs=("floor|color:1fa35c||$bare|echo"
          "floor-nocomp|color:1fa35c|WEBKIT_DISABLE_COMPOSITING_MODE=1|$bare|echo")
if [ "$page_floor" = 1 ]; then
  [ -f "$repo/build-release/page/index.html" ] || { echo "first-frame.sh: no build-release/page" >&2; exit 2; }
  # What the editor sets for itself when compositing is off (src/platform/render_env.h); the page
  # mode sets it too.
  software="WEBKIT_DISABLE_COMPOSITING_MODE=1 GDK_GL=disable"
  programs+=("floor-sw|color:1fa35c|$software|$bare|echo"
             "page-floor|nonbw|${editor_env[*]}|$bare|page $repo/build-release/page")
fi
i=0
for e in "${editors[@]}"; do
  label=$([ $i = 0 ] && echo editor || echo "editor$i")
  programs+=("$label|nonbw|${editor_env[*]}|$e|")
  i=$((i + 1))
done

results="$work/runs.jsonl"
stop_env() {
  [ -n "$DBUS_PID" ] && kill "$DBUS_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$DBUS_PID" ] && wait "$DBUS_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID="" DBUS_PID=""
}
start_env() {   # a fresh Xvfb and private session bus for one run
  : > "$work/dispfd"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -br -nolisten tcp -noreset 3>"$work/dispfd" >/dev/null 2>"$work/xvfb.err" &
  XVFB_PID=$!
  for _ in $(seq 1 1000); do [ -s "$work/dispfd" ] && break; sleep 0.01; done
  [ -s "$work/dispfd" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.err" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/dispfd")"
  : > "$work/busaddr"
  dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/busaddr" >/dev/null 2>&1 &
  DBUS_PID=$!
  for _ in $(seq 1 500); do [ -s "$work/busaddr" ] && break; sleep 0.01; done
  export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/busaddr")" NO_AT_BRIDGE=1
}
# One run of one program, in a subshell that holds its environment (Xvfb and the bus included):
# $1 = entry, $2 = run or warmup, $3 = round, $4 = screenshot or "".
one() (
  XVFB_PID="" DBUS_PID=""
  trap stop_env EXIT
  IFS='|' read -r label detect envs exe args <<<"$1"
  for assignment in $envs; do export "${assignment?}"; done
  extra=()
  [ -n "$4" ] && extra=(--screenshot "$work/shot.ppm")
  start_env
  set +e
  # shellcheck disable=SC2086  # the arguments are words on purpose
  line="$("$helper" --detect "$detect" "${extra[@]}" --stdout /dev/null --stderr /dev/null -- "$exe" $args)"
  rc=$?
  set -e
  stop_env
  line="$(jq -c --arg lbl "$label" --arg kind "$2" --argjson rc "$rc" '. + {label: $lbl, kind: $kind, rc: $rc}' <<<"$line")"
  echo "$line" >> "$results"
  echo "$label $2 $3: $(jq -r '"first_paint=\(.first_paint_ms)ms window=\(.first_window_ms)ms pss=\(.pss_kb)kB rss=\(.rss_kb)kB procs=\(.nprocs) rc=\(.rc)"' <<<"$line")" >&2
  if [ -n "$4" ] && [ -f "$work/shot.ppm" ]; then
    convert "$work/shot.ppm" "$4" 2>/dev/null || cp "$work/shot.ppm" "${4%.png}.ppm"; rm -f "$work/shot.ppm"
  fi
)

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for p in "${programs[@]}"; do one "$p" warmup 1 "" 2>/dev/null; done   # warm the page cache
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
    one "$p" run "$r" "$shot"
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
