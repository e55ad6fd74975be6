#!/usr/bin/env bash
# The newcomer's first start (scripts/run.sh) must build what running needs and nothing else:
# the program with its data files, the database maker and the demo gateway, but no test or
# benchmark. Reads run.sh's target list and asks ninja what building it would run.
#   test_run_script.sh SOURCE_DIR BUILD_DIR NINJA
set -euo pipefail
src=$1 build=$2 ninja=$3
line=$(grep -E '^bash scripts/build.sh build .*-- ' "$src/scripts/run.sh") || {
  echo "run.sh does not build a list of targets" >&2
  exit 1
}
read -r -a targets <<<"${line#*-- }"
commands=$("$ninja" -C "$build" -t commands "${targets[@]}")
fail=0
for needed in bin/brisklane bin/brisklane-mkdb bin/brisklane-demo-gateway bin/langs; do
  if ! grep -q -- "$needed\b" <<<"$commands"; then
    echo "run.sh's build leaves out $needed" >&2
    fail=1
  fi
done
extra=$(grep -oE -- '-o (tests-bin|bench|bin/bench)[^ ]*' <<<"$commands" | sort -u || true)
if [ -n "$extra" ]; then
  echo "run.sh's build also makes tests or benchmarks:" >&2
  echo "$extra" >&2
  fail=1
fi
exit $fail
