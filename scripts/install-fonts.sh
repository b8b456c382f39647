#!/usr/bin/env bash
# Places the window system's fonts under PANEL_ROOT (default "/"; first
# argument or the PANEL_ROOT environment variable) with the file names the
# window system opens:
#   /usr/share/VID_AR/fonts/REFSAN.TTF       ASCII face paired with every font
#                                             (DejaVu Sans, fonts-dejavu-core)
#   /usr/share/VID_AR/fonts/wqy-microhei.ttc  CJK face for Chinese text
#                                             (WenQuanYi Micro Hei, fonts-wqy-microhei)
# The packages come from scripts/install-deps.sh. Files are copied, so the
# tree can be packed and moved; an up-to-date copy is left alone.
set -euo pipefail

root=${1:-${PANEL_ROOT:-/}}
root=${root%/}
dest="$root/usr/share/VID_AR/fonts"

install_font() {
  local source=$1 name=$2
  if [ ! -f "$source" ]; then
    echo "install-fonts: $source is missing (run scripts/install-deps.sh)" >&2
    return 1
  fi
  if ! cmp -s "$source" "$dest/$name"; then
    cp "$source" "$dest/$name.tmp"
    mv -f "$dest/$name.tmp" "$dest/$name"
  fi
}

mkdir -p "$dest"
install_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf REFSAN.TTF
install_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc wqy-microhei.ttc
echo "install-fonts: fonts in $dest"
