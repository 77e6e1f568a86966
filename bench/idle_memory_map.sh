#!/usr/bin/env bash
# Where the idle memory goes: /proc/PID/smaps of the panel sitting in the tray (-SILENT)
# beside the minimal Qt tray program, both idle for the same time on one private Xvfb with
# a tray host, summed by mapping.
#   bench/idle_memory_map.sh [BUILD_DIR] [TOP] [IDLE_SECONDS]
# Prints, for each program, the groups with the most PSS (RSS beside it): each shared
# library, fonts, icon and cache files, the heap and anonymous memory, the X shared-memory
# segments (SYSV), stacks; then the libraries ours maps and the minimal one does not.
# PROGRAM="path args" measures another command line in place of ours, BESIDE="path args"
# another in place of the minimal program (e.g. an older build, to see what a change saved).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
top="${2:-25}"
idle="${3:-10}"
ours=(${PROGRAM:-$build/zembrite-capture -SILENT})
minimal=(${BESIDE:-$build/bench/zc-minimal-tray})
command -v "${ours[0]}" >/dev/null && command -v "${minimal[0]}" >/dev/null || { echo "build first: cmake --build $build" >&2; exit 1; }

work=$(mktemp -d)
. scripts/xsession.sh
trap 'kill $(jobs -p) 2>/dev/null; zc_xsession_cleanup; rm -rf "$work"' EXIT
zc_start_xsession 1920x1080
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
sleep 1

# snapshot NAME COMMAND...: runs the command idle, then keeps its smaps in $work/NAME.
snapshot() {
  local name="$1"; shift
  local cfg; cfg=$(mktemp -d)
  XDG_CONFIG_HOME="$cfg" XDG_RUNTIME_DIR="$cfg" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$idle"
  cp /proc/$pid/smaps "$work/$name"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$cfg"
}
snapshot minimal "${minimal[@]}"
snapshot ours "${ours[@]}"

python3 - "$work/minimal" "$work/ours" "$top" <<'PY'
import collections, re, sys

def group(path):
    if not path:
        return '[anon]'
    if path.startswith('/SYSV'):
        return '[X shm (SYSV)]'
    if path.startswith('['):
        return '[stack]' if path.startswith('[stack') else path
    if '/fonts/' in path or path.endswith(('.ttf', '.otf', '.ttc', '.pcf.gz', '.pfb')):
        return 'font: ' + path.rsplit('/', 1)[-1]
    if '/fontconfig/' in path or path.endswith('.cache-8') or path.endswith('.cache-9'):
        return 'fontconfig cache'
    if '/icons/' in path:
        return 'icon: ' + path.rsplit('/', 1)[-1]
    if path.startswith('/memfd:') or '(deleted)' in path:
        return 'memfd/deleted: ' + path.split()[0].rsplit('/', 1)[-1]
    name = path.rsplit('/', 1)[-1]
    return re.sub(r'\.so[.\d]*$', '.so', name)

def read(path):
    sums = collections.defaultdict(lambda: [0, 0])
    current = None
    for line in open(path):
        head = line.split()
        if re.match(r'^[0-9a-f]+-[0-9a-f]+ ', line):
            current = group(line.split(None, 5)[5].strip() if len(head) >= 6 else '')
        elif head[0] == 'Rss:':
            sums[current][0] += int(head[1])
        elif head[0] == 'Pss:':
            sums[current][1] += int(head[1])
    return sums

m, o = read(sys.argv[1]), read(sys.argv[2])
top = int(sys.argv[3])
def total(s, i): return sum(v[i] for v in s.values())
print(f'{"mapping":44s} {"ours PSS":>9s} {"RSS":>7s}   {"beside PSS":>11s} {"RSS":>7s}   {"PSS +":>7s}')
print(f'{"total":44s} {total(o,1):9d} {total(o,0):7d}   {total(m,1):11d} {total(m,0):7d}   {total(o,1)-total(m,1):7d}')
for k in sorted(set(o) | set(m), key=lambda k: -max(o.get(k, [0, 0])[1], m.get(k, [0, 0])[1]))[:top]:
    a, b = o.get(k, [0, 0]), m.get(k, [0, 0])
    print(f'{k[:44]:44s} {a[1]:9d} {a[0]:7d}   {b[1]:11d} {b[0]:7d}   {a[1]-b[1]:7d}')
only = sorted((k for k in o if k not in m and k.endswith('.so')), key=lambda k: -o[k][1])
print(f'\nlibraries only ours maps: {len(only)}, PSS {sum(o[k][1] for k in only)} KiB, RSS {sum(o[k][0] for k in only)} KiB')
print('  ' + ', '.join(f'{k} {o[k][1]}' for k in only[:top]))
PY
