# Sourced by the side-by-side benchmark scripts. Before sourcing, set `runs` (how many turns each
# pair takes); afterwards `pair` times two commands in turns and prints their medians and ratio.
#   bench_fixture BUILD DIR  writes the 3840 × 2160 screenshot fixture DIR/shot.ppm
#   wall COMMAND...          milliseconds of one run (output discarded)
#   median                   the median of the numbers on stdin
#   pair LABEL -- OURS... -- THEIRS...

bench_fixture() { "$1/bench/codecs/bench_codecs" --fixture "$2" 2>/dev/null; }

wall() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

median() { tr ' ' '\n' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

pair() {
  local label=$1 ours=() theirs=() a=() b=()
  shift 2
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  for _ in $(seq "${runs:-7}"); do
    a+=("$(wall "${ours[@]}")")
    b+=("$(wall "${theirs[@]}")")
  done
  local ma mb
  ma=$(echo "${a[@]}" | median)
  mb=$(echo "${b[@]}" | median)
  printf '%-48s ours %5d ms  theirs %5d ms  ratio %.2f\n' "$label" "$ma" "$mb" \
    "$(awk -v a="$ma" -v b="$mb" 'BEGIN {print a / b}')"
}
