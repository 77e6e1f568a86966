#!/usr/bin/env bash
# From the Print key to the capture on the clipboard, on a 3840x2160 Xvfb.
#   bench/hotkey_capture.sh [BUILD_DIR] [RUNS]
# PANEL=hidden starts the program in the tray (-SILENT) instead of with its panel shown;
# SOUND=on keeps the capture sound on (the default settings) instead of turning it off.
# The program reports its own breakdown (ZC_TRACE_CAPTURE=1): the hiding of the panel
# holds the design's fixed pauses (50 + 200 ms), the rest is work.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-5}"
. scripts/xsession.sh
trap 'kill $(jobs -p) 2>/dev/null; zc_xsession_cleanup' EXIT
zc_start_xsession 3840x2160
cfg=$(mktemp -d)
mkdir -p "$cfg/Zembrite/QVX"
XDG_CONFIG_HOME="$cfg" ZC_TRACE_CAPTURE=1 "$build/zembrite-capture" 2>"$cfg/trace.log" &
app=$!
until xdotool search --onlyvisible --class '^ZembriteScreenCapturePanel$' >/dev/null 2>&1; do sleep 0.05; done
# Choose the clipboard from the Output menu is a click away; here the key alone is timed,
# with the default destination (editor) replaced by the clipboard through the settings file.
kill "$app"; wait "$app" 2>/dev/null || true
python3 - "$cfg/Zembrite/QVX/qvx.db" "${SOUND:-off}" <<'PY'
import sys
p = sys.argv[1]
d = bytearray(open(p, 'rb').read())
def patch(key, value):
    i = d.find(bytes([len(key)]) + key.encode())
    assert i >= 0, key
    j = i + 1 + len(key)
    assert d[j] == 2
    d[j + 1] = value
patch('CaptureDestination', 1)
if sys.argv[2] != 'on':
    i = d.find(b'\x11AudioNotification')
    d[i + 18] = 8  # False
open(p, 'wb').write(bytes(d))
PY
args=()
[ "${PANEL:-shown}" = hidden ] && args=(-SILENT)
XDG_CONFIG_HOME="$cfg" ZC_TRACE_CAPTURE=1 "$build/zembrite-capture" "${args[@]}" 2>"$cfg/trace.log" &
app=$!
if [ "${PANEL:-shown}" = hidden ]; then
  sleep 2 # a silent start maps nothing to wait for
else
  until xdotool search --onlyvisible --class '^ZembriteScreenCapturePanel$' >/dev/null 2>&1; do sleep 0.05; done
fi
for i in $(seq 1 "$runs"); do
  xdotool key Print
  sleep 2
done
kill "$app"; wait "$app" 2>/dev/null || true
grep -E "^capture|^grab" "$cfg/trace.log"
awk '/^capture/ { g+=$7; d+=$10; n++ } END { if (n) printf "mean over %d: grab+load %.1f ms, delivery %.1f ms, work %.1f ms (target <= 80)\n", n, g/n, d/n, (g+d)/n }' "$cfg/trace.log"
rm -rf "$cfg"
