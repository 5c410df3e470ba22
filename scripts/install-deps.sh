#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, as root.
# Quiet when everything is there already.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  nlohmann-json3-dev libbrotli-dev libcurl4-openssl-dev libpng-dev libssl-dev
  libicu-dev
  libx11-dev libxext-dev libxtst-dev libxi-dev libxss-dev
  libxcb1-dev libx11-xcb-dev
  libxrandr-dev
  libgtest-dev libgmock-dev
  xvfb xcompmgr hsetroot xdotool xclip x11-utils xauth dbus-x11
  openbox wmctrl x11-xserver-utils xsettingsd
  xfwm4 metacity picom
  libpulse-dev pulseaudio pulseaudio-utils
  imagemagick openssl
  zlib1g-dev libdeflate-dev libfontconfig-dev
  chromium nodejs python3 python3-gi gir1.2-gtk-3.0
  dbus mpv mpv-mpris libnotify-bin python3-dbusmock
  fonts-noto-color-emoji
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Some machines carry a Node.js build that bundles npm (and conflicts with
# Debian's npm package): take Debian's only where no npm is there at all.
if ! command -v npm >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends npm
fi
