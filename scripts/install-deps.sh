#!/usr/bin/env bash
# Installs what Ardix Key needs to build and test on Debian 12 (run as root or with sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git python3
    juce-modules-source libfftw3-dev
    libasound2-dev libfreetype-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libflac-dev libvorbis-dev libogg-dev libsndfile1-dev libjack-jackd2-dev
    libgtest-dev libbenchmark-dev
    fluidsynth fluid-soundfont-gm sox
    jalv jackd2 jack-tools lilv-utils
    libebur128-dev libtag1-dev libavformat-dev libavcodec-dev libswresample-dev
    ffmpeg
    xvfb xauth xdotool
    woff2 fonts-dejavu-core
    clang libclang-rt-14-dev
    clang-format
)
# npm fetches the suite's open fonts (scripts/fetch-fonts.sh); Debian's package when none is there.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/fetch-fonts.sh"
