#!/bin/sh
# Runs a Windows program that shows windows and copies them from the screen
# (resources' kestres_dialog_pictures) under Wine, on a virtual X display:
#   wine-pictures.sh <prefix folder> program.exe [args...]
# The prefix is the build tree's own (made on the first run, kept for the
# next), so that its wineserver and its desktop process see this display and
# no other test's. Wine draws the desktop itself (a virtual desktop), with the
# windows' captions and frames. Everything runs in a private network namespace
# with loopback only (netns-run.sh), under a time limit.
# Exit code: the program's; 77 (skipped) when xvfb-run is not installed.
set -eu
prefix=${1:?"the Wine prefix folder"}
shift
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "wine-pictures.sh: xvfb-run is not installed (Debian: xvfb, xauth); no pictures" >&2
  exit 77
fi
command -v wine >/dev/null || { echo "wine-pictures.sh: wine is not installed" >&2; exit 1; }
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY

# A server left by an earlier run that was stopped would keep its old display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# A prefix whose making was cut short is made again; the name guards the
# removal.
ready="$prefix/kest-prefix-ready"
if [ ! -f "$ready" ]; then
  case "$prefix" in
    */wine-pictures-prefix) rm -rf "$prefix" ;;
    *) echo "wine-pictures.sh: the prefix folder must be named wine-pictures-prefix ($prefix)" >&2; exit 2 ;;
  esac
  mkdir -p "$prefix"
  # "failed to open ... syswow64\rundll32.exe" is expected without 32-bit Wine.
  timeout -k 10 150 "$here/netns-run.sh" sh -c '
    wineboot -i 2>&1 | grep -v syswow64
    wine reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Default /f >/dev/null
    wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d 1024x768 /f >/dev/null
    wineserver -w' || true
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wine-pictures.sh: wineboot made no prefix in $prefix" >&2
    exit 1
  fi
  : > "$ready"
fi

# Wine's own fonts (Debian: fonts-wine) are not among those an installed
# Wine finds by itself: without them "MS Shell Dlg" (Tahoma) falls back to a
# wider font, the dialog units grow and the caption buttons lose their
# glyphs (Marlett). In the prefix's font folder they are found.
fonts=/usr/share/wine/fonts
if [ -f "$fonts/tahoma.ttf" ]; then
  for font in "$fonts"/*.ttf; do
    [ -f "$prefix/drive_c/windows/Fonts/$(basename "$font")" ] || cp "$font" "$prefix/drive_c/windows/Fonts/"
  done
else
  echo "wine-pictures.sh: Wine's fonts are missing ($fonts; Debian: fonts-wine): the pictures use a fallback font" >&2
fi

# The display's authority file lives in the prefix: xvfb-run's own temporary
# folder is sometimes still busy when it removes it, and it then fails a run
# that passed.
status=0
timeout -k 10 120 "$here/netns-run.sh" xvfb-run -a -f "$prefix/Xauthority" -s "-screen 0 1024x768x24 -nolisten tcp" \
  sh -c 'status=0; wine "$@" || status=$?; wineserver -k 2>/dev/null; exit $status' sh "$@" || status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  echo "wine-pictures.sh: the program did not end within 120 s" >&2
  status=124
fi
# Whatever the time limit left running of this prefix ends here.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit "$status"
