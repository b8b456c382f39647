#!/usr/bin/env bash
# Installs what is missing, builds, and runs the simulator on the demo project
# (a window under X11 when DISPLAY is set, headless otherwise). Options are
# passed to panelsim, e.g. scripts/run-demo.sh --run-for 5000 --screenshot demo.png
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh plain
# The simulator runs the panel's fixed paths under PANEL_ROOT (default
# build/panel-root); the window system's fonts go there first.
root=${PANEL_ROOT:-$PWD/build/panel-root}
scripts/install-fonts.sh "$root"
exec build/bin/panelsim --root "$root" "$@" examples/demo
