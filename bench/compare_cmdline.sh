#!/usr/bin/env bash
# compare_cmdline.sh [BUILD] [RUNS] — a full-desktop capture to a PNG file as a whole process,
# started from a shell with no program running, on a 3840 × 2160 Xvfb showing a busy
# screenshot, side by side with scrot (and flameshot, for the record) in one run:
#   zembrite-capture --capture full --to file:OUT.png   vs  scrot OUT.png
#                                                         vs  flameshot full -p DIR
# The commands take turns, RUNS times (7 by default), so a busy moment hits all; the median
# wall times (until the command returns) and the ratio to scrot are printed, then the file
# sizes against ImageMagick's `-define png:compression-level=6` of the same pixels.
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

ours=("$build/zembrite-capture" --capture full --no-pointer --no-effects --overwrite --to "file:$work/ours.png")
scrot_cmd=(scrot --overwrite "$work/scrot.png")
flameshot_cmd=(dbus-run-session -- flameshot full -p "$work/flameshot")
have_flameshot=1
command -v flameshot >/dev/null && command -v dbus-run-session >/dev/null || have_flameshot=0

a=() b=() c=()
for _ in $(seq "$runs"); do
  a+=("$(wall "${ours[@]}")")
  b+=("$(wall "${scrot_cmd[@]}")")
  [ "$have_flameshot" = 1 ] && c+=("$(wall "${flameshot_cmd[@]}")")
done
ma=$(echo "${a[@]}" | median)
mb=$(echo "${b[@]}" | median)
echo "== 3840 x 2160 busy screenshot, full desktop to PNG, whole process, median of $runs =="
echo "runs (ms): ours ${a[*]} | scrot ${b[*]}${c:+ | flameshot ${c[*]}}"
printf 'zembrite-capture  %5d ms\n' "$ma"
printf 'scrot             %5d ms\n' "$mb"
if [ "$have_flameshot" = 1 ]; then
  printf 'flameshot full    %5d ms (with its own D-Bus session)\n' "$(echo "${c[@]}" | median)"
fi
printf 'ratio ours / scrot: %.2f\n' "$(awk -v a="$ma" -v b="$mb" 'BEGIN {print a / b}')"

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
