#!/usr/bin/env bash
# compare_blur.sh BUILD [RUNS] — the shadow's blur and the edge effects as whole processes on a
# 3840 × 2160 screenshot (PPM in, PPM out), side by side with vips in one run:
#   zc-imgop shot.ppm blur:3 out.ppm            vs  vips gaussblur shot.ppm out.ppm 3
#   zc-imgop shot.ppm blur:10 out.ppm           vs  vips gaussblur shot.ppm out.ppm 10
#   zc-imgop shot.ppm edge-effects:3:3 out.ppm  vs  vips gaussblur shot.ppm out.ppm 3
# vips cuts its kernel where it falls below 0.2 of its peak; `--min-ampl 0.0001` gives a kernel
# about as wide as ours (cut where a 16.16 weight rounds to 0), and is reported too.
# The commands of a pair take turns, RUNS times (7 by default), so a busy moment hits both;
# the median wall times and their ratio are printed.
set -euo pipefail
build=${1:?usage: compare_blur.sh BUILD [RUNS]}
runs=${2:-7}
. "$(dirname "$0")/lib.sh"
"$(dirname "$0")/../scripts/install-deps" --bench # vips
imgop="$build/bench/zc-imgop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_fixture "$build" "$work"
shot="$work/shot.ppm"

echo "== 3840 x 2160, PPM in and out, median of $runs =="
for s in 3 10; do
  pair "blur:$s vs gaussblur $s" -- "$imgop" "$shot" "blur:$s" "$work/a.ppm" -- \
    vips gaussblur "$shot" "$work/b.ppm" "$s"
  pair "blur:$s vs gaussblur $s --min-ampl 0.0001" -- "$imgop" "$shot" "blur:$s" "$work/a.ppm" -- \
    vips gaussblur "$shot" "$work/b.ppm" "$s" --min-ampl 0.0001
done
pair "edge-effects:3:3 vs gaussblur 3" -- "$imgop" "$shot" edge-effects:3:3 "$work/a.ppm" -- \
  vips gaussblur "$shot" "$work/b.ppm" 3
pair "copy vs copy (reading and writing)" -- "$imgop" "$shot" copy "$work/a.ppm" -- \
  vips copy "$shot" "$work/b.ppm"
