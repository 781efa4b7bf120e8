#!/usr/bin/env bash
# The main job: installs what is missing, builds the i686 deliverables, prepares a private 32-bit
# Wine prefix (build/demo) and runs the narrated demo of the product modules as they ship. Exits non-zero when any step does not show what it should.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/steps.sh"  # an interrupted demo leaves nothing behind (the session below: its own traps)
terminal_step "$root/tools/setup.sh"  # sudo may ask for a password on the terminal
step "$root/tools/build.sh" i686
# The demo shows the deliverables as they ship: the i686 builds, under Wine's 32-bit loader.
"$root/tools/runs-32bit.sh" || { echo "DEMO FAILED: the i686 deliverables cannot run on this machine" >&2; exit 1; }
# Every run starts from a fresh product state: a new prefix, with nothing of an earlier run in it
# (the session makes it anew once it owns the prefix, so a demo that is still running keeps its own).
VD_FRESH_PREFIX=1 VD_WINEARCH=win32 exec "$root/tools/wine-session.sh" "$root/build/demo" "$root/tools/demo-steps.sh" "$root/build/i686"
