#!/usr/bin/env bash
# Builds the Debian packages of the plain tree into dist/ (amd64 on a PC):
#   libpanel-hmi1     the three libraries and the window system's resources
#   libpanel-hmi-dev  headers and pkg-config files
#   panelsim          the simulator, its plug-ins and the demo project
#   vekotest          the factory test tool
# Dependencies are computed by dpkg-shlibdeps from the binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh plain
mkdir -p dist
(cd build && cpack -G DEB -B "$PWD/../dist")
rm -rf dist/_CPack_Packages
ls -1 dist/*.deb
