#!/usr/bin/env bash
# SPDX-License-Identifier: MIT

# Times the page d88extract.html in Debian's chromium, headless, against the
# native programs on the same images, and prints the figures: the full image
# of bench/run.sh and the long walks of bench/walks.sh, and one edit of the
# full image when it is among them.
#
#   bench/page.sh [BUILD_DIR] [WEB_BUILD_DIR] [IMAGE...]
#       (defaults: build, build-web, every image)
#
# The web build must have made the page (cmake --build --preset web), whose
# npm packages include the browser driver. RUNS sets the runs per figure.
set -euo pipefail
web=$(cd "${2:-build-web}" && pwd)
bench_images=("${@:3}")
[ ${#bench_images[@]} -gt 0 ] || bench_images=(full dense sparse-1000
  sparse-1000-staggered sparse-16000 sparse-16000-staggered chain disks64)
source "$(dirname "$0")/common.sh"
[ -f "$web/d88extract.html" ] || { echo "no $web/d88extract.html: build the page first" >&2; exit 1; }

paths=()
edit=()
for image in "${bench_images[@]}"; do
  paths+=("$work/$image.d88")
  [ "$image" != full ] || edit=(--edit "$work/full.d88")
done
nice -n 10 node "$(dirname "$0")/../web/test/page_bench.mjs" --page "$web/d88extract.html" \
  --modules "$web/web-npm/node_modules" --tools "$tool_dir" \
  --warm-up "$build/sample.d88" --runs "${RUNS:-3}" "${edit[@]}" "${paths[@]}"
