#!/usr/bin/env bash
# Usage: tools/runs-32bit.sh [<loader>]     (default: /usr/lib/wine/wine, Wine's 32-bit loader)
# Tells whether this machine runs the i686 builds: exits 0 when the loader runs; 1, with one line on
# stderr, when the kernel cannot run 32-bit code at all; 2, with what is wrong, when the loader is
# missing, damaged, for another processor, or fails (tools/setup.sh installs it). "Exec format
# error" alone does not tell a kernel without 32-bit support from a damaged or foreign loader: a
# sound i386 program of our own decides which.
loader=${1:-/usr/lib/wine/wine}
case $loader in */*) ;; *) loader=./$loader ;; esac  # a file's name, never a command looked up in PATH
[ -x "$loader" ] || { echo "Wine's 32-bit loader $loader is not installed (tools/setup.sh installs wine32:i386)" >&2; exit 2; }
out=$("$loader" --version 2>&1 </dev/null)
rc=$?
[ $rc -eq 0 ] && exit 0

# The smallest sound i386 program: one loadable segment whose code is exit(42). 0 when it runs, 1
# when the kernel refuses it (Exec format error), 2 when that cannot be told (what it said: probe_out).
kernel_runs_i386() {
  local probe result
  probe=$(mktemp) || return 2
  printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\010\064\0\0\0\0\0\0\0\0\0\0\0'`
        `'\064\0\040\0\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\200\4\010\0\200\4\010\135\0\0\0\135\0\0\0'`
        `'\5\0\0\0\0\020\0\0\061\333\263\052\061\300\100\315\200' >"$probe"
  chmod +x "$probe"
  probe_out=$("$probe" 2>&1 </dev/null)
  result=$?
  rm -f "$probe"
  [ $result -eq 42 ] && return 0
  case "$probe_out" in *"Exec format error"*) return 1 ;; esac
  return 2
}

# What is wrong with an ELF file that the kernel refuses, as its header tells.
elf_problem() {
  local -a b
  read -r -a b < <(od -An -v -tu1 -N 52 "$1" | tr -s ' \n' '  ')
  local size; size=$(stat -c %s "$1")
  if [ ${#b[@]} -lt 52 ] || [ "${b[0]} ${b[1]} ${b[2]} ${b[3]}" != "127 69 76 70" ]; then
    echo "it is no ELF program"; return
  fi
  [ "${b[4]}" -eq 1 ] || { echo "it is a 64-bit ELF program, not an i386 one"; return; }
  local machine=$(( b[18] | b[19] << 8 ))
  if [ $machine -ne 3 ]; then
    local name="machine $machine"
    case $machine in 40) name="ARM (machine 40)" ;; 62) name="x86-64 (machine 62)" ;; 183) name="AArch64 (machine 183)" ;; esac
    echo "it is an ELF program for $name, not for i386"; return
  fi
  local phoff=$(( b[28] | b[29] << 8 | b[30] << 16 | b[31] << 24 ))
  local shoff=$(( b[32] | b[33] << 8 | b[34] << 16 | b[35] << 24 ))
  local phend=$(( phoff + (b[42] | b[43] << 8) * (b[44] | b[45] << 8) ))
  local shend=$(( shoff + (b[46] | b[47] << 8) * (b[48] | b[49] << 8) ))
  local need=$(( phend > shend ? phend : shend ))
  if [ "$size" -lt $need ]; then
    echo "it is cut short: $size bytes, where its headers need $need"; return
  fi
  echo "its ELF header is that of an i386 program, but the file is damaged"
}

case "$out" in
  *"Exec format error"*)
    kernel_runs_i386
    case $? in
      1) echo "this kernel cannot run 32-bit code (Exec format error): the i686 builds cannot run on this machine" >&2
         exit 1 ;;
      0) echo "Wine's 32-bit loader $loader cannot be run (Exec format error) although this kernel runs i386" \
              "programs: $(elf_problem "$loader"); reinstall wine32:i386" >&2 ;;
      *) echo "Wine's 32-bit loader $loader cannot be run (Exec format error), and whether this kernel runs i386" \
              "programs cannot be told: ${probe_out:-the probe did not run}" >&2 ;;
    esac
    exit 2 ;;
esac
if [ -z "$out" ]; then
  if [ $rc -gt 128 ] && signal=$(kill -l $((rc - 128)) 2>/dev/null); then
    out="it was killed by SIG$signal (exit status $rc)"
  else
    out="it exited with status $rc and said nothing"
  fi
fi
echo "Wine's 32-bit loader $loader does not run: $out" >&2
exit 2
