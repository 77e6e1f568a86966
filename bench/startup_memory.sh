#!/usr/bin/env bash
# Start-up time and idle memory of the panel beside a minimal Qt Widgets program with a
# tray icon and one small window, in one run on one private Xvfb with a tray host.
#   bench/startup_memory.sh [BUILD_DIR] [RUNS]
# Prints, for each program: median time from exec to its window being mapped, the CPU time
# it had used by then (from /proc/PID/schedstat: steadier than the wall time while other
# work shares the machine), then VmRSS and PSS after 10 s idle (ours started with -SILENT,
# sitting in the tray).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-7}"
ours="$build/zembrite-capture"
minimal="$build/bench/zc-minimal-tray"
[ -x "$ours" ] && [ -x "$minimal" ] || { echo "build first: cmake --build $build" >&2; exit 1; }

. scripts/xsession.sh
trap 'kill $(jobs -p) 2>/dev/null; zc_xsession_cleanup' EXIT
zc_start_xsession 1920x1080
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
sleep 1

now_ms() { date +%s%3N; }

# time_to_map PROGRAM SEARCH-ARGS... : ms from start until a matching window is viewable,
# and the CPU ms the program had used by then
time_to_map() {
  local prog="$1"; shift
  local cfg; cfg=$(mktemp -d)
  local t0 t1
  t0=$(now_ms)
  XDG_CONFIG_HOME="$cfg" XDG_RUNTIME_DIR="$cfg" "$prog" >/dev/null 2>&1 &
  local pid=$!
  until xdotool search --onlyvisible "$@" >/dev/null 2>&1; do sleep 0.002; done
  t1=$(now_ms)
  local cpu; cpu=$(awk '{printf "%d", $1 / 1000000}' /proc/$pid/schedstat)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$cfg"
  echo "$((t1 - t0)) $cpu"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

memory_after_idle() {
  local cfg; cfg=$(mktemp -d)
  XDG_CONFIG_HOME="$cfg" XDG_RUNTIME_DIR="$cfg" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 10
  local rss pss
  rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
  pss=$(awk '/^Pss:/ {print $2}' /proc/$pid/smaps_rollup)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$cfg"
  echo "$rss $pss"
}

declare -a m o mc oc
for i in $(seq 1 "$runs"); do
  read -r t c < <(time_to_map "$minimal" --name '^minimal$')
  m+=("$t"); mc+=("$c")
  read -r t c < <(time_to_map "$ours" --class '^ZembriteScreenCapturePanel$')
  o+=("$t"); oc+=("$c")
done
mm=$(printf '%s\n' "${m[@]}" | median)
om=$(printf '%s\n' "${o[@]}" | median)
mcm=$(printf '%s\n' "${mc[@]}" | median)
ocm=$(printf '%s\n' "${oc[@]}" | median)
read -r mrss mpss < <(memory_after_idle "$minimal")
read -r orss opss < <(memory_after_idle "$ours" -SILENT)

printf '%-22s %10s %10s %12s %12s\n' program "start ms" "CPU ms" "RSS KiB" "PSS KiB"
printf '%-22s %10s %10s %12s %12s\n' minimal-qt-tray "$mm" "$mcm" "$mrss" "$mpss"
printf '%-22s %10s %10s %12s %12s\n' zembrite-capture "$om" "$ocm" "$orss" "$opss"
awk -v a="$om" -v b="$mm" -v c="$orss" -v d="$mrss" -v e="$opss" -v f="$mpss" -v g="$ocm" -v h="$mcm" \
  'BEGIN { printf "ratios: start %.2fx  RSS %.2fx  PSS %.2fx  (start CPU %.2fx)\n", a/b, c/d, e/f, g/h }'
