#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [plain|asan|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-plain}
case "$kind" in
  plain) dir=build; extra=(-DPANEL_WERROR=ON) ;;
  asan) dir=build-asan; extra=(-DPANEL_SANITIZE=address -DPANEL_BUILD_BENCH=OFF -DPANEL_BUILD_FACTORYTEST=OFF) ;;
  tsan) dir=build-tsan; extra=(-DPANEL_SANITIZE=thread) ;;
  *) echo "usage: $0 [plain|asan|tsan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
