#!/usr/bin/env bash
# Makes a dpkg database for the armhf sysroot, so that dpkg-shlibdeps can tell
# which armhf package (and version) provides each library an armhf binary
# needs, as it does for native binaries from /var/lib/dpkg.
#
#   armhf-dpkg-admindir.sh DEBS_DIR SYSROOT ADMINDIR
#
# The sysroot is made by unpacking the .deb files of DEBS_DIR; each package's
# file list is recorded with the sysroot's path in front (dpkg-shlibdeps finds
# the libraries there through -l), under both /lib and /usr/lib (the sysroot
# merges them), and its shlibs and symbols files are kept.
set -euo pipefail
debs=$1
sysroot=$(cd "$2" && pwd)
admin=$3
rm -rf "$admin"
mkdir -p "$admin/info" "$admin/updates"
# database format 1: file names of Multi-Arch: same packages carry ":armhf"
printf '1\n' >"$admin/info/format"
: >"$admin/status"
printf 'armhf\n' >"$admin/arch"
ctl=$(mktemp -d)
trap 'rm -rf "$ctl"' EXIT
for deb in "$debs"/*.deb; do
  pkg=$(dpkg-deb --field "$deb" Package)
  # dpkg names the files of a Multi-Arch: same package with its architecture.
  name=$pkg
  [ "$(dpkg-deb --field "$deb" Multi-Arch)" = same ] && name=$pkg:armhf
  {
    dpkg-deb --field "$deb" Package Version Architecture Multi-Arch Source
    echo "Status: install ok installed"
    echo "Maintainer: unknown"
    echo "Description: unpacked into the armhf sysroot"
    echo
  } >>"$admin/status"
  rm -rf "${ctl:?}"/*
  dpkg-deb --control "$deb" "$ctl"
  for f in shlibs symbols; do
    [ -f "$ctl/$f" ] && cp "$ctl/$f" "$admin/info/$name.$f"
  done
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' |
    awk -v root="$sysroot" '{
      print root $0
      if ($0 ~ /^\/lib\//) print root "/usr" $0
      else if ($0 ~ /^\/usr\/lib\//) print root substr($0, 5)
    }' >"$admin/info/$name.list"
done
echo "armhf-dpkg-admindir: $(ls "$debs"/*.deb | wc -l) packages in $admin"
