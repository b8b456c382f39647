#!/usr/bin/env bash
# Builds the panel target (32-bit ARMv7 hard-float, Debian armhf) and runs the
# unit tests under qemu-arm.
#
#   scripts/armhf-test.sh            the full unit test run
#   scripts/armhf-test.sh --subset   builds the libraries, plug-ins and simulator
#                                    but only the test programs in SUBSET below,
#                                    and runs those (for a CI short of time)
#   scripts/armhf-test.sh -- ARGS    extra ctest arguments (e.g. -R registers)
#
# How: Debian's cross compiler (crossbuild-essential-armhf) compiles against a
# sysroot folder, build-armhf/sysroot, made by downloading the armhf packages of
# every dependency (with the closure of their run-time libraries) and unpacking
# them there. Nothing armhf is installed on the host: some armhf -dev packages
# (SDL 1.2, zint, duktape) cannot be installed beside their amd64 versions, and
# the host build needs those. The toolchain file cmake/toolchain-armhf.cmake
# points CMake, pkg-config and the linker at the sysroot and makes ctest run each
# test program as `qemu-arm -L <sysroot> <program>`.
#
# Built: the three libraries, the plug-ins, the simulator (when present) and the
# unit tests; neither the Qt factory test tool nor the benchmarks. Every built
# library, plug-in and program must be an ARM EABI5 hard-float ELF.
#
# Excluded under emulation: tests labelled "noemu" (they need something that
# qemu user mode lacks, e.g. root-only kernel facilities) and "fuzz" (they build
# and run a host program with clang: nothing of the ARM build is in them).
# Tests that start programs of the build as child processes put qemu-arm in
# front of them (tests/support/child_program.h), so no binfmt is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=${PANEL_ARMHF_DIR:-$src/build-armhf}
sysroot=$out/sysroot
tree=$out/build
jobs=${PANEL_JOBS:-$(nproc)}

# Test programs of the --subset run.
SUBSET="layout_test platform_seams_test register_store_test hostif_test text_codec_test
  windowing_window_test lifecycle_bus_devices_test sample_test modbus_server_test
  mqtt_payload_test widgets_value_convert_test simulator_e2e_test"
subset=0
ctest_extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --subset) subset=1 ;;
    --) shift; ctest_extra=("$@"); break ;;
    *) echo "usage: $0 [--subset] [-- ctest args]" >&2; exit 2 ;;
  esac
  shift
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
t0=$SECONDS

# --- host tools -------------------------------------------------------------
scripts/install-deps.sh
host_tools=(crossbuild-essential-armhf qemu-user file binutils-arm-linux-gnueabihf)
missing=()
for p in "${host_tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "armhf: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- armhf sysroot ----------------------------------------------------------
# -dev packages whose headers, .pc files and link libraries the build uses.
dev=(
  libc6-dev linux-libc-dev libcrypt-dev
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libts-dev
  libxml2-dev libicu-dev libsqlite3-dev libmodbus-dev libpaho-mqtt-dev libcjson-dev
  libhpdf-dev libxlsxwriter-dev libzint-dev duktape-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libgif-dev
)
# Run-time libraries of the cross compiler's output itself.
runtime=(libc6 libstdc++6 libgcc-s1)
# Never unpacked: tools, and packages that only install programs.
skip='^(libc-dev-bin|rpcsvc-proto|libnsl-dev|debconf|dpkg|perl-base|tar|coreutils|bash|sysvinit-utils|init-system-helpers|lsb-base|icu-devtools):'

if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  $SUDO dpkg --add-architecture armhf
  $SUDO apt-get update -qq
elif ! apt-cache show libc6:armhf >/dev/null 2>&1; then
  $SUDO apt-get update -qq
fi

apt_deps() {  # the armhf packages the given ones depend on (first alternative only)
  apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$@" 2>/dev/null | awk '
      /^[^ ]/ {alt = 0; next}
      /^ \|(Pre)?Depends:/ { if (!alt) print $2; alt = 1; next }
      /^  (Pre)?Depends:/ { if (!alt) print $2; alt = 0; next }' |
    grep ':armhf$' || true
}

