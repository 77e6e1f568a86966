#!/usr/bin/env bash
# compare_cmdline.sh [BUILD] [RUNS] — a full-desktop capture to a PNG file as a whole process,
# started from a shell with no program running, on a 3840 × 2160 Xvfb showing a busy
# screenshot, side by side with scrot (and flameshot, for the record) in one run:
#   zembrite-capture --capture full --to file:OUT.png   vs  scrot OUT.png
#                                                         vs  flameshot full -p DIR
# The commands take turns, RUNS times (7 by default), so a busy moment hits all; the median
# wall times (until the command returns) and the ratio to scrot are printed, then the file
# sizes against ImageMagick's `-define png:compression-level=6` of the same pixels.
# BEFORE=BINARY adds another build of the program to the turns (an earlier version, say).
# Our program reports its steps and the capturing process's processor time (ZC_TRACE_CAPTURE);
# scrot's processor time comes from time(1). The load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
scripts/install-deps --bench # scrot, flameshot
. scripts/xsession.sh
work=$(mktemp -d)
trap 'zc_xsession_cleanup; rm -rf "$work"' EXIT
zc_start_xsession 3840x2160
unset QT_QPA_PLATFORM
"$build/bench/codecs/bench_codecs" --fixture "$work" >/dev/null 2>&1
display -window root "$work/shot.ppm" || true # sets the root window's picture and returns
# A settings and runtime folder of our own: no running program is found, nothing is shared.
mkdir -p "$work/config" "$work/run" "$work/flameshot"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"

wall() { # wall command... — milliseconds of one run
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}
median() { tr ' ' '\n' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# traced BINARY — one capture by our program: "wall cpu" in milliseconds, its steps in $work/steps
traced() {
  local t0 t1 line
  t0=$(date +%s%N)
  line=$(ZC_TRACE_CAPTURE=1 "$1" --capture full --no-pointer --no-effects --overwrite \
    --to "file:$work/$(basename "$1").png" 2>&1 >/dev/null | grep '^command line:' || true)
  t1=$(date +%s%N)
  echo "$line" >>"$work/steps.$(basename "$1")"
  echo "$(((t1 - t0) / 1000000)) $(echo "$line" | sed -n 's/.* cpu \([0-9]*\) ms.*/\1/p')"
}
timed() { # timed command... — "wall cpu" in milliseconds
  local t0 t1 cpu
  t0=$(date +%s%N)
  /usr/bin/time -o "$work/time" -f '%U %S' "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  t1=$(date +%s%N)
  cpu=$(tail -1 "$work/time")
  echo "$(((t1 - t0) / 1000000)) $(awk '{printf "%d", ($1 + $2) * 1000}' <<<"$cpu")"
}

ours=("$build/zembrite-capture")
before=${BEFORE:-}
if [ -n "$before" ]; then
  [ "$(basename "$before")" != zembrite-capture ] || { echo "BEFORE: give the other build's binary another name" >&2; exit 2; }
  ours+=("$before")
fi
scrot_cmd=(scrot --overwrite "$work/scrot.png")
flameshot_cmd=(dbus-run-session -- flameshot full -p "$work/flameshot")
have_flameshot=1
command -v flameshot >/dev/null && command -v dbus-run-session >/dev/null || have_flameshot=0

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
a=() ac=() p=() pc=() b=() bc=() c=()
for _ in $(seq "$runs"); do
  read -r w u <<<"$(traced "${ours[0]}")"; a+=("$w"); ac+=("${u:--1}")
  if [ -n "$before" ]; then read -r w u <<<"$(traced "${ours[1]}")"; p+=("$w"); pc+=("${u:--1}"); fi
  read -r w u <<<"$(timed "${scrot_cmd[@]}")"; b+=("$w"); bc+=("$u")
  [ "$have_flameshot" = 1 ] && c+=("$(wall "${flameshot_cmd[@]}")")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
cp "$work/zembrite-capture.png" "$work/ours.png"
ma=$(echo "${a[@]}" | median)
mb=$(echo "${b[@]}" | median)
echo "== 3840 x 2160 busy screenshot, full desktop to PNG, whole process, median of $runs =="
echo "runs (ms): ours ${a[*]}${p:+ | before ${p[*]}} | scrot ${b[*]}${c:+ | flameshot ${c[*]}}"
# -1: that build does not report its processor time
printf 'zembrite-capture  %5d ms  (capturing process cpu %d ms)\n' "$ma" "$(echo "${ac[@]}" | median)"
if [ -n "$before" ]; then
  printf 'before            %5d ms  (capturing process cpu %d ms)\n' "$(echo "${p[@]}" | median)" \
    "$(echo "${pc[@]}" | median)"
fi
printf 'scrot             %5d ms  (cpu %d ms)\n' "$mb" "$(echo "${bc[@]}" | median)"
if [ "$have_flameshot" = 1 ]; then
  printf 'flameshot full    %5d ms (with its own D-Bus session)\n' "$(echo "${c[@]}" | median)"
fi
printf 'ratio ours / scrot: %.2f\n' "$(awk -v a="$ma" -v b="$mb" 'BEGIN {print a / b}')"
[ -n "$before" ] && printf 'ratio before / scrot: %.2f\n' \
  "$(awk -v a="$(echo "${p[@]}" | median)" -v b="$mb" 'BEGIN {print a / b}')"
echo "our steps (last 3 runs):"
tail -3 "$work/steps.zembrite-capture"

# Sizes: the same pixels through ImageMagick's libpng at level 6.
convert "$work/ours.png" -define png:compression-level=6 "$work/ref6.png"
compare -metric AE "$work/ours.png" "$work/shot.ppm" null: 2>"$work/ae" || true
size() { stat -c %s "$1"; }
echo "== file sizes =="
printf 'ours              %9d bytes  (pixels differing from the screen: %s)\n' "$(size "$work/ours.png")" "$(cat "$work/ae")"
printf 'convert level 6   %9d bytes\n' "$(size "$work/ref6.png")"
printf 'scrot             %9d bytes\n' "$(size "$work/scrot.png")"
f=$(ls "$work/flameshot"/*.png 2>/dev/null | head -1 || true)
[ -n "$f" ] && printf 'flameshot         %9d bytes\n' "$(size "$f")"
printf 'ratio ours / level 6: %.4f\n' "$(awk -v a="$(size "$work/ours.png")" -v b="$(size "$work/ref6.png")" 'BEGIN {print a / b}')"
