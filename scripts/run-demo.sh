#!/usr/bin/env bash
# Installs what is missing, builds, and runs the simulator on the demo project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh plain
if [ -x build/bin/panelsim ] && [ -d examples/demo ]; then
  exec build/bin/panelsim "$@" examples/demo
fi
echo "run-demo: the simulator is not built yet; it will run: build/bin/panelsim examples/demo"
