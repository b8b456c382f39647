#!/usr/bin/env bash
# Installs what is missing, builds, and runs the simulator on the demo project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh plain
# The simulator runs the panel's fixed paths under a scratch PANEL_ROOT; the
# window system's fonts go there first.
root=${PANEL_ROOT:-$PWD/build/panel-root}
scripts/install-fonts.sh "$root"
export PANEL_ROOT=$root
if [ -x build/bin/panelsim ] && [ -d examples/demo ]; then
  exec build/bin/panelsim "$@" examples/demo
fi
echo "run-demo: the simulator is not built yet; it will run: build/bin/panelsim examples/demo"
