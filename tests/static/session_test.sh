#!/usr/bin/env bash
# Usage: session_test.sh <repository root>
# tools/wine-session.sh, in a scratch tree of its own (a 64-bit prefix, made once): the session ends
# with its command's exit code; an interrupted session ends by the signal and leaves no process of
# the prefix and no file of its own behind, also when Xvfb fails or the interrupt comes during
# start-up; two sessions on one tree run one after the other without touching each other's
# programs; a server a killed session left running is replaced.
set -uo pipefail
root=$1
source "$root/tests/static/shell_test_support.sh"
session="$root/tools/wine-session.sh"
tree="$scratch/tree"
prefix="$tree/wineprefix"
wine=/usr/lib/wine/wine64
export VD_WINEARCH=win64 TMPDIR="$scratch/tmp"
mkdir -p "$TMPDIR"

# The PIDs of the processes that run in the prefix (Wine's, Xvfb, the session), [with <text> in
# their command line].
prefix_processes() {
  local environ
  for environ in $(grep -lsxzF "WINEPREFIX=$prefix" /proc/[0-9]*/environ); do
    [ -z "${1:-}" ] || grep -qsF "$1" "${environ%environ}cmdline" || continue
    environ=${environ#/proc/}; echo "${environ%/environ}"
  done
}
# No process of the prefix, and none of the session's files (mktemp's) in TMPDIR.
none_left() { [ -z "$(prefix_processes)" ] && ! compgen -G "$TMPDIR/tmp.*" >/dev/null; }
left_behind() { echo "$(prefix_processes | xargs -r ps -o args= -p) $(ls "$TMPDIR")"; }
# A Wine program that runs until a line comes through the fifo, then exits with 7.
mkfifo "$scratch/line"
waiting_program=(sh -c "exec $wine cmd /c 'set /p x=&exit 7' <>'$scratch/line'")
program_runs() { [ -n "$(prefix_processes cmd.exe)" ]; }

# -- the command's exit code, a Wine program's among them
expect 0 "" "$session" "$tree" true
expect 3 "" "$session" "$tree" sh -c 'exit 3'
expect 5 "" "$session" "$tree" "$wine" cmd /c 'exit 5'
expect 137 "" "$session" "$tree" sh -c 'kill -KILL $$'
none_left || fail "sessions that ended left $(left_behind)"

# -- interrupted while a Wine program runs: the session ends by the signal and nothing is left
for sig in TERM INT HUP; do
  (trap - INT; exec "$session" "$tree" "${waiting_program[@]}") 2>/dev/null & pid=$!
  until_true 60 program_runs || fail "the Wine program did not start ($sig)"
  kill -$sig $pid
  wait $pid 2>/dev/null; got=$?
  [ $got -eq $((128 + $(kill -l $sig))) ] || fail "a session interrupted by $sig ended with $got"
  until_true 10 none_left || fail "a session interrupted by $sig left $(left_behind)"
done

# -- Xvfb that fails, or an interrupt while the session waits for it: nothing is left
mkdir -p "$scratch/xvfb-fails" "$scratch/xvfb-hangs"
printf '#!/bin/sh\nexit 1\n' >"$scratch/xvfb-fails/Xvfb"
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 300\n' "$scratch/xvfb-pid" >"$scratch/xvfb-hangs/Xvfb"
chmod +x "$scratch/xvfb-fails/Xvfb" "$scratch/xvfb-hangs/Xvfb"
PATH="$scratch/xvfb-fails:$PATH" expect 1 "Xvfb did not start" "$session" "$tree" true
(PATH="$scratch/xvfb-hangs:$PATH" exec "$session" "$tree" true) 2>/dev/null & pid=$!
until_true 20 test -s "$scratch/xvfb-pid" || fail "the stand-in Xvfb did not start"
kill -TERM $pid; wait $pid 2>/dev/null
xvfb=$(cat "$scratch/xvfb-pid")
until_true 10 gone "$xvfb" || { fail "an interrupted start-up left Xvfb"; kill $xvfb; }
none_left || fail "a session whose Xvfb failed or was interrupted left $(left_behind)"

# -- two sessions on one tree: the second says it waits and runs after the first, whose program
#    ends by itself (7) and is not stopped by the second
(exec "$session" "$tree" "${waiting_program[@]}") 2>/dev/null & first=$!
until_true 60 program_runs || fail "the first session's program did not start"
"$session" "$tree" sh -c 'exit 4' 2>"$scratch/second.err" & second=$!
until_true 20 grep -q "waiting until it has ended" "$scratch/second.err" || fail "the second session did not say it waits"
program_runs || fail "the second session stopped the first one's program"
echo go 1<>"$scratch/line"  # read-write: never blocks, also when the program has gone
until_true 30 gone $first || { fail "the first session did not end"; kill $first; }
wait $first; got=$?
[ $got -eq 7 ] || fail "the first session ended with $got, not its program's 7"
until_true 30 gone $second || { fail "the second session did not end"; kill $second; }
wait $second; got=$?
[ $got -eq 4 ] || fail "the second session ended with $got, not 4: $(cat "$scratch/second.err")"
none_left || fail "two sessions left $(left_behind)"

# -- a server left by a killed session: replaced, and the command's own exit code
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -p
expect 6 "stopped the Wine server a killed session left running" "$session" "$tree" sh -c 'exit 6'
none_left || fail "the session after a left server left $(left_behind)"

finish session
