#!/usr/bin/env bash
# Usage: tools/wine-session.sh <build-dir> <command> [args...]
#
# Runs <command> with the build tree's private Wine prefix ready and one Xvfb display:
#   - the prefix's kind comes from VD_WINEARCH, else from <build-dir>/wine-arch (CMake writes it),
#     else win64: win32 is a 32-bit Windows run by Wine's 32-bit loader (the i686 tree, the demo),
#     win64 one run by wine64 (the x86_64 tree);
#   - creates the prefix once (wineboot -i), marks Z: (the Linux root) as a network drive so
#     nothing walks the host, and lays out the fixture drives (D: cdrom with a tree, E: cdrom
#     with no disc, M: floppy);
#   - links Wine's own fonts, when installed, into the prefix's Fonts folder;
#   - starts Xvfb on a free display, then a persistent wineserver and wineboot with their output
#     sent to /dev/null (Wine's services must not inherit the caller's pipes);
#   - runs the command as a process group of its own, and stops everything it started when the
#     command ends or the session is interrupted (TERM, INT, HUP): the command's group, every
#     process of the prefix (wineserver -k), Xvfb by PID, and waits until they are gone.
# One session at a time owns a tree's prefix: a second one on the same tree says so and waits until
# the first has ended, so that no session ever stops what another one started. A Wine server that
# a killed session left running is stopped before the session starts its own. VD_FRESH_PREFIX=1
# makes the prefix anew once the session owns it (the demo starts every run so).
# The command's exit code is returned; an interrupted session ends by the same signal.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: tools/wine-session.sh <build-dir> <command> [args...]" >&2
  echo "runs <command> in the build tree's private Wine prefix, with a display of its own" >&2
  exit 2
fi
mkdir -p "$1"; build_dir=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# C.UTF-8 is the locale every machine has (a fresh Debian generates no other): Wine then takes file
# names as UTF-8 and gives programs the ANSI code page 1252 of its "C" user locale (en-US). Under a
# locale the machine lacks, Wine mangles every non-ASCII file name. LC_ALL, so that no LC_CTYPE or
# other category a login passes in wins over it; a test that needs another locale sets its own.
export LC_ALL="${VD_LANG:-C.UTF-8}" LANG="${VD_LANG:-C.UTF-8}"
winearch=${VD_WINEARCH:-}
[ -n "$winearch" ] || [ ! -f "$build_dir/wine-arch" ] || winearch=$(cat "$build_dir/wine-arch")
export WINEARCH="${winearch:-win64}"
case "$WINEARCH" in
  win32) WINE=/usr/lib/wine/wine ;;
  win64) WINE=/usr/lib/wine/wine64 ;;
  *) echo "[wine] unknown prefix kind '$WINEARCH' (win32 or win64)" >&2; exit 2 ;;
esac
# Either server serves both loaders; the wine loaders start this one too when they need a server.
export WINESERVER=/usr/lib/wine/wineserver64
fixtures="$build_dir/fixtures"

# The tree's prefix belongs to one session at a time. The lock lives as long as this script's open
# descriptor 9; what the session starts runs with it closed (see below), so a program that outlives
# a killed session never keeps the next one waiting.
exec 9>>"$build_dir/wine-session.lock"
if ! flock -n 9; then
  echo "[wine] another session runs in $build_dir; waiting until it has ended" >&2
  flock 9
fi

prepare_prefix() {
  [ -f "$WINEPREFIX/.vd-ready" ] && [ "$(cat "$WINEPREFIX/.vd-ready")" = "$WINEARCH" ] && return 0
  echo "[wine] creating $WINEARCH prefix $WINEPREFIX" >&2
  rm -rf "$WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
  "$WINESERVER" -w
  mkdir -p "$fixtures/cdrom-d"
  ln -sfn "$fixtures/cdrom-d" "$WINEPREFIX/dosdevices/d:"
  ln -sfn "$fixtures/no-disc" "$WINEPREFIX/dosdevices/e:"      # points nowhere: a drive with no disc
  mkdir -p "$fixtures/floppy-m"
  ln -sfn "$fixtures/floppy-m" "$WINEPREFIX/dosdevices/m:"
  local reg="$WINEPREFIX/drives.reg"
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]\r\n"z:"="network"\r\n"d:"="cdrom"\r\n"e:"="cdrom"\r\n"m:"="floppy"\r\n' > "$reg"
  "$WINE" regedit /S "$reg" >/dev/null 2>&1 </dev/null
  "$WINESERVER" -k || true
  "$WINESERVER" -w || true
  echo "$WINEARCH" > "$WINEPREFIX/.vd-ready"
}

