# Sourced by the shell tests of tests/static/, not run: a scratch folder that goes with the test,
# failures counted and printed, and `expect` for a command's exit code and what it says.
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

# until_true <seconds> <command...>: polls the command every 0.1 s; false when time runs out.
until_true() {
  local tries=$(($1 * 10)); shift
  until "$@"; do
    tries=$((tries - 1)); [ $tries -gt 0 ] || return 1
    sleep 0.1
  done
}

# gone <pid>: the process has ended (a child not yet waited for is a zombie).
gone() { local state; state=$(ps -o stat= -p "$1") || return 0; [[ $state == Z* ]]; }

# The end of a test: "<name>: all passed", and the exit code.
finish() {
  [ $failures -eq 0 ] && echo "$1: all passed"
  exit $((failures > 0))
}
