#!/usr/bin/env bash
# Builds the GIF decoder fuzz target with clang and runs it for a short time.
# Usage: run_gif_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS]
# Exit 77 (skipped) when clang++ is not installed.
set -euo pipefail
src=$1
work=$2
seconds=${3:-20}
command -v clang++ >/dev/null || exit 77
mkdir -p "$work/corpus"
sources=("$src/tests/controls/fuzz/gif_decoder_fuzz.cpp" "$src/windowing/controls/gif_decoder.cpp")
headers=("$src/windowing/controls/gif_decoder.h")
# Rebuilt only when a source or header is newer than the target.
stale=0
[ -x "$work/gif_decoder_fuzz" ] || stale=1
for f in "${sources[@]}" "${headers[@]}"; do
  [ "$f" -nt "$work/gif_decoder_fuzz" ] && stale=1
done
if [ "$stale" = 1 ]; then
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" "${sources[@]}" -o "$work/gif_decoder_fuzz"
fi
# Seeds: a one-frame picture; an animation with control blocks, a comment,
# an interlaced frame with a local table; an 87a picture without a table.
printf 'GIF89a\x04\x00\x04\x00\xf0\x00\x00\x00\x01\x02\x03\x04\x05\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x44\x82\x02\x00\x3b' \
  >"$work/corpus/one"
printf 'GIF89a\x04\x00\x04\x00\xf0\x00\x00\x00\x01\x02\x03\x04\x05\x21\xf9\x04\x09\x07\x00\x01\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x44\x82\x02\x00\x21\xfe\x03\x61\x62\x63\x00\x21\xf9\x04\x09\x07\x00\x01\x00\x2c\x01\x00\x00\x00\x01\x00\x03\x00\xc0\x09\x09\x09\xc8\xc8\xc8\x02\x02\x0c\x52\x00\x3b' \
  >"$work/corpus/anim"
printf 'GIF87a\x02\x00\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b' >"$work/corpus/plain87"
ASAN_OPTIONS=detect_leaks=1 "$work/gif_decoder_fuzz" -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 "$work/corpus"
