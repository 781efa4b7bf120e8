#!/usr/bin/env bash
# Usage: tools_test.sh <repository root>
# The tools' own behaviour, which needs no build: tools/runs-32bit.sh skips (1) only where the kernel
# cannot run i386 code and names a damaged, foreign or crashing loader (2), and takes a loader's
# name as a file's; tools/test.sh runs every part after a failing one, passes its arguments to every
# ctest run and names what failed, runs set-up with the user's terminal, and an interrupt stops
# what its steps started (run with stand-ins for the tools it calls); tools/wine-session.sh without
# arguments gives its usage.
set -uo pipefail
root=$1
source "$root/tests/static/shell_test_support.sh"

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
# A loader named without a folder is the file of that name here, not a command found in PATH.
mkdir -p "$scratch/path" "$scratch/empty"; printf '#!/bin/sh\nexit 0\n' >"$scratch/path/crash"; chmod +x "$scratch/path/crash"
expect 2 "does not run: it was killed by SIGSEGV" env -C "$scratch" PATH="$scratch/path:$PATH" "$root/tools/runs-32bit.sh" crash
expect 2 "./crash is not installed" env -C "$scratch/empty" PATH="$scratch/path:$PATH" "$root/tools/runs-32bit.sh" crash

# -- wine-session.sh without arguments
expect 2 "usage: tools/wine-session.sh <build-dir> <command>" "$root/tools/wine-session.sh"

# -- test.sh with stand-ins: each logs its call; the i686 tree's ctest fails.
mkdir -p "$scratch/repo/tools" "$scratch/bin"
cp "$root/tools/test.sh" "$root/tools/steps.sh" "$scratch/repo/tools/"
log="$scratch/log"
stand_in() { printf '#!/bin/sh\n%s\n' "$2" >"$1"; chmod +x "$1"; }
# A stand-in told to hold (STAND_IN_HOLD=<its name>) waits for a child; both note their PIDs.
hold='[ "${STAND_IN_HOLD:-}" != "$(basename "$0")" ] || { echo $$ >>"$STAND_IN_PIDS"; sh -c '"'"'echo $$ >>"$STAND_IN_PIDS"; exec sleep 300'"'"'; }'
stand_in "$scratch/repo/tools/setup.sh" "$hold"'
[ -z "${STAND_IN_TTY:-}" ] || { (: </dev/tty) 2>/dev/null && echo "setup: a terminal" || echo "setup: none"; } >>"$STAND_IN_LOG"'
stand_in "$scratch/repo/tools/build.sh" "$hold"'
for a; do echo "ninja: no work to do."; done'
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

# -- test.sh on a terminal (script(1) gives it one, as a user's shell would) and without one (as in
# CI): set-up may ask for a sudo password on the terminal; an interrupt (Ctrl-C to the terminal's
# group, TERM or HUP to the script) during set-up or a later step ends test.sh by that signal, with
# nothing of the step left.
launch() {  # launch terminal|none: test.sh with stand-ins; its PID goes to $scratch/top
  local run=("$scratch/repo/tools/test.sh")
  [ "$1" = none ] || run=(script -qefc "exec '$scratch/repo/tools/test.sh'" /dev/null)
  PATH="$scratch/bin:$PATH" STAND_IN_RUNS32=0 STAND_IN_LOG="$log" STAND_IN_PIDS="$scratch/pids" \
    setsid sh -c 'echo $$ >"$0"; exec "$@"' "$scratch/top" "${run[@]}" >/dev/null 2>&1 </dev/null
}
: >"$log"
STAND_IN_TTY=1 launch terminal
[ "$(head -1 "$log")" = "setup: a terminal" ] || fail "test.sh ran set-up without the terminal: $(cat "$log")"
both_held() { [ "$(wc -l <"$scratch/pids")" = 2 ]; } 2>/dev/null
for mode in terminal none; do
  for held in setup.sh build.sh; do
    for sig in INT TERM HUP; do
      rm -f "$scratch/pids" "$scratch/top"
      (trap - INT; STAND_IN_HOLD=$held launch $mode) 2>/dev/null & launched=$!
      until_true 20 both_held || fail "the held $held did not start"
      top=$(cat "$scratch/top")
      [ $mode = none ] || top=$(ps -o pid= --ppid "$top" | tr -d " ")  # test.sh, in the terminal's group
      if [ $sig = INT ]; then kill -INT -- "-$top"; else kill -$sig $top; fi
      until_true 20 gone $launched || { fail "test.sh ($mode) went on after $sig in $held"; kill $top $(cat "$scratch/pids"); }
      wait $launched 2>/dev/null; got=$?
      [ $got -eq $((128 + $(kill -l $sig))) ] || fail "test.sh ($mode) interrupted by $sig in $held ended with $got"
      for pid in $(cat "$scratch/pids" 2>/dev/null); do
        until_true 5 gone "$pid" || { fail "SIG$sig to test.sh ($mode) in $held left $(ps -o args= -p "$pid")"; kill "$pid"; }
      done
    done
  done
done

finish tools
