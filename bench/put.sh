#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# Times d88put writing back every one of the 118 files of the full image,
# each changed, against cp of the image followed by sync, and prints the
# figures with d88put's peak memory; then d88new making a blank 2DD image as
# two files.
#
#   bench/put.sh [BUILD_DIR]             native build (default: build)
#
# Each run starts from a fresh copy of the image (not timed), so that every
# run puts all 118 files; the copy is synced first, so that its writing is
# not counted either.
set -euo pipefail
bench_images=(full)
source "$(dirname "$0")/common.sh"
put=$tool_dir/d88put$suffix
new=$tool_dir/d88new$suffix
for program in "$put" "$new"; do
  [ -f "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done

files=$work/files
mkdir "$files"
(cd "$files" && $runner "$extract" ../full.d88 >/dev/null)
for file in "$files"/*; do
  # One byte changed in every file: all 118 go back, each in place.
  printf '\377' | dd of="$file" bs=1 seek=100 conv=notrunc status=none
done

# time_us CMD...: one run, in microseconds, by bash's own clock. A run
# that fails stops the benchmark.
time_us() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1 || { echo "exit status $?: $*" >&2; exit 1; }
  end=${EPOCHREALTIME/./}
  echo $((10#$end - 10#$start))
}

best_put=
best_copy=
best_new=
for _ in $(seq "$runs"); do
  cp "$work/full.d88" "$work/put.d88" && sync
  us=$(time_us $runner "$put" -C "$files" "$work/put.d88")
  if [ -z "$best_put" ] || [ "$us" -lt "$best_put" ]; then best_put=$us; fi
  rm -f "$work/copy.d88" && sync
  us=$(time_us sh -c "cp '$work/full.d88' '$work/copy.d88' && sync")
  if [ -z "$best_copy" ] || [ "$us" -lt "$best_copy" ]; then best_copy=$us; fi
  rm -f "$work/A.d88" "$work/B.d88" && sync
  us=$(time_us $runner "$new" --media=2DD "$work/A.d88" "$work/B.d88")
  if [ -z "$best_new" ] || [ "$us" -lt "$best_new" ]; then best_new=$us; fi
done
# The put must have changed the image, or nothing was measured.
if cmp -s "$work/full.d88" "$work/put.d88"; then
  echo "d88put changed nothing: no figures" >&2
  exit 1
fi
cp "$work/full.d88" "$work/put.d88" && sync
/usr/bin/time -f %M -o "$work/peak" $runner "$put" -C "$files" "$work/put.d88" >/dev/null 2>&1
in_bytes=$(stat -c %s "$work/full.d88")
echo "full image: ${in_bytes} bytes, 118 files changed"
awk -v p="$best_put" -v c="$best_copy" -v runs="$runs" -v kib="$(cat "$work/peak")" 'BEGIN {
  printf "  d88put      %.1f ms (best of %d), peak resident memory %d KiB\n", p / 1000, runs, kib
  printf "  cp + sync   %.1f ms (best of %d)\n", c / 1000, runs
  if (c < 100) c = 100
  printf "  ratio       %.2f\n", p / c
}'
new_bytes=$(($(stat -c %s "$work/A.d88") + $(stat -c %s "$work/B.d88")))
awk -v n="$best_new" -v runs="$runs" -v bytes="$new_bytes" 'BEGIN {
  printf "blank 2DD image as two files, synced: %d bytes\n", bytes
  printf "  d88new      %.1f ms (best of %d)\n", n / 1000, runs
}'
