#!/usr/bin/env bash
# compare_codecs.sh BUILD — whole-process codec timings on a 3840 × 2160 screenshot, set
# beside the reference tools, plus the in-process Google Benchmark figures:
#   JPEG q90 encode: zc-imgop shot.ppm copy out.jpg 90   vs   cjpeg -quality 90 shot.ppm
#   reading:         zc-imgop shot.png copy out.ppm      vs   vips copy shot.png out.ppm
#   PNG size:        ours                                vs   libpng level 6 (ImageMagick convert)
# Each command runs 5 times; the best wall time and its user+system CPU time are printed.
set -euo pipefail
build=${1:?usage: compare_codecs.sh BUILD}
"$(dirname "$0")/../../scripts/install-deps" --bench # cjpeg, vips
imgop="$build/bench/zc-imgop"
bench="$build/bench/codecs/bench_codecs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --fixture "$work" 2>/dev/null

best() { # best LABEL OUTPUT command... — prints the best of 5 runs
  local label=$1 output=$2
  shift 2
  local bestWall=999999 bestCpu=0
  for _ in 1 2 3 4 5; do
    local t0 t1 c0 c1
    read -r c0 < <(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
    t0=$(date +%s%N)
    "$@" >"$output.stdout" 2>/dev/null
    t1=$(date +%s%N)
    read -r c1 < <(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
    local wall=$(( (t1 - t0) / 1000000 )) cpu=$(( (c1 - c0) * 1000 / $(getconf CLK_TCK) ))
    if [ "$wall" -lt "$bestWall" ]; then bestWall=$wall; bestCpu=$cpu; fi
  done
  [ -s "$output" ] || mv "$output.stdout" "$output"
  printf '%-34s %6d ms wall %6d ms cpu %10d bytes\n' "$label" "$bestWall" "$bestCpu" "$(stat -c %s "$output")"
}

echo "== whole processes (3840 x 2160) =="
best "zc-imgop PPM -> JPEG q90" "$work/ours.jpg" "$imgop" "$work/shot.ppm" copy "$work/ours.jpg" 90
if command -v cjpeg >/dev/null; then
  best "cjpeg -quality 90" "$work/cjpeg.jpg" cjpeg -quality 90 -outfile "$work/cjpeg.jpg" "$work/shot.ppm"
else
  echo "cjpeg not installed (Debian package libjpeg-turbo-progs): skipped"
fi
best "zc-imgop PNG -> PPM (read)" "$work/read-png.ppm" "$imgop" "$work/shot.png" copy "$work/read-png.ppm"
best "zc-imgop JPEG -> PPM (read)" "$work/read-jpg.ppm" "$imgop" "$work/ours.jpg" copy "$work/read-jpg.ppm"
best "zc-imgop PPM -> PNG" "$work/ours.png" "$imgop" "$work/shot.ppm" copy "$work/ours.png"
if command -v vips >/dev/null; then
  best "vips copy PNG -> PPM" "$work/vips-png.ppm" vips copy "$work/shot.png" "$work/vips-png.ppm"
  best "vips copy JPEG -> PPM" "$work/vips-jpg.ppm" vips copy "$work/ours.jpg" "$work/vips-jpg.ppm"
else
  echo "vips not installed: the read comparison with vips copy is skipped"
fi

echo "== PNG size against libpng level 6 =="
if command -v convert >/dev/null; then
  convert "$work/shot.ppm" -define png:compression-level=6 "$work/libpng6.png"
  ours=$(stat -c %s "$work/shot.png") libpng=$(stat -c %s "$work/libpng6.png")
  printf '%-34s %10d bytes\n%-34s %10d bytes (ours %s x)\n' "ours" "$ours" "convert png:compression-level=6" \
    "$libpng" "$(awk -v a="$ours" -v b="$libpng" 'BEGIN { printf "%.4f", a / b }')"
else
  echo "ImageMagick not installed: the size comparison is skipped"
fi

echo "== in process (Google Benchmark) =="
"$bench" --benchmark_min_time=2 2>/dev/null | grep BM_
