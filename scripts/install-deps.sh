#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the simulator need.
# Idempotent: when everything is present it returns after one dpkg query.
set -euo pipefail

PACKAGES=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config git xxd ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev  # libFuzzer runs of the request parsers
  # window system
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libts-dev
  libpng-dev libjpeg-dev zlib1g-dev
  fonts-dejavu-core fonts-wqy-microhei
  # runtime
  libxml2-dev libsqlite3-dev sqlite3 libmodbus-dev libpaho-mqtt-dev
  libcjson-dev libhpdf-dev libxlsxwriter-dev libzint-dev duktape-dev
  # factory test tool
  qtbase5-dev libqt5serialport5-dev qtmultimedia5-dev qtdeclarative5-dev
  libqt5sql5-sqlite qttools5-dev-tools
  # the on-screen keyboard: its input-context plug-in and the QML modules its
  # panel imports (QtQuick, Layouts, Window, QtQml, Qt.labs.folderlistmodel,
  # QtMultimedia for key sounds); they are not dependencies of the plug-in
  qtvirtualkeyboard-plugin qml-module-qtquick-virtualkeyboard
  qml-module-qtquick2 qml-module-qtquick-layouts qml-module-qtquick-window2
  qml-module-qtqml qml-module-qtmultimedia qml-module-qt-labs-folderlistmodel
  # independent oracles used by the tests
  mosquitto mosquitto-clients mbpoll python3-pymodbus python3-openpyxl
  xvfb x11-utils libx11-dev  # the simulator's window, captured under a virtual X server
  qpdf poppler-utils zbar-tools libc-bin lintian
  libgif-dev  # giflib: the GIF decoder the frame lists are compared with
  libzxing-dev  # zxing-cpp: reads back the Aztec codes (host only, optional)
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
