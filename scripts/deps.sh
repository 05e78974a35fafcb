#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test.
# As root it runs apt-get; otherwise it prints the line to run and stops.
set -euo pipefail
# tmux: the key test is also checked through it.
pkgs=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev libinih-dev libncurses-dev tmux)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Please run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
