#!/usr/bin/env bash
# Builds and runs every benchmark of the plain tree and prints each ratio
# beside its goal. Each benchmark measures its baseline in the same run; the
# figures are ratios to it (see the comment at the top of each bench file).
#
#   scripts/bench.sh [--repetitions N] [--filter REGEX] [--no-build]
#
# With repetitions the figures are means over the repetitions. Lines the
# programs print themselves ("ratio ... meets goal / MISSES goal") are shown
# as they come; counters named like ratios are read from each program's JSON
# output and put beside the goals listed below.
set -euo pipefail
cd "$(dirname "$0")/.."
reps=1
filter=""
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) reps="$2"; shift 2 ;;
    --filter) filter="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "usage: $0 [--repetitions N] [--filter REGEX] [--no-build]" >&2; exit 2 ;;
  esac
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

if [ "$build" = 1 ]; then
  cmake -S . -B build -G Ninja -DPANEL_WERROR=ON >/dev/null
  targets=$(ninja -C build -t targets all | sed -n 's/^\([a-z_]*_bench\): .*/\1/p' | sort -u)
  # shellcheck disable=SC2086
  ninja -C build $targets
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--benchmark_repetitions="$reps")
[ "$reps" -gt 1 ] && args+=(--benchmark_report_aggregates_only=true)
[ -n "$filter" ] && args+=(--benchmark_filter="$filter")

status=0
for bin in build/bin/*_bench; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  echo "== $name"
  if ! "$bin" "${args[@]}" --benchmark_out="$out/$name.json" --benchmark_out_format=json >"$out/$name.txt" 2>&1; then
    echo "   (failed: see its output below)"
    tail -20 "$out/$name.txt"
    status=1
    continue
  fi
  # The program's own ratio lines.
  grep -E '^(figure|ratio) |goal' "$out/$name.txt" | sed 's/^/   /' || true
  # Counters that are ratios, beside their goals (programs with their own
  # figure table print them there already).
  grep -q '^figure ' "$out/$name.txt" && continue
  /usr/bin/python3 - "$name" "$out/$name.json" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
# (program, benchmark name prefix, counter) -> (comparison, goal)
GOALS = {
    ("modbus_bench", "", "ratio"): (">=", 0.95),
    ("mqtt_bench", "BM_Cycle/1000", "share_of_cycle"): ("<=", 0.01),
    ("windowing_bench", "PaintInvalidated/200", "ratio_to_paint_work"): ("<=", 1.5),
    ("windowing_bench", "PaintInvalidated/800", "ratio_to_paint_work"): ("<=", 2.0),
    ("simulator_page_bench", "FullRedraw", "ratio_to_frame_copy"): ("<=", 5.0),
    ("simulator_page_bench", "RepaintAfterOneChange/", "ratio_to_frame_copy"): ("<=", 0.25),
}
try:
    runs = json.load(open(path)).get("benchmarks", [])
except (OSError, ValueError):
    sys.exit(0)
seen = {}
for r in runs:
    if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "mean":
        continue
    base = r.get("run_name", r.get("name", ""))
    for key, value in r.items():
        is_ratio = key == "ratio" or key.startswith(("ratio_", "share")) or key.endswith("_ratio")
        if not isinstance(value, (int, float)) or not is_ratio:
            continue
        seen.setdefault((base, key), []).append(float(value))
for (base, key), values in sorted(seen.items()):
    value = sum(values) / len(values)
    goal = next((g for (prog, prefix, counter), g in GOALS.items()
                 if prog == name and counter == key and base.startswith(prefix)), None)
    if goal is None:
        verdict, text = "", "(no goal)"
    else:
        cmp, limit = goal
        ok = value <= limit if cmp == "<=" else value >= limit
        verdict, text = ("meets goal" if ok else "MISSES goal"), "%s %g" % (cmp, limit)
    print("   %-58s %-24s %10.3f  %-10s %s" % (base, key, value, text, verdict))
PY
done
exit $status
