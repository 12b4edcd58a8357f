#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

# The one list of packages. Add to it here, nowhere else.
PACKAGES=(
  build-essential cmake ninja-build ccache git pkg-config python3 openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libssl-dev libcurl4-openssl-dev zlib1g-dev
  clang libclang-rt-14-dev
  libffi-dev
  qt6-svg-dev qt6-image-formats-plugins fonts-dejavu-core fonts-wqy-microhei xvfb xauth
  libsqlcipher-dev sqlcipher freetds-dev freetds-bin
  libcpp-httplib-dev libpcre2-dev
  libgif-dev
  qt6-webengine-dev qt6-webengine-dev-tools qt6-multimedia-dev libqrencode-dev libzxing-dev librlottie-dev
  qt6-positioning-dev libpaho-mqtt-dev mosquitto mosquitto-clients curl
  python3-jwt lua5.4
  dbus-daemon  # a private session bus for the file-manager share tests
  pulseaudio pulseaudio-utils  # a private sound server with a null sink for the media tests
  libx11-dev libxtst6  # real mouse input on the X display tests
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
