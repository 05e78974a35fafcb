#!/usr/bin/env bash
# Installs the Debian packages the suite needs: to build and run it (what
# scripts/start.sh asks for), and with --test also what the tests and the
# benchmarks need (what scripts/test.sh asks for).
# As root it runs apt-get; otherwise it prints the line to run and stops.
set -euo pipefail
# Building and running: the compiler and CMake, inih for the configuration;
# cairo and DejaVu Sans Mono draw the PDF printer's pages, the CUPS client
# sends to the printer queues; libjpeg makes smaller photos for the PDF's
# e-mail size; hunspell and its American English dictionary check the
# spelling.
run_pkgs=(cmake g++ make pkg-config libinih-dev
  libcairo2-dev fonts-dejavu-core libcups2-dev cups-client cups-bsd libjpeg-dev libhunspell-dev hunspell-en-us)
# Testing: GoogleTest, libvterm (the terminal tests' emulator), tmux (the key
# test is also checked through it), ncurses (the terminal benchmark's
# yardstick), poppler-utils (reads the PDF pages back), CUPS's scheduler (the
# print tests start their own), ImageMagick (makes the photos of the PDF
# tests).
# clang with its runtime libraries: the test script's second compiler and
# the fuzz build (libFuzzer, the sanitizers); clang-tidy runs the checks of
# .clang-tidy. Samba's server and client: the shared-drive test starts its
# own smbd and plays the other workstations with smbclient and with a FUSE
# mount of the share by smbnetfs.
test_pkgs=(libgtest-dev libgmock-dev libvterm-dev libncurses-dev tmux poppler-utils cups cups-daemon
  clang libclang-rt-dev clang-tidy imagemagick samba smbclient smbnetfs)

pkgs=("${run_pkgs[@]}")
[ "${1:-}" = "--test" ] && pkgs+=("${test_pkgs[@]}")

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "This is not a Debian-family system: install the equivalents of these packages"
  echo "  ${pkgs[*]}"
  echo "and build with CMake as README.md shows (Requirements). Then run this script's"
  echo "caller again with TAMBO_SKIP_DEPS=1."
  exit 1
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing the packages the suite needs: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Please run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
