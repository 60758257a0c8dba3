#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# How deep the fuzz harnesses get with the structure-aware mutator and
# without it (D88_FUZZ_PLAIN=1): each harness runs for the same time from
# the same seeds (fuzz/corpus) once each way, one run at a time under
# nice -n 10, and the script prints for every run the features (ft) and
# edges (cov) its corpus reaches at the end, the runs of the harness, the
# crash files kept, and how many runs reached each deep shape
# (fuzz/shapes.h):
#
#   shared   two disks share bytes, and an entry reads from each
#   whole    every entry in use reads whole
#   span     an entry's run reads into a second track
#   moved    a put moved a file (put harness)
#   extended a put extended a run (put harness)
#
#   bench/fuzz_depth.sh [BUILD_DIR] [MINUTES] [HARNESS...]
#
# BUILD_DIR is a build of the fuzz preset (default build-fuzz; build it
# first: CXX=clang++ cmake --preset fuzz && cmake --build --preset fuzz);
# MINUTES defaults to 10, the harnesses to all three. Inputs are up to
# 65,536 bytes (-max_len): room for two sparse disks with a catalogue, runs
# of a few dozen sectors and free runs to move them to, while each run stays
# fast. libFuzzer runs in fork mode with -ignore_crashes=1, as fuzz/run.sh
# does, so that a crash does not end a run (RESULTS=DIR keeps the runs'
# folders, crash files included). MODES=mutator (or plain) makes only the
# one kind of run.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-fuzz}" && pwd)
minutes=${2:-10}
shift $(($# > 2 ? 2 : $#))
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(reader extract put)
for harness in "${harnesses[@]}"; do
  [ -x "$build/fuzz/${harness}_fuzzer" ] ||
    { echo "no $build/fuzz/${harness}_fuzzer: build the fuzz preset first" >&2; exit 1; }
done

results=${RESULTS:-$(mktemp -d)}
[ -n "${RESULTS:-}" ] || trap 'rm -rf "$results"' EXIT
mkdir -p "$results"

# run_one HARNESS MODE: fuzzes for $minutes minutes into $results/HARNESS-MODE
# and leaves there the corpus, the shape counts (shapes, whose first counter
# is every run of the harness), the crashes and the figures of the corpus
# (inited: the edges and features a pass over it reaches).
run_one() {
  local harness=$1 mode=$2
  local dir=$results/$harness-$mode
  local fuzzer=$build/fuzz/${harness}_fuzzer
  rm -rf "$dir" && mkdir -p "$dir/corpus" "$dir/crashes"
  cp "$source_dir"/fuzz/corpus/* "$dir/corpus/"
  local plain=0
  [ "$mode" = plain ] && plain=1
  (cd "$dir" && D88_FUZZ_PLAIN=$plain D88_FUZZ_SHAPES="$dir/shapes" \
    nice -n 10 "$fuzzer" -fork=1 -ignore_crashes=1 \
    -max_total_time=$((60 * minutes)) -max_len=65536 -timeout=20 \
    -close_fd_mask=3 -artifact_prefix="$dir/crashes/" corpus) \
    >"$dir/log" 2>&1 || true
  (cd "$dir" && nice -n 10 "$fuzzer" -runs=0 -max_len=65536 -close_fd_mask=3 \
    corpus 2>&1 | grep -a INITED | tail -n 1) >"$dir/inited" || true
}

# The counters of fuzz/shapes.h, in their order: runs counted, shared,
# whole, span, moved, extended.
shape_counts() {
  od -An -t u8 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //'
}

for harness in "${harnesses[@]}"; do
  for mode in ${MODES:-plain mutator}; do
    echo "fuzzing $harness, $mode, $minutes min" >&2
    run_one "$harness" "$mode"
  done
done

printf '%-8s %-8s %7s %6s %8s %7s %7s %7s %7s %7s %8s\n' harness mode ft cov runs \
  crashes shared whole span moved extended
for harness in "${harnesses[@]}"; do
  for mode in ${MODES:-plain mutator}; do
    dir=$results/$harness-$mode
    inited=$(cat "$dir/inited")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$inited")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$inited")
    read -r runs shared whole span moved extended <<<"$(shape_counts "$dir/shapes")"
    crashes=$(find "$dir/crashes" -type f | wc -l)
    printf '%-8s %-8s %7s %6s %8s %7s %7s %7s %7s %7s %8s\n' "$harness" "$mode" \
      "$ft" "$cov" "$runs" "$crashes" \
      "$shared" "$whole" "$span" "$moved" "$extended"
  done
done
