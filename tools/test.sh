#!/usr/bin/env bash
# Builds both architectures and runs every test:
#   i686   - the deliverables as they ship: the static checks (exports, imports, subsystem) and every
#            run-time test under Wine's 32-bit loader, in the tree's private 32-bit prefix with Xvfb;
#            on a kernel that cannot run 32-bit code, only the static checks, and one line says so;
#   x86_64 - the same run-time tests under wine64, in the tree's private prefix with Xvfb;
# then every fuzz target natively for 20 seconds (tools/fuzz.sh). Arguments go to both ctest runs
# (the static checks' too). A second build must find nothing to do. Every part runs even when one
# before it failed; the last line names the parts that failed, and the exit code is then 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/steps.sh"
terminal_step "$root/tools/setup.sh"  # sudo may ask for a password on the terminal
step "$root/tools/build.sh" i686 x86_64

failed=()
# part <name> <command> [args...]: runs one part; a failure is noted under its name.
part() {
  local name=$1; shift
  "$@" || failed+=("$name")
}

# A build with nothing changed does nothing (each tree's ninja says so).
up_to_date() {
  local out; out=$("$root/tools/build.sh" i686 x86_64)
  [ "$(grep -cx 'ninja: no work to do.' <<<"$out")" -eq 2 ] || { printf '%s\n' "$out"; return 1; }
}
echo "== a second build finds nothing to do"
part "second build" up_to_date

# run_suite <arch> [ctest args...]: the tree's fonts, then its tests under its own loader.
run_suite() {
  local tree="$root/build/$1"; shift
  echo "== fonts of the $(basename "$tree") test prefix (text widths and glyphs follow them)"
  step "$root/tools/wine-session.sh" "$tree" "$tree/wine-run" "$tree/tests/harness/font-faces.exe" &&
    step "$root/tools/wine-session.sh" "$tree" ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" "$@"
}

set +e
"$root/tools/runs-32bit.sh"
runs32=$?
set -e
case $runs32 in
  0) echo "== i686: static checks and run-time tests (Wine's 32-bit loader)"
     part "i686 suite" run_suite i686 "$@" ;;
  1) echo "== i686: static checks only; the run-time tests are SKIPPED, not passed: this kernel cannot run 32-bit code"
     part "i686 static checks" step ctest --test-dir "$root/build/i686" --output-on-failure -L static "$@" ;;
  *) failed+=("i686 (Wine's 32-bit loader does not run)") ;;
esac
echo "== x86_64: run-time tests (wine64)"
part "x86_64 suite" run_suite x86_64 "$@"
echo "== fuzz targets (native, 20 s each)"
part "fuzz targets" step "$root/tools/fuzz.sh" all 20

if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi
echo "== all passed"
