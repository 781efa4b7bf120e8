# Sourced by tools/test.sh and tools/demo.sh, not run. `step <command> [args...]` runs a step as a
# process group of its own and gives its exit code. `terminal_step` does the same for a step that
# must keep the user's terminal (set-up: sudo asks for its password there), in the script's own
# process group. When the script is interrupted (TERM, INT or HUP), the running step gets TERM (a
# step's group all of it; a terminal step each process it started, a tools/wine-session.sh in it
# then stops what it started), the script waits for the step and ends by the same signal: nothing
# it started is left.
step_pid="" step_own_group=""
step() {
  (trap - INT QUIT; exec setsid -w "$@") <&0 &  # Ctrl-C as usual, not ignored as in a background job
  step_pid=$! step_own_group=1
  wait_for_step
}
terminal_step() {
  (trap - INT QUIT; exec "$@") <&0 &
  step_pid=$! step_own_group=""
  wait_for_step
}
wait_for_step() {
  local rc=0
  wait "$step_pid" || rc=$?
  step_pid=""
  return $rc
}
# The processes below <pid>, as ps lists them now.
step_descendants() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END { found[root] = 1
          do { more = 0
               for (p in parent) if (!(p in found) && (parent[p] in found)) { found[p] = 1; more = 1 } } while (more)
          for (p in found) if (p != root) print p }'
}
step_interrupted() {
  trap - TERM INT HUP
  if [ -n "$step_pid" ]; then
    if [ -n "$step_own_group" ]; then
      kill -TERM -- "-$step_pid" 2>/dev/null || true
      wait "$step_pid" 2>/dev/null || true
    else
      # A process run through sudo is not ours to signal; sudo passes the TERM on to it.
      local rest; rest=$(step_descendants "$step_pid")
      kill -TERM "$step_pid" $rest 2>/dev/null || true
      wait "$step_pid" 2>/dev/null || true
      local p tries=0
      for p in $rest; do
        while [ -e "/proc/$p" ] && [ $tries -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done
      done
    fi
  fi
  kill -"$1" $$
}
trap 'step_interrupted TERM' TERM
trap 'step_interrupted INT' INT
trap 'step_interrupted HUP' HUP
