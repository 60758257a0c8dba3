#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# A long fuzzing run of every harness, with the structure-aware mutator.
#
#   fuzz/run.sh HOURS [JOBS]
#
# Each harness fuzzes for HOURS hours (a decimal such as 0.5 will do): in
# turn, or JOBS of them at once, each under nice -n 10. It builds nothing:
# build the fuzz preset first
# (CXX=clang++ cmake --preset fuzz && cmake --build --preset fuzz).
#
# Everything goes into $D88_FUZZ_WORK (default build-fuzz/run):
#   corpus/HARNESS     what the runs found, kept from one run to the next
#   artifacts/HARNESS  inputs that crashed, timed out or ran out of memory
#   merged/HARNESS     the corpus merged down to the inputs that matter
#   HARNESS.log        libFuzzer's output
# Runs start from fuzz/corpus and, where they exist, the folders reader,
# extract and put of $D88_FUZZ_SEEDS (default ../shared/fuzz-corpus beside
# the source tree). libFuzzer runs in fork mode with -ignore_crashes=1, so
# that one crash does not end the run. At the end the script prints, for
# each harness, the runs made, the edges (cov) and features (ft) its merged
# corpus reaches, and what the artifacts folder holds.
#
# Inputs are up to 65,536 bytes: room for two sparse disks with a catalogue,
# runs of a few dozen sectors and free runs to move them to, while a run
# stays fast. Whole disks (a 2D disk is 416 KiB) would make every run
# slower and reach nothing more.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: fuzz/run.sh HOURS [JOBS]" >&2
  exit 1
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
hours=$1
jobs=${2:-1}
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] ||
  { echo "fuzz/run.sh: JOBS must be a positive whole number" >&2; exit 1; }
seconds=$(awk -v h="$hours" 'BEGIN { s = int(h * 3600); if (s < 1) exit 1; print s }') ||
  { echo "fuzz/run.sh: HOURS must be a positive number" >&2; exit 1; }
build=${D88_FUZZ_BUILD:-$source_dir/build-fuzz}
work=${D88_FUZZ_WORK:-$build/run}
seeds=${D88_FUZZ_SEEDS:-$source_dir/../shared/fuzz-corpus}
harnesses=(reader extract put)
for harness in "${harnesses[@]}"; do
  [ -x "$build/fuzz/${harness}_fuzzer" ] ||
    { echo "no $build/fuzz/${harness}_fuzzer: build the fuzz preset first" >&2; exit 1; }
done

# fuzz_one HARNESS: one harness's run, its merge and its figures.
fuzz_one() {
  local harness=$1
  local fuzzer=$build/fuzz/${harness}_fuzzer
  local corpus=$work/corpus/$harness artifacts=$work/artifacts/$harness
  local merged=$work/merged/$harness log=$work/$harness.log
  mkdir -p "$corpus" "$artifacts"
  local inputs=("$corpus" "$source_dir/fuzz/corpus")
  [ -d "$seeds/$harness" ] && inputs+=("$seeds/$harness")
  (cd "$work" && nice -n 10 "$fuzzer" -fork=1 -ignore_crashes=1 \
    -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -close_fd_mask=3 -artifact_prefix="$artifacts/" "${inputs[@]}") \
    >"$log" 2>&1 || true
  local runs
  runs=$(grep -a -E '^#[0-9]+' "$log" | tail -n 1 | sed -E 's/^#([0-9]+).*/\1/' ||
    true)
  rm -rf "$merged.new" && mkdir -p "$merged.new"
  (cd "$work" && nice -n 10 "$fuzzer" -merge=1 -max_len=65536 -timeout=20 \
    -close_fd_mask=3 "$merged.new" "${inputs[@]}") >>"$log" 2>&1 ||
    echo "$harness: the merge failed, see $log" >&2
  rm -rf "$merged" && mv "$merged.new" "$merged"
  local inited
  inited=$( (cd "$work" && "$fuzzer" -runs=0 -max_len=65536 -close_fd_mask=3 \
    "$merged") 2>&1 | grep -a 'INITED' | tail -n 1 || true)
  local cov ft files
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$inited")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$inited")
  files=$(find "$merged" -type f | wc -l)
  printf '%-8s %10s %6s %7s %8s %6s %8s %4s\n' "$harness" "${runs:-0}" \
    "${cov:-?}" "${ft:-?}" "$files" \
    "$(find "$artifacts" -name 'crash-*' | wc -l)" \
    "$(find "$artifacts" -name 'timeout-*' | wc -l)" \
    "$(find "$artifacts" -name 'oom-*' | wc -l)" >"$work/$harness.figures"
}

mkdir -p "$work"
echo "fuzzing ${harnesses[*]} for $hours h each, $jobs at once, in $work" >&2
running=0
for harness in "${harnesses[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$harness" &
  running=$((running + 1))
done
wait || true

printf '%-8s %10s %6s %7s %8s %6s %8s %4s\n' harness runs cov ft merged \
  crash timeout oom
for harness in "${harnesses[@]}"; do
  cat "$work/$harness.figures"
done
