#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent and quiet when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache libglib2.0-dev shared-mime-info
  clang libclang-rt-14-dev llvm
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  qt6-image-formats-plugins libqt6svg6
  libmagick++-dev libraw-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils openbox
  adwaita-icon-theme libvips-tools
  fonts-liberation2 xdg-utils desktop-file-utils
  libpoppler-cpp-dev libzip-dev libicu-dev
  findutils grep ripgrep fd-find pdfgrep poppler-utils unzip
  lintian appstream man-db dpkg-dev fakeroot
  at-spi2-core python3-pyatspi dbus
  # Only for the tests: the zsh and fish completions are checked and run in their own shells.
  zsh fish
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