resolve_packages() {
  local names=() p
  for p in "${dev[@]}" "${runtime[@]}"; do names+=("$p:armhf"); done
  printf '%s\n' "${names[@]}"
  # One level below the -dev packages keeps their own libraries but not the
  # -dev packages they pull in (X11, PulseAudio, ... headers are never used);
  # below that every run-time library, recursively.
  local seen new level
  seen=$(printf '%s\n' "${names[@]}" | sort -u)
  level=$(apt_deps "${names[@]}" | grep -v -E -e '-dev:armhf$' -e "$skip" | sort -u)
  while [ -n "$level" ]; do
    new=$(comm -13 <(echo "$seen") <(echo "$level"))
    [ -n "$new" ] || break
    printf '%s\n' "$new"
    seen=$(printf '%s\n%s\n' "$seen" "$new" | sort -u)
    level=$(apt_deps $new | grep -v -E "$skip" | sort -u)
  done
}

# Resolving takes a dozen apt-cache runs; its result is kept until the
# package lists of apt or the wanted packages change.
key=$( { echo "${dev[*]} ${runtime[*]} $skip"; declare -f apt_deps resolve_packages
         stat -c '%n %Y %s' /var/lib/apt/lists/*Packages* 2>/dev/null || true; } | sha256sum | cut -c1-16)
if [ -f "$out/resolved-$key" ]; then
  wanted=$(cat "$out/resolved-$key")
else
  packages=$(resolve_packages | sort -u)
  # pkg:armhf:version for every package
  wanted=$(apt-cache policy $packages | awk '/^[^ ]/ {p = $1} /^  Candidate:/ {print p $2}')
  if grep -q ':(none)$' <<<"$wanted"; then
    echo "armhf: no candidate for $(grep ':(none)$' <<<"$wanted" | tr '\n' ' ')" >&2
    exit 1
  fi
  mkdir -p "$out"
  rm -f "$out"/resolved-*
  printf '%s\n' "$wanted" > "$out/resolved-$key"
fi
packages=$(sed 's/:armhf:.*/:armhf/' <<<"$wanted")
# The sysroot is rebuilt when the package set or a candidate version changes.
if [ -f "$sysroot/.packages" ] && [ "$(cat "$sysroot/.packages")" = "$wanted" ]; then
  echo "armhf: sysroot up to date ($(echo "$packages" | wc -w) packages)"
else
  echo "armhf: preparing sysroot from $(echo "$packages" | wc -w) packages"
  mkdir -p "$out/debs"
  # apt-get download runs its fetcher as _apt when it can write the folder.
  chmod 0777 "$out/debs" 2>/dev/null || true
  # Keep the .deb files already fetched at the wanted version; fetch the rest.
  debs=() fetch=()
  while IFS== read -r p ver; do
    deb="$out/debs/${p%:armhf}_${ver//:/%3a}_armhf.deb"
    debs+=("$deb")
    [ -f "$deb" ] || fetch+=("$p=$ver")
  done < <(printf '%s\n' "$wanted" | sed 's/:armhf:/:armhf=/')
  if [ ${#fetch[@]} -gt 0 ]; then
    (cd "$out/debs" && apt-get download -qq "${fetch[@]}")
  fi
  rm -rf "$sysroot"
  mkdir -p "$sysroot/usr/lib" "$sysroot/usr/bin" "$sysroot/usr/sbin"
  # merged /usr, as on the panel: /lib and /usr/lib are one folder
  ln -s usr/lib "$sysroot/lib"
  ln -s usr/bin "$sysroot/bin"
  ln -s usr/sbin "$sysroot/sbin"
  for deb in "${debs[@]}"; do
    dpkg-deb --fsys-tarfile "$deb" | tar -x --keep-directory-symlink -C "$sysroot"
  done
  # Absolute symlinks would point into the host: make them sysroot-relative.
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    target=$(readlink "$link")
    ln -snf "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
  done
  printf '%s\n' "$wanted" > "$sysroot/.packages"
fi
t_sysroot=$((SECONDS - t0))

# --- cross build ------------------------------------------------------------
# Flags from the toolchain file only reach a fresh cache.
if [ -f "$tree/CMakeCache.txt" ] && [ cmake/toolchain-armhf.cmake -nt "$tree/CMakeCache.txt" ]; then
  rm -f "$tree/CMakeCache.txt"
fi
cmake -S "$src" -B "$tree" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-armhf.cmake" \
  -DPANEL_ARMHF_SYSROOT="$sysroot" \
  -DPANEL_WERROR=ON -DPANEL_BUILD_FACTORYTEST=OFF -DPANEL_BUILD_BENCH=OFF >/dev/null
tests_regex=()
if [ "$subset" -eq 1 ]; then
  # The subset: the tests whose results depend most on word size, byte order
  # and alignment (records and handles, packed addresses, register image,
  # codecs, wire protocols). Names not (yet) in the tree are skipped.
  all_tests=$(ctest --test-dir "$tree" -N | awk '/Test +#/ {print $3}')
  chosen=()
  for t in $SUBSET; do
    grep -qx "$t" <<<"$all_tests" && chosen+=("$t")
  done
  [ ${#chosen[@]} -gt 0 ] || { echo "armhf: no subset test in the tree" >&2; exit 1; }
  echo "armhf: subset ${chosen[*]}"
  # Libraries, plug-ins and programs: every target that is not a test program.
  cmake --build "$tree" -j "$jobs" --target $(ninja -C "$tree" -t targets all |
    awk -F: '$2 ~ /(SHARED|MODULE)_LIBRARY|EXECUTABLE/ {print $1}' |
    grep -v -x -F -f <(printf 'bin/%s\n' $all_tests) || true) "${chosen[@]}"
  tests_regex=(-R "^($(IFS='|'; echo "${chosen[*]}"))\$")
else
  cmake --build "$tree" -j "$jobs"
fi
t_build=$((SECONDS - t0))

# --- every output is an ARM EABI5 hard-float ELF ----------------------------
bad=0
checked=0
while read -r f; do
  desc=$(file -b "$f")
  [[ "$desc" == ELF* ]] || continue
  flags=$(arm-linux-gnueabihf-readelf -h "$f" | awk -F: '/Flags:/{print $2}')
  if [[ "$desc" != *"32-bit LSB"*"ARM"*"EABI5"* ]] || [[ "$flags" != *"hard-float ABI"* ]]; then
    echo "armhf: not an ARM EABI5 hard-float ELF: $f: $desc /$flags" >&2
    bad=1
  fi
  checked=$((checked + 1))
done < <(find "$tree/lib" "$tree/bin" -type f 2>/dev/null)
[ "$bad" -eq 0 ] || exit 1
[ "$checked" -gt 0 ] || { echo "armhf: nothing built" >&2; exit 1; }
echo "armhf: $checked ELF files are ARM EABI5 hard-float; the libraries and plug-ins:"
for f in "$tree"/lib/*.so; do
  echo "  $(basename "$f"): $(file -b "$f" | cut -d, -f1-4),$(arm-linux-gnueabihf-readelf -h "$f" | awk -F, '/Flags:/{print $NF}')"
done

# --- Debian packages, installed into an armhf root and run -------------------
scripts/armhf-package.sh "$out" "$tree" "$sysroot"

# --- tests under qemu-arm ---------------------------------------------------
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Child ARM programs started through binfmt (where registered) find the sysroot.
export QEMU_LD_PREFIX="$sysroot"
echo "armhf: sysroot ${t_sysroot}s, build $((t_build - t_sysroot))s; tests under qemu-arm:"
ctest --test-dir "$tree" --output-on-failure -j "$jobs" -LE 'noemu|fuzz' "${tests_regex[@]}" "${ctest_extra[@]}"