# Wine's own fonts (Debian's fonts-wine: "MS Sans Serif", "Tahoma", "Marlett", ...) in the prefix's
# Fonts folder, where Windows keeps them: this Wine does not load them from its data folder. Done
# for every session, so a prefix follows the machine: links whose font went are dropped, and
# without the package the forms get Wine's substitutes.
link_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  [ -d "$fonts" ] || return 0
  find "$fonts" -maxdepth 1 -type l ! -exec test -e {} \; -delete
  for font in /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon; do
    [ -e "$font" ] && ln -sfn "$font" "$fonts/"
  done
  return 0
}

# The test programs with captioned windows (lx, page soak, the wizard's editor dialogs, the
# property-sheet host): Wine draws these programs' captions itself (no window manager under Xvfb, so
# a picture of the screen shows them) and does not wait two seconds for one whenever a captioned
# window goes.
# Applied again whenever the list changes.
apply_window_defaults() {
  local reg="$WINEPREFIX/lx-windows.reg" wanted
  wanted=$(printf 'REGEDIT4\r\n'
    for exe in lx_captionbutton_test.exe lx_formhelp_test.exe lx_labels_test.exe lx_decor_test.exe \
               lx_decor_demo.exe lx_aboutbox_test.exe lx_aboutbox_demo.exe page_soak_test.exe \
               wizard_editors_test.exe wizard_editor_shots.exe wizard_iconlist_editor_test.exe \
               wizard_simpletree_editor_test.exe wizard_shellview_editors_test.exe propsheet-host.exe; do
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\r\n"Decorated"="N"\r\n"Managed"="N"\r\n' "$exe"
    done)
  [ -f "$reg" ] && [ "$(cat "$reg")" = "$wanted" ] && return 0
  printf '%s' "$wanted" > "$reg"
  "$WINE" regedit /S "$reg" >/dev/null 2>&1 </dev/null
}

xvfb_pid="" xvfb_fifo="" command_pid=""
# Stops what the session started and waits for it: the command's group first, so that it starts
# nothing more, then every process of the prefix, whatever of the group outlived TERM, the display.
cleanup() {
  if [ -n "$command_pid" ]; then
    kill -TERM -- "-$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  if [ -n "$command_pid" ]; then kill -KILL -- "-$command_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_fifo" ]; then rm -f "$xvfb_fifo"; fi
}
interrupted() {
  trap - EXIT TERM INT HUP
  cleanup
  kill -"$1" $$
}
trap cleanup EXIT
trap 'interrupted TERM' TERM
trap 'interrupted INT' INT
trap 'interrupted HUP' HUP

# One Xvfb for the whole run, on a display it picks itself.
start_xvfb() {
  xvfb_fifo=$(mktemp -u); mkfifo "$xvfb_fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_fifo" >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  local disp; read -r -t 20 disp <"$xvfb_fifo" || { echo "[wine] Xvfb did not start" >&2; exit 1; }
  rm -f "$xvfb_fifo"; xvfb_fifo=""
  export DISPLAY=":$disp"
}

# A server still running for the prefix belongs to a session that was killed (a live one would hold
# the lock): its programs are orphans, so it is stopped, and this session starts its own.
replace_left_server() {
  "$WINESERVER" -k >/dev/null 2>&1 || return 0
  echo "[wine] stopped the Wine server a killed session left running for $WINEPREFIX" >&2
  "$WINESERVER" -w >/dev/null 2>&1 || true
}

# Everything below runs with the lock's descriptor closed (bash keeps its own copy of it).
{
  replace_left_server
  if [ "${VD_FRESH_PREFIX:-}" = 1 ]; then rm -rf "$WINEPREFIX"; fi
  # A wineserver started without a display keeps failing window creation, so the display comes first.
  start_xvfb
  prepare_prefix
  link_wine_fonts
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null || { echo "[wine] the Wine server for $WINEPREFIX did not start" >&2; exit 1; }
  "$WINE" wineboot >/dev/null 2>&1 </dev/null || true
  apply_window_defaults

  # The command in a session of its own: what it starts stays in its group, for cleanup to stop.
  (trap - INT QUIT; exec setsid -w "$@") <&0 &  # Ctrl-C as usual, not ignored as in a background job
  command_pid=$!
} 9>&-
set +e
wait "$command_pid"
rc=$?
set -e
exit $rc
