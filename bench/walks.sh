#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# Times d88extract, d88info and d88info --tracks on images whose track walks
# are long, with their peak memory, and prints the figures.
#
#   bench/walks.sh [BUILD_DIR] [IMAGE...]   native build (default: build)
#   D88_TOOL_DIR=build-win D88_TOOL_SUFFIX=.exe D88_TOOL_RUNNER=wine bench/walks.sh build
#
# dense:     118 files of 255 sectors, each sector the last record of a
#            65,535-record walk (walks of about 1 MiB of headers each).
# sparse-N:  every file track starts at a chain of N records of 65,535 data
#            bytes each, so every header lies in a 64 KiB block of its own;
#            N = 1,000 (66 MB) and N = 16,000 (about 1 GiB, a sparse file).
# -staggered: the same, with track t starting at record t of the chain.
# chain:     1 GiB of 16-byte records that no count stops, every track slot
#            of both disks starting at a different record; entries ask for
#            absent sectors and for sectors at the chain's far end.
# disks64:   64 disks, 32 with all 164 track slots in one 1 GiB chain, 32
#            with negative size fields leading back; 118 x 51 walks of
#            65,535 records.
# IMAGE names a subset, e.g. "dense sparse-1000".
#
# Images whose entries cannot all be read make the tool exit with 2, which
# is expected here.
set -euo pipefail
bench_images=("${@:2}")
[ ${#bench_images[@]} -gt 0 ] || bench_images=(dense sparse-1000
  sparse-1000-staggered sparse-16000 sparse-16000-staggered chain disks64)
source "$(dirname "$0")/common.sh"

runs=${RUNS:-3}
allowed_status=2
printf '%-24s %11s %10s %10s %10s %10s %10s %10s\n' image bytes \
  d88extract "(KiB)" d88info "(KiB)" "--tracks" "(KiB)"
for image in "${bench_images[@]}"; do
  size=$(stat -c %s "$work/$image.d88")
  printf '%-24s %11s' "$image" "$size"
  for program in extract info tracks; do
    case $program in
      extract) command=("$extract") ;;
      info) command=("$info") ;;
      tracks) command=("$info" --tracks) ;;
    esac
    # shellcheck disable=SC2086
    ms=$(best_of $runner "${command[@]}" "../$image.d88")
    # shellcheck disable=SC2086
    kib=$(peak_kib $runner "${command[@]}" "../$image.d88")
    printf ' %7s ms %10s' "$ms" "$kib"
  done
  printf '   (best of %s)\n' "$runs"
done
