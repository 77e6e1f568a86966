#!/usr/bin/env bash
# compare_ocr.sh BUILD [RUNS] — text recognition of a 1920 × 1080 text-heavy window (Chinese and
# English lines at 14 px in the desktop's CJK font, made here with ImageMagick):
#  1. in process, models loaded (bench_ocr), beside the tesseract command on the same picture;
#  2. `zembrite-capture --ocr` as a whole process beside the tesseract command, taking turns
#     RUNS times (5 by default), medians and ratio.
set -euo pipefail
build=${1:?usage: compare_ocr.sh BUILD [RUNS]}
runs=${2:-5}
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$work/page.png"
lines=()
for i in $(seq 1 48); do
  lines+=("第 $i 行：屏幕截图后可以直接识别中文和英文混合的文字 capture window editor $((i * 137))")
done
printf '%s\n' "${lines[@]}" >"$work/page.txt"
convert -size 1920x1080 xc:white -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc -pointsize 14 \
  -interline-spacing 6 -fill black -annotate +12+20 "$(cat "$work/page.txt")" "$page"

echo "== 1. in process =="
"$build/bench/ocr/bench_ocr" "$page" "$runs"
t0=$(date +%s%N)
tesseract "$page" stdout -l chi_sim+eng >/dev/null 2>&1
t1=$(date +%s%N)
echo "tesseract command, whole process          $(((t1 - t0) / 1000000)) ms"
echo "== 2. whole processes, median of $runs =="
pair "zembrite-capture --ocr vs tesseract" -- "$build/zembrite-capture" --ocr "$page" -- \
  tesseract "$page" stdout -l chi_sim+eng
