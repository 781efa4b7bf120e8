#!/usr/bin/env bash
# Usage: tools/runs-32bit.sh
# Tells whether this machine runs the i686 builds: exits 0 when Wine's 32-bit loader runs; 1, with
# one line on stderr, when the kernel cannot run 32-bit code at all ("Exec format error"); 2, with
# what failed, when the loader is missing or broken (tools/setup.sh installs it).
loader=/usr/lib/wine/wine
[ -x "$loader" ] || { echo "Wine's 32-bit loader $loader is not installed (tools/setup.sh installs wine32:i386)" >&2; exit 2; }
if out=$("$loader" --version 2>&1 </dev/null); then
  exit 0
fi
case "$out" in
  *"Exec format error"*)
    echo "this kernel cannot run 32-bit code (Exec format error): the i686 builds cannot run on this machine" >&2
    exit 1 ;;
esac
echo "Wine's 32-bit loader does not run: $out" >&2
exit 2
