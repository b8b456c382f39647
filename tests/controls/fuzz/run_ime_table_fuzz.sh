#!/usr/bin/env bash
# Builds the input-method table fuzz target with clang and runs it briefly.
# Usage: run_ime_table_fuzz.sh SOURCE_DIR WORK_DIR TABLE_DIR [SECONDS]
# Exit 77 (skipped) when clang++ is not installed.
set -euo pipefail
src=$1
work=$2
tables=$3
seconds=${4:-20}
command -v clang++ >/dev/null || exit 77
mkdir -p "$work/corpus"
sources=("$src/tests/controls/fuzz/ime_table_fuzz.cpp" "$src/windowing/controls/ime_table.cpp"
  "$src/windowing/controls/ime_engine.cpp")
headers=("$src/windowing/controls/ime_table_internal.h" "$src/windowing/controls/ime_engine_internal.h")
stale=0
[ -x "$work/ime_table_fuzz" ] || stale=1
for f in "${sources[@]}" "${headers[@]}"; do
  [ "$f" -nt "$work/ime_table_fuzz" ] && stale=1
done
if [ "$stale" = 1 ]; then
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" "${sources[@]}" -o "$work/ime_table_fuzz"
fi
# Seeds: the generated tables in the input's layout.
/usr/bin/python3 - "$tables" "$work/corpus" <<'PY'
import struct, sys, pathlib
tables, corpus = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
for name in ("wubi.tab", "pinyin.tab"):
    tab = (tables / name).read_bytes()
    phr = (tables / (name + ".phr")).read_bytes() if (tables / (name + ".phr")).exists() else b""
    lx = (tables / (name + ".lx")).read_bytes() if (tables / (name + ".lx")).exists() else b""
    (corpus / name).write_bytes(struct.pack("<HH", len(phr), len(lx)) + phr + lx + tab)
PY
ASAN_OPTIONS=detect_leaks=0 "$work/ime_table_fuzz" -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 "$work/corpus"
