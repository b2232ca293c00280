#!/bin/sh
# Runs one program inside a private network namespace whose only interface is
# loopback, so that nothing it sends can leave the machine:
#   netns-run.sh program [args...]
# With KEST_SMOKE_SNMPD naming an snmpd configuration, net-snmp's peers run in
# the same namespace while the program runs: snmpd with that configuration on
# 127.0.0.1:161 (the fixed SNMP port, free in a namespace of its own), started
# before the program once it answers, and snmptrap sending a v1 trap to
# 127.0.0.1:162 every 200 ms. Both are stopped when the program ends; the
# program's exit code is the script's.
set -eu
if [ "${KEST_NETNS_INSIDE:-}" != 1 ]; then
  # A namespace needs root, or a user namespace that maps the caller to root.
  netns="unshare -n"
  [ "$(id -u)" = 0 ] || netns="unshare -r -n"
  KEST_NETNS_INSIDE=1 exec $netns -- "$0" "$@"
fi
unset KEST_NETNS_INSIDE
ip link set lo up

if [ -z "${KEST_SMOKE_SNMPD:-}" ]; then
  exec "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kest-snmp.XXXXXX")
snmpd_pid=""
traps_pid=""
stop_peers() {
  # The trap loop is asked to stop rather than killed: a killed loop leaves
  # its running snmptrap behind, which writes its state into the persistent
  # folder while the folder is being removed.
  : > "$work/stop"
  [ -z "$traps_pid" ] || wait "$traps_pid" 2>/dev/null || true
  [ -z "$snmpd_pid" ] || kill "$snmpd_pid" 2>/dev/null || true
  [ -z "$snmpd_pid" ] || wait "$snmpd_pid" 2>/dev/null || true
  rm -rf "$work" || true
}
trap stop_peers EXIT
trap 'exit 130' INT TERM

# The tools read no MIB files and no configuration but the fixture's.
mkdir "$work/persist"
echo "mibs :" > "$work/snmp.conf"
SNMPCONFPATH=$work SNMP_PERSISTENT_DIR=$work/persist MIBS=
export SNMPCONFPATH SNMP_PERSISTENT_DIR MIBS
{
  echo "agentaddress udp:127.0.0.1:161"
  cat "$KEST_SMOKE_SNMPD"
} > "$work/snmpd.conf"
snmpd -f -C -c "$work/snmpd.conf" -Lf "$work/snmpd.log" -p "$work/snmpd.pid" &
snmpd_pid=$!
community=$(sed -n 's/^rocommunity[ \t]\{1,\}\([^ \t]*\).*/\1/p' "$KEST_SMOKE_SNMPD" | head -n 1)
tries=0
until snmpget -v1 -c "$community" -r0 -t0.1 127.0.0.1:161 1.3.6.1.2.1.1.5.0 >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -ge 50 ] || ! kill -0 "$snmpd_pid" 2>/dev/null; then
    echo "netns-run.sh: snmpd did not answer on 127.0.0.1:161:" >&2
    cat "$work/snmpd.log" >&2 || true
    exit 2
  fi
done
while [ ! -e "$work/stop" ]; do
  snmptrap -v1 -c "$community" 127.0.0.1:162 1.3.6.1.4.1.64002 127.0.0.1 6 17 1234 \
    1.3.6.1.2.1.1.5.0 s harbor-printer >/dev/null 2>&1 || true
  sleep 0.2
done &
traps_pid=$!

set +e
"$@"
status=$?
set -e
exit $status
