#!/usr/bin/env bash
# Installs the npm modules of the tests' local SMSC (tests/support/smsc) into a build folder:
#   smsc-peer.sh [BUILD_FOLDER]
# The versions are the committed package-lock.json's; nothing is fetched when they are in place.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source_dir=tests/support/smsc
target="$build/smsc"
mkdir -p "$target"
if [ -f "$target/node_modules/smpp/package.json" ] && cmp -s "$source_dir/package-lock.json" "$target/package-lock.json"; then
  exit 0
fi
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$target/"
(cd "$target" && npm ci --no-audit --no-fund --loglevel=error)
