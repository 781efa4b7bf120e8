#!/usr/bin/env bash
# Benchmark of word-wrapped rich text (not a test), in text, raster and symbol faces (Tahoma,
# DejaVu Sans, MS Sans Serif, Courier, Marlett, Symbol, Wingdings) at -13: DrawRichText on 2 KB of
# short words at a width of 10 characters and on 16 KB of tagged text, of bracketed synopses, of
# tagged text opening with an unclosed bracket and of long bracketed runs at a width of 30
# characters, and on one 160 KB word "]&[[[..." with accelerator marks, each against the same lines
# drawn once without wrapping; ScanTags on 60 KB and 600 KB. Prints each face's times, their ratios
# to the floor and to Tahoma's, measured in this one run; a target is met when the first run (the
# face's first text in the process) and the best one are both below it. Runs inside a Wine session:
#   tools/wine-session.sh build/x86_64 bench/richtext_bench.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
build=${VD_BUILD_DIR:-$root/build/x86_64}
[ -n "${WINEPREFIX:-}" ] || { echo "run me through tools/wine-session.sh $build ..." >&2; exit 2; }
cmake --build "$build" --target lx_richtext_bench >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/wine-run" "$build/tests/lx/lx_richtext_bench.exe" "$runs" >"$out"
cat "$out" >&2

awk -v wine="$(/usr/lib/wine/wine64 --version 2>/dev/null)" \
    -v cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" '
  $1 != "-" && !($1 in seen) { seen[$1] = 1; faces[++nfaces] = $1 }
  { ms[$1, $2] = $3; first[$1, $2] = $4; count[$1, $2] = $5 }
  END {
    printf "Wine %s, %s\n", wine, cpu
    printf "best: of the runs; first: the first run, the first text of its face in the process\n"
    split("short-2k tagged-16k brackets-16k unclosed-16k runs-16k stray-160k", names, " ")
    split("2 KB of short words, 10 characters wide|16 KB of tagged text, 30 characters wide|" \
          "16 KB of bracketed synopses, 30 wide|16 KB opening with an unclosed bracket, 30 wide|" \
          "16 KB of long bracketed runs, 30 wide|160 KB word ]&[[[... with marks, 30 wide", labels, "|")
    split("50 500 500 500 500 50", targets, " ")
    for (f = 1; f <= nfaces; f++) {
      face = faces[f]; label = face; gsub("_", " ", label)
      printf "%s, -13:\n", label
      for (i = 1; i <= 6; i++) {
        n = names[i]; floor = ms[face, n "-floor"] > 0 ? ms[face, n "-floor"] : 0.1
        tahoma = ms["Tahoma", n] > 0 ? ms["Tahoma", n] : 0.1
        tfirst = first["Tahoma", n] > 0 ? first["Tahoma", n] : 0.1
        worst = first[face, n] > ms[face, n] ? first[face, n] : ms[face, n]
        printf "  %-42s %8.1f ms (first %8.1f)  %5d lines  floor %7.1f ms  ratio %6.2f  to Tahoma %6.2f (first %6.2f)" \
               "  target < %d ms: %s\n", labels[i], ms[face, n], first[face, n], count[face, n], ms[face, n "-floor"],
               ms[face, n] / floor, ms[face, n] / tahoma, first[face, n] / tfirst, targets[i],
               (worst < targets[i]) ? "met" : "NOT met"
      }
    }
    small = ms["-", "scantags-60k"] > 0 ? ms["-", "scantags-60k"] : 0.1
    printf "ScanTags: 60 KB %.1f ms, 600 KB %.1f ms; ratio per byte %.2f (1 is linear)\n", ms["-", "scantags-60k"],
           ms["-", "scantags-600k"], ms["-", "scantags-600k"] / small / 10
  }' "$out"
