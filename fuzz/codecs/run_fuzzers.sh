#!/usr/bin/env bash
# run_fuzzers.sh BUILD SECONDS [reader...] — runs the codec fuzz targets one after the
# other (the machine is shared), each for SECONDS, on seeds from make_seeds.sh. Prints
# each target's executions and keeps crashes in BUILD/fuzz-codecs-work/<reader>/.
# ZC_FUZZ_FLAGS adds libFuzzer options (e.g. "-jobs=1 -workers=1": a job that finds
# something is followed by a fresh one until the time is up).
set -uo pipefail
build=$(cd "${1:?usage: run_fuzzers.sh BUILD SECONDS [reader...]}" && pwd)
seconds=${2:?}
shift 2
readers=("$@")
[ ${#readers[@]} -eq 0 ] && readers=(bmp ico gif jpeg jp2 pcx png pnm psd tga tiff wmf any exif)
here=$(cd "$(dirname "$0")" && pwd)
read -r -a extra <<<"${ZC_FUZZ_FLAGS:-}"
# The readers log why they refused a file; at thousands of files a second that is noise.
export QT_LOGGING_RULES="zc.*=false"
work="$build/fuzz-codecs-work"
[ -d "$work/seeds" ] || "$here/make_seeds.sh" "$work/seeds"
for r in "${readers[@]}"; do
  mkdir -p "$work/$r/corpus" "$work/$r/artifacts"
  log="$work/$r/log.txt"
  rm -f "$work/$r"/fuzz-*.log
  dict=()
  [ -f "$here/$r.dict" ] && dict=(-dict="$here/$r.dict")
  # A slow input is a finding: two seconds is far more than any reader needs for 64 KiB.
  (cd "$work/$r" && "$build/fuzz/codecs/fuzz_codec_$r" "$work/$r/corpus" "$work/seeds/$r" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=2 -max_len=65536 -print_final_stats=1 \
    "${dict[@]}" "${extra[@]}" -artifact_prefix="$work/$r/artifacts/") >"$log" 2>&1
  rc=$?
  # With -jobs, each job's log is copied into this one as the job ends: its totals add up.
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' |
    awk '{s += $1} END {if (NR) print s}')
  echo "$r: exit $rc, ${runs:-?} executions, $(ls "$work/$r/artifacts" | wc -l) artifacts"
done
