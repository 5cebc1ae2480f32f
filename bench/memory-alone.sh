#!/usr/bin/env bash
# memory-alone.sh — PSS of the editor's process tree beside the bare program's, in one sitting,
# that stays right while other WebKit programs run on the machine. PSS divides a shared page among
# every process that maps it, so a foreign WebKit window takes a share of the engine's libraries
# and makes every program here look smaller. This reads each page's map count and leaves out the
# mappings of processes outside the measured tree that load the engine; everything else (libc
# shared with the desktop, anonymous memory) counts as PSS does.
#
# Usage: sudo bench/memory-alone.sh [-n RUNS] [--settle S] [EDITOR...]
#   EDITOR       editor executables (default build-release/orlune-configurator)
#   -n RUNS      rounds (default 5); each round runs every program once, back to back
#   --settle S   seconds from launch to the reading (default 3.5: first frame plus about 2 s)
# Rows: floor (the bare program's echo page, default settings), floor-nocomp (compositing off),
# page-floor (its page mode on build-release/page with the editor's rendering settings, if built),
# each editor.
# Needs root (page frame numbers), Xvfb, dbus-run-session, python3, gcc and the WebKitGTK headers.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"

runs=5 settle=3.5
editors=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2;;
    --settle) settle="$2"; shift 2;;
    -h|--help) sed -n '2,16p' "$0"; exit 0;;
    *) editors+=("$1"); shift;;
  esac
done
[ ${#editors[@]} -gt 0 ] || editors=("$repo/build-release/orlune-configurator")
for e in "${editors[@]}"; do [ -x "$e" ] || { echo "memory-alone.sh: no executable $e" >&2; exit 2; }; done
[ -r /proc/kpagecount ] || { echo "memory-alone.sh: needs root (/proc/kpagecount)" >&2; exit 2; }

work="$(mktemp -d /tmp/memory-alone.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$here/build-bare.sh" "$work" >/dev/null
bare="$work/bare"

# The reading: PSS of each process of the tree, foreign engine processes left out of the counts.
cat >"$work/alone.py" <<'EOF'
import collections, json, os, re, struct, sys
label, ours = sys.argv[1], [int(p) for p in sys.argv[2:]]
PAGE = 4096

def mappings(pid):
    out, cur = [], None
    for line in open(f'/proc/{pid}/smaps'):
        m = re.match(r'^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ (\S+)\s*(.*)$', line)
        if m:
            cur = {'start': int(m[1], 16), 'end': int(m[2], 16), 'inode': m[3], 'path': m[4].strip(),
                   'rss': 0, 'pss': 0, 'anon': 0}
            out.append(cur)
        elif line.startswith(('Rss:', 'Pss:', 'Anonymous:')):
            cur[line.split(':')[0].lower().replace('anonymous', 'anon')] = int(line.split()[1])
    return out

def frames(pid, m):
    with open(f'/proc/{pid}/pagemap', 'rb') as f:
        f.seek(m['start'] // PAGE * 8)
        data = f.read((m['end'] - m['start']) // PAGE * 8)
    return [e & ((1 << 55) - 1) for (e,) in struct.iter_unpack('<Q', data) if e >> 63]

# Only file pages are shared across programs; anonymous ones keep the kernel's own PSS.
shared_file = lambda m: m['path'].startswith('/') and m['inode'] != '0' and m['rss'] > m['anon']

def reading():
    foreign = []
    for d in filter(str.isdigit, os.listdir('/proc')):
        try:
            if int(d) not in ours and 'libwebkit2gtk' in open(f'/proc/{d}/maps').read():
                foreign.append(int(d))
        except OSError:
            pass
    elsewhere = collections.Counter()
    for pid in foreign:
        try:
            for m in filter(shared_file, mappings(pid)):
                elsewhere.update(set(frames(pid, m)))
        except OSError:
            pass
    counts = open('/proc/kpagecount', 'rb')
    procs = {}
    for pid in ours:
        try:
            comm = open(f'/proc/{pid}/comm').read().strip()
            kb = 0.0
            for m in mappings(pid):
                if not shared_file(m):
                    kb += m['pss']
                    continue
                for pfn in frames(pid, m):
                    counts.seek(pfn * 8)
                    (n,) = struct.unpack('<Q', counts.read(8))
                    kb += PAGE / 1024 / max(1, n - elsewhere[pfn])
            procs[comm] = procs.get(comm, 0) + round(kb)
        except OSError:
            pass
    return foreign, procs

# A foreign process that ends during the reading would leave its pages counted out: read again.
for _ in range(5):
    foreign, procs = reading()
    if all(os.path.exists(f'/proc/{p}') for p in foreign):
        break
kind = lambda c: 'web' if c.startswith('WebKitWebProc') else 'network' if c.startswith('WebKitNetwork') else 'ui'
parts = collections.Counter()
for comm, kb in procs.items():
    parts[kind(comm)] += kb
print(json.dumps({'label': label, 'foreign': len(foreign), **parts}))
EOF

one() {   # one run: $1 label, then env assignments and the command
  local label="$1"; shift
  local disp=$((300 + RANDOM % 400))
  Xvfb ":$disp" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  sleep 0.5
  rm -rf "$work/home"; mkdir -p "$work/home"
  DISPLAY=":$disp" NO_AT_BRIDGE=1 HOME="$work/home" GSETTINGS_BACKEND=memory \
    dbus-run-session -- env "$@" >/dev/null 2>&1 &
  local session=$!
  sleep "$settle"
  # The tree below the session bus runner: the program, its engine processes, the bus itself.
  local tree
  tree=$(ps -e -o pid=,ppid= | awk -v root="$session" '{p[$1] = $2} END {
    a[root] = 1; do { more = 0; for (k in p) if (!(k in a) && (p[k] in a)) { a[k] = 1; more = 1 } } while (more)
    for (k in a) print k }')
  local pids=()
  for p in $tree; do
    case "$(cat "/proc/$p/comm" 2>/dev/null)" in dbus-*|env|"") ;; *) pids+=("$p");; esac
  done
  python3 "$work/alone.py" "$label" "${pids[@]}" >>"$work/runs.jsonl" || true
  kill "$session" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait "$session" 2>/dev/null || true
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
}

page="$repo/build-release/page"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for _ in $(seq 1 "$runs"); do
  one floor "$bare" echo
  one floor-nocomp WEBKIT_DISABLE_COMPOSITING_MODE=1 "$bare" echo
  # The bare program's page mode sets the editor's rendering settings itself.
  [ -f "$page/index.html" ] && one page-floor "$bare" page "$page"
  i=0
  for e in "${editors[@]}"; do
    one "$([ $i = 0 ] && echo editor || echo "editor$i")" "$e"
    i=$((i + 1))
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

jq -s -r '
  def median: sort as $s | ($s | length) as $n |
    if $n % 2 == 1 then $s[($n - 1) / 2] else ($s[$n / 2 - 1] + $s[$n / 2]) / 2 end;
  map(select(.web != null) | .total = .ui + .web + .network) | group_by(.label) |
  map({label: .[0].label, n: length, foreign: map(select(.foreign > 0)) | length,
       total: map(.total) | median, ui: map(.ui) | median, web: map(.web) | median,
       network: map(.network) | median}) as $rows |
  ($rows | map(select(.label == "floor")) | .[0].total) as $floor |
  (["program", "runs", "with foreign", "PSS median kB", "x floor", "UI", "web", "network"] | @tsv),
  ($rows[] | [.label, .n, .foreign, .total, (.total / $floor * 1000 | round / 1000), .ui, .web, .network] | @tsv)
' "$work/runs.jsonl" | column -t -s $'\t'
