#!/usr/bin/env bash
# How fast the interactive captures answer, on a 3840x2160 Xvfb with 50 windows open.
#   bench/overlay_feedback.sh [BUILD_DIR] [RUNS]
# Starts the rectangle capture (Ctrl+Print) and the window capture (Alt+Print) RUNS times
# each (5 by default) through their hot keys, moves the pointer over the overlay and
# cancels it with Esc. The program reports its own figures (ZC_TRACE_CAPTURE=1):
#  - overlay: from the start of the overlay's capture (after the panel has hidden itself
#    with its fixed pauses, during which the overlay's window is made) to the first feedback
#    (cross-hair or red frame) painted and held by the X server, the window enumeration
#    included;
#  - key: from the hot key sent to that same moment (the panel's fixed pauses included);
#  - per pointer move: the area repainted, the time until it was painted, and the moves and
#    updates per second while the pointer moves at about 200 steps per second (the window
#    capture repaints only when the framed window changes, so its updates are those).
# LOG=FILE keeps the program's whole trace.
# PANEL=hidden starts the program in the tray (-SILENT), where the panel's pause is 150 ms.
# UNPAINTED_ROOT=1: see below.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
runs=5
for a in "$@"; do
  if [[ "$a" =~ ^[0-9]+$ ]]; then runs="$a"; else build="$a"; fi
done
app_bin="$build/zembrite-capture"
fixture="$build/tests/fixtures-app/zc-fixture-windows"
for f in "$app_bin" "$fixture"; do
  [ -x "$f" ] || { echo "missing $f (build zembrite-capture and zc-fixture-windows)" >&2; exit 1; }
done

