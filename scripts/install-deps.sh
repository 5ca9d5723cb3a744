#!/usr/bin/env bash
# Installs, as root through apt-get, the Debian packages a release build of the module, the
# renderer and the frei0r filter needs, with ffmpeg for its previews (all the demo needs) and
# file, with which cpack -G DEB finds the package's dependencies. With
# --tests also what the test command needs: the test and benchmark libraries, clang-format,
# clang with its fuzzer and sanitizer runtimes, the Windows cross-compiler and wine, Slurm with
# munge for the farm test, man-db for the installed man page, GStreamer and melt, the
# frei0r hosts the filter is tested in, patchelf, with which that test gives ffmpeg its filter
# library under another name, the video editors (Kdenlive, Shotcut, Flowblade, Pitivi with
# GStreamer's editing tools) with what their test needs (Xvfb, xdotool, ImageMagick, tesseract,
# a D-Bus session, Python), and debootstrap for the test on a fresh Debian system.
# Packages already present are left alone.
#
# Usage: install-deps.sh [--tests]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config file
  libopenimageio-dev libheif-dev libcli11-dev nlohmann-json3-dev
  ffmpeg
  frei0r-plugins-dev
)
test_packages=(
  clang-format libgtest-dev libgmock-dev libbenchmark-dev openimageio-tools
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  slurm-wlm munge man-db
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  melt patchelf
  kdenlive shotcut flowblade pitivi ges1.0-tools
  xvfb xdotool imagemagick tesseract-ocr dbus-daemon python3
  debootstrap
)
case ${1:-} in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *)
    echo "usage: install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -q
  apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi
