#!/usr/bin/env bash
# Installs the Debian packages Vantle needs to build, run and test, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-14 libclang-rt-14-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libxml2-dev libpng-dev libgif-dev
  nlohmann-json3-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth libx11-dev xdotool xfonts-base
  libxml2-utils python3-jsonschema
  emacs-nox elpa-eglot
  neovim
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
