# Sourced by ./test and ./run: starts a private Xvfb + openbox on a free display and
# stops both (and everything started on it) when the calling script exits.
# Sets DISPLAY and XDG_RUNTIME_DIR. Usage: zc_start_xsession WIDTHxHEIGHT

zc_xsession_cleanup() {
  [ -n "${ZC_OPENBOX_PID:-}" ] && kill "$ZC_OPENBOX_PID" 2>/dev/null || true
  [ -n "${ZC_XVFB_PID:-}" ] && kill "$ZC_XVFB_PID" 2>/dev/null || true
  [ -n "${ZC_XVFB_PID:-}" ] && wait "$ZC_XVFB_PID" 2>/dev/null || true
  [ -n "${ZC_XSESSION_DIR:-}" ] && rm -rf "$ZC_XSESSION_DIR"
  return 0
}

zc_start_xsession() {
  local size="${1:-1920x1080}" n
  ZC_XSESSION_DIR=$(mktemp -d /tmp/zc-xsession.XXXXXX)
  chmod 700 "$ZC_XSESSION_DIR"
  for n in $(seq 90 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  # -noreset: Xvfb would otherwise reset when its last client disconnects.
  Xvfb ":$n" -screen 0 "${size}x24" -noreset -nolisten tcp +extension XTEST +extension RANDR \
    >"$ZC_XSESSION_DIR/xvfb.log" 2>&1 &
  ZC_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "could not start Xvfb on :$n" >&2
    cat "$ZC_XSESSION_DIR/xvfb.log" >&2
    return 1
  fi
  # openbox binds Print and Alt+Print by default; the hot keys need them free.
  local rc="$ZC_XSESSION_DIR/rc.xml"
  python3 - "$rc" <<'PY'
import re, sys
src = open('/etc/xdg/openbox/rc.xml', encoding='utf-8').read()
src = re.sub(r'<keybind key="(?:A-)?Print">.*?</keybind>', '', src, flags=re.S)
open(sys.argv[1], 'w', encoding='utf-8').write(src)
PY
  openbox --config-file "$rc" >"$ZC_XSESSION_DIR/openbox.log" 2>&1 &
  ZC_OPENBOX_PID=$!
  for i in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  mkdir -p "$ZC_XSESSION_DIR/runtime"
  chmod 700 "$ZC_XSESSION_DIR/runtime"
  export XDG_RUNTIME_DIR="$ZC_XSESSION_DIR/runtime"
}