work=$(mktemp -d)
. scripts/xsession.sh
cleanup() {
  exec 3>&- 2>/dev/null || true
  kill $(jobs -p) 2>/dev/null || true
  zc_xsession_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
zc_start_xsession 3840x2160
# A desktop paints its whole screen (the wallpaper) before anyone captures it. A fresh Xvfb
# has not written most of its screen memory since it started, and the first program to
# paint the whole screen pays about 100 ms of page faults there, once, whatever it is.
# UNPAINTED_ROOT=1 leaves the screen as Xvfb started it.
[ "${UNPAINTED_ROOT:-0}" = 1 ] || xsetroot -solid "#3b4252"

# Waits (up to 10 s) until FILE holds at least N lines matching PATTERN.
wait_lines() {
  local file="$1" pattern="$2" n="$3" i
  for i in $(seq 1 200); do
    [ "$(grep -c -- "$pattern" "$file" 2>/dev/null || true)" -ge "$n" ] && return 0
    sleep 0.05
  done
  echo "timed out waiting for '$pattern' in $file; the program said:" >&2
  tail -20 "$work/trace.log" >&2 || true
  return 1
}

wait_for_panel() {
  local i
  for i in $(seq 1 200); do
    xdotool search --onlyvisible --class '^ZembriteScreenCapturePanel$' >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# 50 managed dialogs (each with a native button) in 10 columns and 5 rows.
windows=()
for r in 0 1 2 3 4; do
  for c in 0 1 2 3 4 5 6 7 8 9; do
    windows+=("dialog:$((40 + c * 375)),$((80 + r * 410))")
  done
done
mkfifo "$work/fixture.in"
"$fixture" "${windows[@]}" <"$work/fixture.in" >"$work/fixture.out" 2>&1 &
exec 3>"$work/fixture.in" # the fixture runs while this stays open
wait_lines "$work/fixture.out" '^ready' 1

mkdir -p "$work/config"
args=()
[ "${PANEL:-shown}" = hidden ] && args=(-SILENT)
XDG_CONFIG_HOME="$work/config" ZC_TRACE_CAPTURE=1 "$app_bin" "${args[@]}" 2>"$work/trace.log" &
if [ "${PANEL:-shown}" = hidden ]; then
  sleep 2
else
  wait_for_panel
fi
sleep 0.5

# One xdotool process per pointer path, a step every 5 ms: "x0 y0 dx dy steps".
move_path() {
  local x="$1" y="$2" dx="$3" dy="$4" steps="$5" cmd=() i
  for i in $(seq 1 "$steps"); do
    cmd+=(mousemove "$x" "$y" sleep 0.005)
    x=$((x + dx))
    y=$((y + dy))
  done
  xdotool "${cmd[@]}"
}

# run_one KEY NAME: one capture from the hot key to Esc.
run_one() {
  local key="$1" name="$2" sent shown before
  before=$(grep -c "^$name: .*activated" "$work/trace.log" || true)
  xdotool mousemove 2050 1000
  sleep 0.2
  sent=$(date +%s%3N)
  xdotool key "$key"
  wait_lines "$work/trace.log" "^$name: first feedback on screen" $((before + 1))
  shown=$(grep "^$name: first feedback on screen" "$work/trace.log" | tail -1 | sed 's/.* at \([0-9]*\) ms since.*/\1/')
  echo "$name key $((shown - sent))" >>"$work/keys.txt"
  sleep 0.3
  if [ "$name" = TRectangleCapture ]; then
    move_path 400 300 25 14 120    # the cross-hair
    xdotool mousemove 500 400 click 1 # a click without dragging: the band follows the pointer
    move_path 520 420 25 13 120
  else
    move_path 100 150 31 2 120     # along the first row of windows
    move_path 3700 600 -31 3 120   # back along the second
  fi
  xdotool key Escape
  wait_lines "$work/trace.log" "^$name: .*activated" $((before + 1))
  if [ "${PANEL:-shown}" != hidden ]; then wait_for_panel; fi
  sleep 0.5
}

for i in $(seq 1 "$runs"); do
  run_one ctrl+Print TRectangleCapture
  run_one alt+Print TCaptureWindows
done
kill %2 2>/dev/null || true # the program; the fixture goes with the session
[ -n "${LOG:-}" ] && cp "$work/trace.log" "$LOG" # LOG=file keeps everything the program said

echo "== $build, $runs runs each, panel ${PANEL:-shown}"
grep -E "^(TRectangleCapture|TCaptureWindows|capture [23]):" "$work/trace.log" | grep -v "created at" || true
python3 - "$work/trace.log" "$work/keys.txt" <<'PY'
import re, statistics, sys
trace, keys = open(sys.argv[1]).read().splitlines(), open(sys.argv[2]).read().splitlines()
def mean(v): return statistics.mean(v) if v else float('nan')
for name in ('TRectangleCapture', 'TCaptureWindows'):
    steps, moves = {}, []
    for line in trace:
        if not line.startswith(name + ': '):
            continue
        if ' moves, ' in line:
            moves.append([float(x) for x in re.findall(r'-?\d+(?:\.\d+)?', line)])
        elif 'on screen' in line and 'since the epoch' not in line:
            for key, value in re.findall(r'([a-z][a-z ]*?) (-?[\d.]+) ms', line):
                steps.setdefault(key, []).append(float(value))
    if steps:
        order = ('made', 'grabbed', 'shown', 'first feedback painted', 'on screen', 'activated')
        print(f'{name}: means since the overlay was created (n={len(steps["on screen"])}): ' +
              ', '.join(f'{k} {mean(steps[k]):.0f} ms' for k in order if k in steps) +
              f'; first feedback on screen min {min(steps["on screen"]):.0f} max {max(steps["on screen"]):.0f} ms')
    if moves:
        # moves, paints, px mean, px max, latency mean, latency max, moves/s, updates/s
        print(f'{name}: per move painted px mean {mean([m[2] for m in moves]):.0f} max {max(m[3] for m in moves):.0f}; '
              f'move to painted mean {mean([m[4] for m in moves]):.2f} ms max {max(m[5] for m in moves):.2f} ms; '
              f'{mean([m[6] for m in moves]):.0f} moves/s delivered, {mean([m[7] for m in moves]):.0f} updates/s')
    k = [float(l.split()[2]) for l in keys if l.startswith(name + ' ')]
    if k:
        print(f'{name}: hot key to first feedback on screen mean {mean(k):.0f} ms (the panel hides first, with its fixed pauses)')
PY
