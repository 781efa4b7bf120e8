# Sourced by tools/test.sh and tools/demo.sh, not run. `step <command> [args...]` runs a step as a
# process group of its own and gives its exit code. When the script is interrupted (TERM, INT or
# HUP), the running step's group gets TERM (a tools/wine-session.sh in it then stops what it
# started), the script waits for the step and ends by the same signal: nothing it started is left.
step_pid=""
step() {
  (trap - INT QUIT; exec setsid -w "$@") <&0 &  # Ctrl-C as usual, not ignored as in a background job
  step_pid=$!
  local rc=0
  wait "$step_pid" || rc=$?
  step_pid=""
  return $rc
}
step_interrupted() {
  trap - TERM INT HUP
  if [ -n "$step_pid" ]; then
    kill -TERM -- "-$step_pid" 2>/dev/null || true
    wait "$step_pid" 2>/dev/null || true
  fi
  kill -"$1" $$
}
trap 'step_interrupted TERM' TERM
trap 'step_interrupted INT' INT
trap 'step_interrupted HUP' HUP
