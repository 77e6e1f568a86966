#!/usr/bin/env bash
# compare_magnify.sh BUILD [RUNS] — the screen magnifier's figures:
#  1. Preparing one 3840 × 2160 monitor at ratio 2, bilinear, as whole processes (PPM in, PPM
#     out) side by side with vips, taking turns RUNS times (7 by default), medians and ratio
#     (target: ours within 1.5 × vips), and how far our pixels lie from vips's:
#       zc-imgop shot.ppm magnify:2 out.ppm   vs   vips resize shot.ppm out.ppm 2 --kernel linear
#  2. The same preparation in process (bench_magnifier: one and two threads, and through the
#     worker), without reading or writing files.
#  3. The lens following the pointer (target: at least 60 updates per second, copies only),
#     offscreen and on a 3840 × 2160 Xvfb where each update waits for the display server.
set -euo pipefail
build=${1:?usage: compare_magnify.sh BUILD [RUNS]}
runs=${2:-7}
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
"$here/../scripts/install-deps" --bench # vips
imgop="$build/bench/zc-imgop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_fixture "$build" "$work"
shot="$work/shot.ppm"

echo "== 1. 3840 x 2160 at 2x, PPM in and out, median of $runs =="
pair "magnify:2 vs vips resize 2 --kernel linear" -- "$imgop" "$shot" magnify:2 "$work/a.ppm" -- \
  vips resize "$shot" "$work/b.ppm" 2 --kernel linear
pair "copy (reading and writing only) vs vips copy" -- "$imgop" "$shot" copy "$work/c.ppm" -- \
  vips copy "$shot" "$work/d.ppm"
"$imgop" "$shot" magnify:2 "$work/a.ppm"
vips resize "$shot" "$work/b.ppm" 2 --kernel linear
vips subtract "$work/a.ppm" "$work/b.ppm" "$work/d.v"
vips abs "$work/d.v" "$work/e.v"
printf '%-48s %s grey levels (max %s)\n' "mean |ours - vips|" "$(vips avg "$work/e.v")" "$(vips max "$work/e.v")"
rm -f "$work"/*.ppm "$work"/*.v

echo "== 2. in process =="
"$build/bench/tools/bench_magnifier" --benchmark_filter='Prepare|Worker' --benchmark_counters_tabular=true 2>/dev/null

echo "== 3. the lens following the pointer =="
echo "-- offscreen (painting only) --"
"$build/bench/tools/bench_magnifier" --benchmark_filter=Lens --benchmark_counters_tabular=true 2>/dev/null
echo "-- on a 3840 x 2160 Xvfb (each update on the display server) --"
(
  cd "$here/.."
  . scripts/xsession.sh
  trap zc_xsession_cleanup EXIT
  zc_start_xsession 3840x2160
  QT_QPA_PLATFORM=xcb "$build/bench/tools/bench_magnifier" --benchmark_filter=Lens \
    --benchmark_counters_tabular=true 2>/dev/null
)
