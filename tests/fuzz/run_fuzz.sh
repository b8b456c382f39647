#!/usr/bin/env bash
# Builds one libFuzzer target in a clang tree (PANEL_SANITIZE=fuzzer) and
# runs it for a short time on its seed corpus (tests/fuzz/corpus/TARGET,
# copied so that new inputs never land in the source folder).
# Usage: run_fuzz.sh SOURCE_DIR TREE_DIR TARGET [SECONDS]
# Exit 77 (skipped) when clang is not installed.
set -euo pipefail
src=$1
tree=$2
target=$3
seconds=${4:-10}
command -v clang++ >/dev/null && command -v clang >/dev/null || exit 77
if [ ! -f "$tree/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$src" -B "$tree" -G Ninja -DPANEL_SANITIZE=fuzzer -DPANEL_BUILD_BENCH=OFF \
    -DPANEL_BUILD_FACTORYTEST=OFF >/dev/null
fi
ninja -C "$tree" "$target" >/dev/null
work="$tree/runs/$target"
rm -rf "$work" && mkdir -p "$work/corpus"
if [ -d "$src/tests/fuzz/corpus/$target" ]; then cp -r "$src/tests/fuzz/corpus/$target/." "$work/corpus/"; fi
cd "$work"
export PANEL_BUILD_DIR="$tree" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PANEL_MODBUS_PORT=0
ASAN_OPTIONS=detect_leaks=0 "$tree/bin/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -timeout=10 corpus
