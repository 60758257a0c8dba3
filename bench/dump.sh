#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# Times d88info --dump beside xxd of the same bytes, and prints the figures:
#
#   full          every track of both disks of the realistic image, in one
#                 run of d88info, beside xxd of the whole file;
#   sparse-16000  the largest track of the sparse image, a chain of 16,000
#                 records of 65,535 bytes (about 1 GiB), beside xxd of the
#                 bytes it spans.
#
#   bench/dump.sh [BUILD_DIR]     native build (default: build); RUNS=N
#
# In the C locale, as xxd writes: ASCII alone. d88info collapses runs of
# equal lines as hexdump -C does, which xxd does not: on the sparse track it
# writes far less. A last line times the full image's dump in C.UTF-8,
# whose text column spells Shift_JIS in UTF-8.
set -euo pipefail
export LC_ALL=C
bench_images=(full sparse-16000)
source "$(dirname "$0")/common.sh"
command -v xxd >/dev/null || { echo "no xxd: apt-get install xxd" >&2; exit 1; }

# Every track of disks 0 and 1, in one run.
all_tracks=()
for disk in 0 1; do
  for ((track = 0; track < 164; ++track)); do
    all_tracks+=("--dump=$disk:$track")
  done
done

full=$work/full.d88
printf '%-40s %10s\n' "full: every track, d88info --dump" \
  "$(best_of $runner "$info" "${all_tracks[@]}" "$full") ms"
printf '%-40s %10s\n' "full: xxd of the whole file" \
  "$(best_of xxd "$full") ms"

sparse=$work/sparse-16000.d88
# Track 2 of Disk A, a chain like every file track's: its bytes run from
# its first record header to the end of the last record its count says.
track=2
read -r offset length < <(python3 - "$sparse" "$track" <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    track = int(sys.argv[2])
    f.seek(0x20 + 4 * track)
    start = struct.unpack("<I", f.read(4))[0]
    at, count, i = start, None, 0
    while count is None or i < count:
        f.seek(at)
        header = f.read(16)
        if len(header) < 16:
            break
        count = count or struct.unpack("<H", header[4:6])[0]
        at += 16 + struct.unpack("<H", header[14:16])[0]
        i += 1
    print(start, at - start)
PY
)
printf '%-40s %10s\n' "sparse-16000: track $track, d88info --dump" \
  "$(best_of $runner "$info" "--dump=0:$track" "$sparse") ms"
printf '%-40s %10s\n' "sparse-16000: xxd of $length bytes" \
  "$(best_of xxd -s "$offset" -l "$length" "$sparse") ms"
printf '%-40s %10s\n' "full: every track, in C.UTF-8" \
  "$(LC_ALL=C.UTF-8 best_of $runner "$info" "${all_tracks[@]}" "$full") ms"
