#!/usr/bin/env bash
# Builds the named tests with ThreadSanitizer into build-tsan and runs them:
#   tsan.sh TEST [TEST...]
# Qt and the database client are not built with it, so only races in our own code are
# reported reliably.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: $0 TEST [TEST...]" >&2; exit 2; }
cmake -S . -B build-tsan -G Ninja -DBRISKLANE_TSAN=ON -DBRISKLANE_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target bl_data_files "$@"
cd build-tsan
export TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=0 suppressions=$PWD/../scripts/tsan.supp ${TSAN_OPTIONS:-}"
ctest --output-on-failure -R "^($(IFS='|'; echo "$*"))\$"
