#!/usr/bin/env bash
# compare_resize.sh BUILD [RUNS] — the Lanczos-3 halving as whole processes on a 3840 × 2160
# screenshot (PPM in, PPM out), side by side with vips in one run, and how far our pixels lie
# from vips's (mean absolute difference in grey levels over all channels; target ≤ 2):
#   zc-imgop shot.ppm resize:1920:1080 out.ppm   vs  vips resize shot.ppm out.ppm 0.5 --kernel lanczos3
# Then the colour adjustments as whole processes beside a plain copy, and in process beside one
# memcpy of the frame (bench_color_adjust). The commands of a pair take turns, RUNS times
# (7 by default), so a busy moment hits both; the median wall times and their ratio are printed.
set -euo pipefail
build=${1:?usage: compare_resize.sh BUILD [RUNS]}
runs=${2:-7}
. "$(dirname "$0")/lib.sh"
"$(dirname "$0")/../scripts/install-deps" --bench # vips
imgop="$build/bench/zc-imgop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_fixture "$build" "$work"
shot="$work/shot.ppm"

echo "== 3840 x 2160, PPM in and out, median of $runs =="
pair "resize:1920:1080 vs vips resize 0.5 lanczos3" -- "$imgop" "$shot" resize:1920:1080 "$work/a.ppm" -- \
  vips resize "$shot" "$work/b.ppm" 0.5 --kernel lanczos3
"$imgop" "$shot" resize:1920:1080 "$work/a.ppm"
vips resize "$shot" "$work/b.ppm" 0.5 --kernel lanczos3
vips subtract "$work/a.ppm" "$work/b.ppm" "$work/d.v"
vips abs "$work/d.v" "$work/e.v"
printf '%-44s %s grey levels (max %s)\n' "mean |ours - vips| after resize" "$(vips avg "$work/e.v")" "$(vips max "$work/e.v")"
for op in brightness:30 contrast:30 gamma:2.5 hsl:30:10:-10 sharpen:5 sharpen:-3; do
  pair "$op vs copy (reading and writing)" -- "$imgop" "$shot" "$op" "$work/a.ppm" -- \
    "$imgop" "$shot" copy "$work/b.ppm"
done
echo "== in process =="
"$build/bench/imaging/bench_color_adjust" --benchmark_min_time=1 --benchmark_counters_tabular=true 2>/dev/null
