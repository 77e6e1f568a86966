#!/usr/bin/env bash
# The installed program on the test display, with the build folder out of its reach: installed
# into a prefix, the prefix moved elsewhere (the program finds its files relative to itself),
# started from another folder with an environment that names nothing of the build. Its panel
# appears and it finds the watermark, the tips, the help page and the sound module in the
# prefix; with the tips removed from the prefix it still starts and says what is missing.
#   installed_program_x11.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "needs an X display" >&2; exit 1; }
tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$tmp"/run*.log; do [ -f "$f" ] && sed "s|^|$(basename "$f"): |" "$f" >&2; done; exit 1; }

# Waits up to 20 s for a condition (a command), polling.
wait_for() {
  local i
  for i in $(seq 1 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
panel_shown() { xdotool search --onlyvisible --class ZembriteScreenCapturePanel >/dev/null 2>&1; }

panel_shown && { echo "a panel from another test is still on the display" >&2; exit 1; }
cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/moved"
prefix="$tmp/moved"
mkdir -p "$tmp/home" "$tmp/cwd" "$tmp/run"
chmod 700 "$tmp/run"

# Starts the installed program; its log goes to $tmp/run$1.log.
start() {
  (cd "$tmp/cwd" && exec env -i DISPLAY="$DISPLAY" PATH=/usr/bin:/bin HOME="$tmp/home" \
    XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run" LANG=C.UTF-8 \
    QT_LOGGING_RULES="zc.data.info=true" ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    "$prefix/bin/zembrite-capture") >"$tmp/run$1.log" 2>&1 &
  pid=$!
}
stop() {
  kill -TERM "$pid"
  local rc=0
  wait "$pid" || rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "the program ended with $rc after SIGTERM"
  wait_for sh -c '! xdotool search --onlyvisible --class ZembriteScreenCapturePanel >/dev/null 2>&1' ||
    fail "the panel stayed"
}
found() { grep -qF "zc.data: $1: $prefix/$2" "$tmp/run$3.log"; }

start 1
wait_for panel_shown || fail "no panel within 20 s"
wait_for found ZBLogo.png share/zembrite-capture/ZBLogo.png 1 || fail "the watermark was not found in the prefix"
found Tips.db share/zembrite-capture/Tips.db 1 || fail "the tips picture was not found in the prefix"
found GrabletHelp.html share/zembrite-capture/GrabletHelp.html 1 || fail "the help page was not found in the prefix"
found zembrite-sound.so lib/zembrite-capture/zembrite-sound.so 1 || fail "the sound module was not found in the prefix"
grep -qF "$build" "$tmp/run1.log" && fail "the program mentions the build folder"
stop

rm "$prefix/share/zembrite-capture/Tips.db"
start 2
wait_for panel_shown || fail "no panel without the tips picture"
wait_for grep -qF "zc.data: Tips.db is missing (looked in $prefix/bin/, $prefix/share/zembrite-capture/)" \
  "$tmp/run2.log" || fail "no word of the missing tips picture"
stop
echo "installed program checked"
