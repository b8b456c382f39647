#!/usr/bin/env bash
# Builds the dispatch fuzz target with clang and runs it for a short time.
# Usage: run_dispatch_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS]
# Exit 77 (skipped) when clang++ is not installed.
set -euo pipefail
src=$1
work=$2
seconds=${3:-20}
command -v clang++ >/dev/null || exit 77
mkdir -p "$work/corpus"
sources=("$src/tests/modbus/fuzz/modbus_dispatch_fuzz.cpp" "$src/runtime/modbus_dispatch.cpp"
  "$src/runtime/modbus_file_transfer.cpp" "$src/runtime/system_commands.cpp"
  "$src/runtime/platform/root_path.cpp" "$src/runtime/platform/command_runner.cpp")
headers=("$src/runtime/modbus_server.h" "$src/runtime/system_commands.h" "$src/runtime/registers.h"
  "$src/runtime/local_image.h"
  "$src/runtime/maintenance.h" "$src/runtime/platform/seams.h" "$src/runtime/panelcore.h"
  "$src/runtime/services/service_hooks.h")
# Rebuilt only when a source or header is newer than the target.
stale=0
[ -x "$work/modbus_dispatch_fuzz" ] || stale=1
for f in "${sources[@]}" "${headers[@]}"; do
  [ "$f" -nt "$work/modbus_dispatch_fuzz" ] && stale=1
done
if [ "$stale" = 1 ]; then
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" -I/usr/include/modbus "${sources[@]}" -lmodbus -lpthread -o "$work/modbus_dispatch_fuzz"
fi
# Seeds: one request of each kind the server knows.
printf '\x03\x00\x64\x00\x7d' >"$work/corpus/read"
printf '\x10\x26\x48\x00\x02\x04sd_t' >"$work/corpus/command"
printf '\x06\x27\x0f\x00\x07' >"$work/corpus/power"
printf '\x64\x00\x00\x15/var/setting/hmi/a.b' >"$work/corpus/open"
printf '\x66\x00\x00\x01\x00\x00\x03abc' >"$work/corpus/write"
printf '\x64\x04\x00\x03a b' >"$work/corpus/link"
ASAN_OPTIONS=detect_leaks=0 "$work/modbus_dispatch_fuzz" -max_total_time="$seconds" -max_len=253 \
  -print_final_stats=1 "$work/corpus"
