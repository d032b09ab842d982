#!/usr/bin/env bash
# Fresh machine to working plug-in: installs the dependencies, builds Ardix Key as VST3,
# LV2 and Standalone, then analyses the built-in demo with the command-line analyser.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${ARDIX_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)" --target ArdixKey_VST3 ArdixKey_LV2 ArdixKey_Standalone ardix-key-analyse ardix-link

echo
echo "Built: $build/ArdixKey_artefacts/Release/{VST3,LV2,Standalone}"
echo
"$build/tools/ardix-key-analyse"
