#!/usr/bin/env bash
# compare_ocr.sh BUILD [RUNS] — text recognition of a 1920 × 1080 text-heavy window (Chinese and
# English lines at 14 px in the desktop's CJK font, made here with ImageMagick):
#  1. in process, models loaded (bench_ocr, with one OpenMP thread as the program runs it),
#     beside the tesseract command on the same picture;
#  2. `zembrite-capture --ocr` as a whole process beside the tesseract command, taking turns
#     RUNS times (5 by default), medians and ratio; the command as it comes and, for the
#     record, with OMP_THREAD_LIMIT=1 (which makes it several times faster on few cores);
#  3. a selection (three lines, 420 × 80), which is read at several sizes and the readings
#     voted on: in process, models loaded, beside the tesseract command.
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

sel="$work/selection.png"
printf '%s\n' "打开文件后选择导出格式 PNG 或 JPEG" "保存到 ~/图片/截图 目录 2026-12-14" \
  "Settings → Capture → Delay 3 s" >"$work/selection.txt"
convert -size 420x80 xc:white -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc -pointsize 14 \
  -interline-spacing 6 -fill black -annotate +8+18 "$(cat "$work/selection.txt")" "$sel"

echo "== 1. in process =="
OMP_THREAD_LIMIT=1 "$build/bench/ocr/bench_ocr" "$page" "$runs"
echo "tesseract command, whole process          $(wall tesseract "$page" stdout -l chi_sim+eng) ms"
echo "  with OMP_THREAD_LIMIT=1                  $(OMP_THREAD_LIMIT=1 wall tesseract "$page" stdout -l chi_sim+eng) ms"
echo "== 2. whole processes, median of $runs =="
pair "zembrite-capture --ocr vs tesseract" -- "$build/zembrite-capture" --ocr "$page" -- \
  tesseract "$page" stdout -l chi_sim+eng
pair "... vs tesseract, OMP_THREAD_LIMIT=1" -- "$build/zembrite-capture" --ocr "$page" -- \
  env OMP_THREAD_LIMIT=1 tesseract "$page" stdout -l chi_sim+eng
echo "== 3. a selection of three lines, in process =="
OMP_THREAD_LIMIT=1 "$build/bench/ocr/bench_ocr" "$sel" "$runs"
echo "tesseract command, OMP_THREAD_LIMIT=1      $(OMP_THREAD_LIMIT=1 wall tesseract "$sel" stdout -l chi_sim+eng) ms"
