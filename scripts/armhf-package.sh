#!/usr/bin/env bash
# The panel's Debian packages from the armhf tree, installed into an armhf
# root and run there under qemu-arm. Called by scripts/armhf-test.sh after
# its build:
#
#   armhf-package.sh OUT TREE SYSROOT
#
# OUT holds the downloaded armhf .deb files (OUT/debs) that made SYSROOT.
# Made in OUT: the dpkg database of the sysroot (dpkg), the packages
# (packages/*.deb), and the root they are installed into (installroot: the
# sysroot's files, hard-linked, plus the unpacked packages).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
tree=$2
sysroot=$3

scripts/armhf-dpkg-admindir.sh "$out/debs" "$sysroot" "$out/dpkg"
rm -rf "$out/packages"
if ! (cd "$tree" && DEB_HOST_ARCH=armhf DPKG_ADMINDIR="$out/dpkg" cpack -G DEB -B "$out/packages") \
    >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  exit 1
fi
rm -rf "$out/packages/_CPack_Packages"

fail() { echo "armhf packages: $*" >&2; exit 1; }
runtime=$(ls "$out"/packages/libpanel-hmi1_*_armhf.deb)
simulator=$(ls "$out"/packages/panelsim_*_armhf.deb)
for deb in "$out"/packages/*.deb; do
  [ "$(dpkg-deb --field "$deb" Architecture)" = armhf ] || fail "$(basename "$deb") is not armhf"
  echo "armhf package $(basename "$deb"): Depends: $(dpkg-deb --field "$deb" Depends)"
done
# The dependencies come from the armhf binaries themselves.
depends=$(dpkg-deb --field "$runtime" Depends)
for n in libc6 libsdl1.2debian libxml2 libsqlite3-0 libmodbus5 libpaho-mqtt1.3; do
  grep -qE "(^|, )$n( |,|$)" <<<"$depends" || fail "libpanel-hmi1 Depends lacks $n: $depends"
done

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$out"/packages/*.deb >"$out/lintian.log" 2>&1 || true
  if grep -q '^E:' "$out/lintian.log"; then
    grep '^E:' "$out/lintian.log" >&2
    fail "lintian reports errors"
  fi
fi

# Install into an armhf root: the sysroot's files (hard links, so the
# sysroot itself is left as it is) and the unpacked packages.
root=$out/installroot
rm -rf "$root"
mkdir -p "$root"
cp -al "$sysroot/." "$root/"
for deb in "$runtime" "$simulator"; do
  dpkg-deb -x "$deb" "$root"
done
# The installed simulator checks and runs the installed demo, emulated.
qemu-arm -L "$root" "$root/usr/bin/panelsim" --check "$root/usr/share/panelsim/examples/demo" \
  >"$out/panelsim-check.log" 2>&1 || { cat "$out/panelsim-check.log" >&2; fail "panelsim --check on the installed demo"; }
simroot=$(mktemp -d)
trap 'rm -rf "$simroot"' EXIT
qemu-arm -L "$root" "$root/usr/bin/panelsim" --headless --run-for 300 --modbus-port 0 \
  --root "$simroot" --screenshot "$simroot/demo.png" "$root/usr/share/panelsim/examples/demo" \
  >"$out/panelsim.log" 2>&1 || { cat "$out/panelsim.log" >&2; fail "installed panelsim on the installed demo"; }
[ -s "$simroot/demo.png" ] || fail "installed panelsim wrote no screenshot"
echo "armhf packages: $(ls "$out"/packages/*.deb | wc -l) built, installed into $root; panelsim checked and ran the demo there"
