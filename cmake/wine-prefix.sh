#!/bin/sh
# Makes or removes the throwaway Wine prefix of one test run.
#   wine-prefix.sh create <file>   a fresh prefix (mktemp), its path written to <file>
#   wine-prefix.sh remove <file>   its wineserver stopped and the prefix deleted
# Both run inside a private network namespace with loopback only, as every
# Wine run of the package does.
set -eu
action=${1:?create or remove}
file=${2:?the file that holds the prefix path}
netns="unshare -n"
[ "$(id -u)" = 0 ] || netns="unshare -r -n"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case "$action" in
  create)
    # kestpmc finds the host's own address through the real resolver.
    host=$(hostname)
    if ! getent hosts "$host" >/dev/null; then
      echo "wine-prefix.sh: the host name '$host' does not resolve (getent hosts $host):" \
           "kestpmc under Wine would fail to find its own address" >&2
      exit 1
    fi
    command -v wine >/dev/null || { echo "wine-prefix.sh: wine is not installed" >&2; exit 1; }
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/kest-wine.XXXXXX")
    echo "$prefix" > "$file"
    # "failed to open ... syswow64\rundll32.exe" is expected without 32-bit Wine.
    WINEPREFIX=$prefix $netns -- sh -c 'ip link set lo up && wineboot -i' 2>&1 | grep -v 'syswow64' || true
    WINEPREFIX=$prefix wineserver -w
    [ -f "$prefix/system.reg" ] || { echo "wine-prefix.sh: wineboot made no prefix in $prefix" >&2; exit 1; }
    ;;
  remove)
    [ -s "$file" ] || exit 0
    prefix=$(cat "$file")
    case "$prefix" in
      "${TMPDIR:-/tmp}"/kest-wine.*) ;;
      *) echo "wine-prefix.sh: '$prefix' is not a prefix this script made" >&2; exit 1 ;;
    esac
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    rm -rf "$prefix" "$file"
    ;;
  *)
    echo "wine-prefix.sh: unknown action $action" >&2
    exit 2
    ;;
esac
