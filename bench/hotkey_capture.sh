#!/usr/bin/env bash
# From the Print key to the delivered capture, on a 3840x2160 Xvfb.
#   bench/hotkey_capture.sh [BUILD_DIR...] [RUNS]
# Several build folders run one after the other on the same display, so two versions can be
# compared side by side in one run (e.g. bench/hotkey_capture.sh build-before build 5).
# DESTS="clipboard autosave" chooses the destinations (clipboard by default); auto-save
# writes PNG files into a temporary folder.
# PANEL=hidden starts the program in the tray (-SILENT) instead of with its panel shown;
# SOUND=on keeps the capture sound on (the default settings) instead of turning it off.
# The program reports its own breakdown (ZC_TRACE_CAPTURE=1): the hiding of the panel
# holds the prescribed fixed pauses (50 + 200 ms), the rest is work.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=()
runs=5
for a in "$@"; do
  if [[ "$a" =~ ^[0-9]+$ ]]; then runs="$a"; else builds+=("$a"); fi
done
[ ${#builds[@]} -gt 0 ] || builds=(build)
. scripts/xsession.sh
trap 'kill $(jobs -p) 2>/dev/null; zc_xsession_cleanup' EXIT
zc_start_xsession 3840x2160

wait_for_panel() {
  until xdotool search --onlyvisible --class '^ZembriteScreenCapturePanel$' >/dev/null 2>&1; do sleep 0.05; done
}

# bench_one BUILD DEST
bench_one() {
  local build="$1" dest="$2" cfg out app
  cfg=$(mktemp -d)
  out="$cfg/out"
  mkdir -p "$cfg/Zembrite/QVX" "$out"
  # A first start writes the default settings; then the destination is patched in.
  XDG_CONFIG_HOME="$cfg" "$build/zembrite-capture" 2>/dev/null &
  app=$!
  wait_for_panel
  kill "$app"; wait "$app" 2>/dev/null || true
  python3 - "$cfg/Zembrite/QVX/qvx.db" "${SOUND:-off}" "$dest" "$out" <<'PY'
import sys
p, sound, dest, out = sys.argv[1:5]
d = bytearray(open(p, 'rb').read())
def patch(key, value):
    i = d.find(bytes([len(key)]) + key.encode())
    assert i >= 0, key
    j = i + 1 + len(key)
    assert d[j] == 2
    d[j + 1] = value
patch('CaptureDestination', 1 if dest == 'clipboard' else 3)
if sound != 'on':
    i = d.find(b'\x11AudioNotification')
    d[i + 18] = 8  # False
if dest == 'autosave':
    # A string property before the end of the property list (the last two zero bytes).
    name, value = b'AutoOutputFolder', (out + '/').encode()
    d[-2:-2] = bytes([len(name)]) + name + bytes([6, len(value)]) + value
open(p, 'wb').write(bytes(d))
PY
  local args=()
  [ "${PANEL:-shown}" = hidden ] && args=(-SILENT)
  XDG_CONFIG_HOME="$cfg" ZC_TRACE_CAPTURE=1 "$build/zembrite-capture" "${args[@]}" 2>"$cfg/trace.log" &
  app=$!
  if [ "${PANEL:-shown}" = hidden ]; then
    sleep 2 # a silent start maps nothing to wait for
  else
    wait_for_panel
  fi
  local i
  for i in $(seq 1 "$runs"); do
    xdotool key Print
    sleep 2
  done
  # Idle memory in the tray or beside the panel, after the captures.
  local rss
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$app/status")
  kill "$app"; wait "$app" 2>/dev/null || true
  echo "== $build, $dest: $(ls "$out" | wc -l) files written, VmRSS after the captures $((rss / 1024)) MB"
  grep -E "^capture" "$cfg/trace.log" || true
  awk '/^capture/ { g+=$7; d+=$10; n++ } END { if (n) printf "mean over %d: grab+load %.1f ms, delivery %.1f ms, work %.1f ms\n", n, g/n, d/n, (g+d)/n }' "$cfg/trace.log"
  rm -rf "$cfg"
}

for dest in ${DESTS:-clipboard}; do
  for build in "${builds[@]}"; do
    bench_one "$build" "$dest"
  done
done
