# SPDX-License-Identifier: MIT

# Shared by the benchmark scripts: finds the programs, makes the images named
# in bench_images in a scratch folder and times commands. Sourced, with the
# build folder as $1.
build=$(cd "${1:-build}" && pwd)
tool_dir=$(cd "${D88_TOOL_DIR:-$build}" && pwd)
suffix=${D88_TOOL_SUFFIX:-}
extract=$tool_dir/d88extract$suffix
info=$tool_dir/d88info$suffix
for program in "$extract" "$info"; do
  [ -f "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
runner=${D88_TOOL_RUNNER:-}
runs=${RUNS:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_bench_images" "$work" "${bench_images[@]}"

# best_of CMD...: the fastest of $runs runs in milliseconds, to a tenth, in
# a fresh output folder each time, made before the clock starts; the clock
# is bash's own, so that starting a program to read it costs nothing. An
# exit status other than 0 and those in $allowed_status stops the benchmark.
best_of() {
  local best=
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    local start end status=0
    start=${EPOCHREALTIME/./}
    (cd "$work/out" && exec "$@" >/dev/null 2>&1) || status=$?
    end=${EPOCHREALTIME/./}
    if [ "$status" -ne 0 ] && [[ " ${allowed_status:-} " != *" $status "* ]]; then
      echo "exit status $status: $*" >&2
      exit 1
    fi
    local us=$((10#$end - 10#$start))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

# peak_kib CMD...: the peak resident memory of one run, in KiB.
peak_kib() {
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work/out" && /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1) || true
  # Its last line: time writes the exit status above it when it is not 0.
  tail -n 1 "$work/peak"
}
