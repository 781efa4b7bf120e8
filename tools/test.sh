#!/usr/bin/env bash
# Builds both architectures and runs every test:
#   i686   - the deliverables as they ship: the static checks (exports, imports, subsystem) and every
#            run-time test under Wine's 32-bit loader, in the tree's private 32-bit prefix with Xvfb;
#            on a kernel that cannot run 32-bit code, only the static checks, and one line says so;
#   x86_64 - the same run-time tests under wine64, in the tree's private prefix with Xvfb;
# then every fuzz target natively for 20 seconds (tools/fuzz.sh). Arguments go to both ctest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" i686 x86_64

# run_suite <arch>: the tree's fonts, then its tests under its own loader.
run_suite() {
  local tree="$root/build/$1"; shift
  echo "== fonts of the $(basename "$tree") test prefix (text widths and glyphs follow them)"
  "$root/tools/wine-session.sh" "$tree" "$tree/wine-run" "$tree/tests/harness/font-faces.exe"
  "$root/tools/wine-session.sh" "$tree" ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" "$@"
}

set +e
"$root/tools/runs-32bit.sh"
runs32=$?
set -e
case $runs32 in
  0) echo "== i686: static checks and run-time tests (Wine's 32-bit loader)"
     run_suite i686 "$@" ;;
  1) echo "== i686: static checks only; the run-time tests are SKIPPED, not passed: this kernel cannot run 32-bit code"
     ctest --test-dir "$root/build/i686" --output-on-failure -L static ;;
  *) exit 1 ;;
esac
echo "== x86_64: run-time tests (wine64)"
run_suite x86_64 "$@"
echo "== fuzz targets (native, 20 s each)"
"$root/tools/fuzz.sh" all 20
