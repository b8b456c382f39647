#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and uses it the way a panel
# maker does, then packs the Debian packages and checks them.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
#
# Case groups:
#   1. the installed layout: versioned libraries with their SONAME, headers,
#      pkg-config files, programs, plug-ins, resources, the demo project
#   2. every installed header compiles on its own with the pkg-config flags
#   3. a host program and a C bus plug-in built only with pkg-config start the
#      runtime on the demo project and read a register through the plug-in
#   4. the installed panelsim runs the installed demo
#   5. the Debian packages: names, files, dependencies (from dpkg-shlibdeps),
#      and lintian without errors
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest=$work/dest
fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- 1. layout -----------------------------------------------------------------
DESTDIR=$dest cmake --install "$build" --prefix /usr >"$work/install.log"
multiarch=$(gcc -print-multiarch)
libdir=$dest/usr/lib/$multiarch
for lib in libfenestra-1.0 libpanelcore libpanelwidgets libpanelduktape; do
  [ -f "$libdir/$lib.so.1.0.0" ] || fail "$lib.so.1.0.0 not installed"
  [ "$(readlink "$libdir/$lib.so.1")" = "$lib.so.1.0.0" ] || fail "$lib.so.1 link"
  [ "$(readlink "$libdir/$lib.so")" = "$lib.so.1" ] || fail "$lib.so link"
  soname=$(readelf -d "$libdir/$lib.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "$lib.so.1" ] || fail "$lib SONAME is '$soname'"
done
for f in usr/include/panel/windowing/sdl_window.h usr/include/panel/runtime/registers.h \
         usr/include/panel/runtime/bus_plugin.h usr/include/panel/widgets/widget_framework.h \
         usr/include/panel/hostif/host_page_engine.h \
         usr/lib/$multiarch/pkgconfig/fenestra-1.0.pc usr/lib/$multiarch/pkgconfig/panelcore.pc \
         usr/lib/$multiarch/pkgconfig/panelwidgets.pc usr/bin/panelsim \
         usr/lib/$multiarch/panel/plugins/libsimdevice.so usr/share/VID_AR/res/uicursor.bmp \
         usr/share/panelsim/examples/demo/resource.xml usr/share/panelsim/examples/demo/devices_node.dat; do
  [ -e "$dest/$f" ] || fail "$f not installed"
done
if find "$dest" -name '*_internal.h' | grep -q .; then fail "internal headers installed"; fi
echo "ok 1: layout"

# ---- 2. headers ------------------------------------------------------------------
export PKG_CONFIG_PATH=$libdir/pkgconfig
cflags=$(pkg-config --cflags panelwidgets panelcore fenestra-1.0)
libs=$(pkg-config --libs panelwidgets panelcore fenestra-1.0)
count=0
while read -r h; do
  rel=${h#"$dest/usr/include/panel/"}
  echo "#include \"$rel\"" | g++ -std=c++17 -fsyntax-only $cflags -x c++ - ||
    fail "installed header $rel does not compile on its own"
  count=$((count + 1))
done < <(find "$dest/usr/include/panel" -name '*.h' | sort)
echo "ok 2: $count headers compile on their own"

# ---- 3. host program and plug-in from the installed tree ------------------------------
g++ -std=c++17 -o "$work/host" "$src/tests/install/host.cpp" $cflags $libs
gcc -std=c11 -shared -fPIC -fvisibility=hidden -o "$work/libanswer.so" "$src/tests/install/plugin.c" \
  $(pkg-config --cflags panelcore)
root=$work/root
mkdir -p "$root/var/setting/hmi" "$root/var/setting/system" "$root/extp/sqlite_db"
cp -r "$dest/usr/share/panelsim/examples/demo/." "$root/var/setting/hmi/"
/usr/bin/python3 "$src/examples/demo/make_devices.py" "$root/var/setting/hmi/devices_node.dat" "$work/libanswer.so"
PANEL_ROOT=$root PANEL_MODBUS_PORT=0 LD_LIBRARY_PATH=$libdir SDL_VIDEODRIVER=dummy "$work/host" 4242 ||
  fail "host program against the installed tree"
echo "ok 3: host and plug-in built with pkg-config run the runtime"

# ---- 4. the installed simulator ------------------------------------------------------------
LD_LIBRARY_PATH=$libdir "$dest/usr/bin/panelsim" --check "$dest/usr/share/panelsim/examples/demo" \
  >"$work/check.log" 2>&1 || { cat "$work/check.log" >&2; fail "panelsim --check on the installed demo"; }
LD_LIBRARY_PATH=$libdir SDL_VIDEODRIVER=dummy "$dest/usr/bin/panelsim" --headless --run-for 300 \
  --modbus-port 0 --root "$work/simroot" --screenshot "$work/demo.png" \
  "$dest/usr/share/panelsim/examples/demo" >"$work/panelsim.log" 2>&1 || {
  cat "$work/panelsim.log" >&2
  fail "installed panelsim on the installed demo"
}
[ -s "$work/demo.png" ] || fail "installed panelsim wrote no screenshot"
[ -f "$work/simroot/usr/share/VID_AR/res/uicursor.bmp" ] || fail "installed resources not laid out"
grep -q "libsimdevice.so" "$work/simroot/var/setting/hmi/devices_node.dat" || fail "device table"
grep -aq "/usr/lib/$multiarch/panel/plugins/libsimdevice.so" "$work/simroot/var/setting/hmi/devices_node.dat" ||
  fail "installed panelsim did not resolve the plug-in in its plug-in folder"
echo "ok 4: installed panelsim checks and runs the demo"

# ---- 5. Debian packages ------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/pkgs" >"$work/cpack.log") || { cat "$work/cpack.log" >&2; fail cpack; }
arch=$(dpkg --print-architecture)
deb() { echo "$work/pkgs/$1_1.0.0_$arch.deb"; }
expect_files() {  # package, then paths that must be in it
  local p=$1
  shift
  local list
  list=$(dpkg-deb --contents "$(deb "$p")" | awk '{print $6}')
  for f in "$@"; do
    grep -qx "./$f" <<<"$list" || fail "$p lacks $f"
  done
}
expect_depends() {  # package, then names its Depends must list
  local p=$1
  shift
  local d
  d=$(dpkg-deb --field "$(deb "$p")" Depends)
  for n in "$@"; do
    grep -qE "(^|, )$n( |,|$)" <<<"$d" || fail "$p Depends lacks $n: $d"
  done
}
expect_files libpanel-hmi1 usr/lib/$multiarch/libfenestra-1.0.so.1.0.0 usr/lib/$multiarch/libpanelcore.so.1 \
  usr/lib/$multiarch/libpanelduktape.so.1 \
  usr/lib/$multiarch/libpanelwidgets.so.1 usr/share/VID_AR/res/uicursor.bmp usr/share/doc/libpanel-hmi1/copyright
expect_files libpanel-hmi-dev usr/lib/$multiarch/libpanelcore.so usr/include/panel/runtime/registers.h \
  usr/lib/$multiarch/pkgconfig/panelcore.pc
expect_files panelsim usr/bin/panelsim usr/lib/$multiarch/panel/plugins/libsimdevice.so \
  usr/share/panelsim/examples/demo/resource.xml
# Library dependencies come from the binaries: SDL, libxml2, SQLite, libmodbus, Paho.
expect_depends libpanel-hmi1 libc6 libsdl1.2debian libxml2 libsqlite3-0 libmodbus5 libpaho-mqtt1.3
expect_depends libpanel-hmi-dev libpanel-hmi1
expect_depends panelsim libpanel-hmi1 fonts-wqy-microhei
info=$(dpkg-deb --info "$(deb libpanel-hmi1)")
grep -q ' shlibs ' <<<"$info" || fail "runtime package has no shlibs file"
grep -q ' triggers ' <<<"$info" || fail "runtime package has no ldconfig trigger"
if [ -e "$(deb vekotest)" ]; then
  expect_files vekotest usr/bin/VekoTest
  expect_depends vekotest libqt5widgets5
fi
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$work"/pkgs/*.deb >"$work/lintian.log" 2>&1 || true
  if grep -q '^E:' "$work/lintian.log"; then
    grep '^E:' "$work/lintian.log" >&2
    fail "lintian reports errors"
  fi
fi
echo "ok 5: $(ls "$work"/pkgs/*.deb | wc -l) Debian packages"
echo "1 passed, 0 failed"
