#!/bin/sh
# Runs one Windows program under Wine inside a private network namespace whose
# only interface is loopback (netns-run.sh): Wine has no loopback guard of its
# own, so this is what keeps every packet of a Windows test on the machine.
#   KEST_WINEPREFIX_FILE=<file naming the prefix> wine-run.sh program.exe [args...]
# The prefix is made once per test run by wine-prefix.sh. KEST_SMOKE_SNMPD
# starts net-snmp's peers beside the program (see netns-run.sh).
#
# Wine's sockets are made by the wineserver, so they live in the namespace the
# server started in: the first program of a prefix starts it in its own private
# namespace, and later programs that find it running use that one. A program
# that meets the peers must have the server in its own namespace: it runs
# alone (the test's RUN_SERIAL), and the server left running by earlier
# programs is stopped first, so that this program starts it again beside the
# peers.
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
if [ -n "${KEST_SMOKE_SNMPD:-}" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi
exec "$(dirname "$0")/netns-run.sh" wine "$@"
