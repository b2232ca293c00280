#!/bin/sh
# Runs one Windows program under Wine inside a private network namespace whose
# only interface is loopback: Wine has no loopback guard of its own, so this
# is what keeps every packet of a Windows test on the machine.
#   KEST_WINEPREFIX_FILE=<file naming the prefix> wine-run.sh program.exe [args...]
# The prefix is made once per test run by wine-prefix.sh.
set -eu
file=${KEST_WINEPREFIX_FILE:?"KEST_WINEPREFIX_FILE names the file that holds the Wine prefix"}
if [ ! -s "$file" ]; then
  echo "wine-run.sh: no Wine prefix in $file (wine-prefix.sh create makes it)" >&2
  exit 2
fi
WINEPREFIX=$(cat "$file")
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
# A namespace needs root, or a user namespace that maps the caller to root.
netns="unshare -n"
[ "$(id -u)" = 0 ] || netns="unshare -r -n"
exec $netns -- sh -c 'ip link set lo up && exec wine "$@"' wine-run "$@"
