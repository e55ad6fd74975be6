#!/usr/bin/env bash
# Builds the programs and the Debian package FOLDER/brisklane_<version>_amd64.deb:
#   bash scripts/package.sh [FOLDER]        (FOLDER: the build folder, build by default)
# Install it with: apt install ./build/brisklane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" -j"$(nproc)" --target brisklane brisklane-send brisklane-mkdb bl_data_files bl_package_files
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/brisklane_*_amd64.deb
