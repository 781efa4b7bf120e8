#!/usr/bin/env bash
# Usage: tools_test.sh <repository root>
# The tools' own behaviour, which needs no build: tools/runs-32bit.sh skips (1) only where the kernel
# cannot run i386 code and names a damaged, foreign or crashing loader (2); tools/test.sh runs every
# part after a failing one, passes its arguments to every ctest run and names what failed (run
# with stand-ins for the tools it calls); tools/wine-session.sh without arguments gives its usage.
set -uo pipefail
root=$1
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# expect <exit code> <text in stderr> <command...>
expect() {
  local code=$1 text=$2; shift 2
  local err; err=$("$@" 2>&1 >/dev/null); local got=$?
  [ "$got" -eq "$code" ] || fail "$* exited with $got, not $code: $err"
  [[ "$err" == *"$text"* ]] || fail "$* said \"$err\", not \"$text\""
}

# -- runs-32bit.sh: loaders that are not sound i386 programs
real=/usr/lib/wine/wine
"$root/tools/runs-32bit.sh" 2>/dev/null; kernel=$?  # 0 here, or 1 on a kernel without 32-bit support
head -c 200 "$real" >"$scratch/cut"
{ printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\050\0\1\0\0\0'; head -c 100 /dev/zero; } >"$scratch/arm"
printf '#!/bin/sh\nkill -SEGV $$\n' >"$scratch/crash"
chmod +x "$scratch/cut" "$scratch/arm" "$scratch/crash"
if [ "$kernel" -eq 1 ]; then
  expect 1 "cannot run 32-bit code" "$root/tools/runs-32bit.sh" "$scratch/cut"
else
  expect 2 "it is cut short: 200 bytes" "$root/tools/runs-32bit.sh" "$scratch/cut"
  expect 2 "it is an ELF program for ARM (machine 40), not for i386" "$root/tools/runs-32bit.sh" "$scratch/arm"
fi
expect 2 "does not run: it was killed by SIGSEGV" "$root/tools/runs-32bit.sh" "$scratch/crash"

# -- wine-session.sh without arguments
expect 2 "usage: tools/wine-session.sh <build-dir> <command>" "$root/tools/wine-session.sh"

# -- test.sh with stand-ins: each logs its call; the i686 tree's ctest fails.
mkdir -p "$scratch/repo/tools" "$scratch/bin"
cp "$root/tools/test.sh" "$root/tools/steps.sh" "$scratch/repo/tools/"
log="$scratch/log"
stand_in() { printf '#!/bin/sh\n%s\n' "$2" >"$1"; chmod +x "$1"; }
stand_in "$scratch/repo/tools/setup.sh" 'exit 0'
stand_in "$scratch/repo/tools/build.sh" 'for a; do echo "ninja: no work to do."; done'
stand_in "$scratch/repo/tools/runs-32bit.sh" 'exit $STAND_IN_RUNS32'
stand_in "$scratch/repo/tools/wine-session.sh" 'tree=$(basename "$1"); shift; [ "$1" = ctest ] || exit 0
echo "$tree: $*" >>"$STAND_IN_LOG"; [ "$tree" != i686 ]'
stand_in "$scratch/repo/tools/fuzz.sh" 'echo "fuzz: $*" >>"$STAND_IN_LOG"'
stand_in "$scratch/bin/ctest" 'echo "static: $*" >>"$STAND_IN_LOG"'
for runs32 in 0 1; do
  : >"$log"
  err=$(PATH="$scratch/bin:$PATH" STAND_IN_RUNS32=$runs32 STAND_IN_LOG="$log" \
        "$scratch/repo/tools/test.sh" -R Foo 2>&1 >/dev/null); got=$?
  b="$scratch/repo/build"
  if [ "$runs32" -eq 0 ]; then
    want=("i686: ctest --test-dir $b/i686 --output-on-failure -j$(nproc) -R Foo"
          "x86_64: ctest --test-dir $b/x86_64 --output-on-failure -j$(nproc) -R Foo" "fuzz: all 20")
    [ "$got" -eq 1 ] && [[ "$err" == *"== FAILED: i686 suite" ]] || fail "test.sh with a failing i686 suite: $got, $err"
  else
    want=("static: --test-dir $b/i686 --output-on-failure -L static -R Foo"
          "x86_64: ctest --test-dir $b/x86_64 --output-on-failure -j$(nproc) -R Foo" "fuzz: all 20")
    [ "$got" -eq 0 ] || fail "test.sh where the i686 run-time tests are skipped: $got, $err"
  fi
  [ "$(cat "$log")" = "$(printf '%s\n' "${want[@]}")" ] || fail "test.sh ran (runs-32bit $runs32): $(cat "$log")"
done

[ $failures -eq 0 ] && echo "tools: all passed"
exit $((failures > 0))
