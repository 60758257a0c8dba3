#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# Times d88extract on a full two-disk image against cp of the same bytes and
# against tar extracting the same files, and prints the figures.
#
#   bench/run.sh [BUILD_DIR]             native build (default: build)
#   D88_TOOL_DIR=build-win D88_TOOL_SUFFIX=.exe D88_TOOL_RUNNER=wine bench/run.sh
#
# full: both disks with 160 tracks of five 1024-byte sectors, 118 files;
#       compared with cp copying the same bytes (image in, files out), and
#       with tar -xf of an archive of the 118 files the tool wrote, each run
#       into a fresh folder.
# bench/walks.sh times the crafted images whose track walks are long.
set -euo pipefail
bench_images=(full)
source "$(dirname "$0")/common.sh"

# shellcheck disable=SC2086
start_ms=$(allowed_status=1 best_of $runner "$extract")
# shellcheck disable=SC2086
full_ms=$(best_of $runner "$extract" ../full.d88)
out_bytes=$(cat "$work"/out/* | wc -c)
out_files=$(ls "$work/out" | wc -l)
in_bytes=$(stat -c %s "$work/full.d88")
(cd "$work/out" && tar -cf ../full.tar -- *)
head -c "$out_bytes" /dev/zero > "$work/outbytes"
copy_ms=$(best_of sh -c "cp ../full.d88 in.copy && cp ../outbytes out.copy")
tar_ms=$(best_of tar -xf ../full.tar)
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b < 0.1) b = 0.1; printf "%.2f", a / b }'
}
echo "full image: ${in_bytes} bytes in, ${out_bytes} bytes out in ${out_files} files"
echo "  d88extract  ${full_ms} ms (best of $runs; starting it alone: ${start_ms} ms)"
echo "  cp          ${copy_ms} ms (best of $runs, same bytes)   ratio $(ratio "$full_ms" "$copy_ms")"
echo "  tar -xf     ${tar_ms} ms (best of $runs, same files)   ratio $(ratio "$full_ms" "$tar_ms")"
