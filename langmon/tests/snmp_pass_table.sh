#!/bin/sh
# snmpd's "pass" program for the monitor's tests: serves a table of lines
# "OID TYPE VALUE" (OIDs with a leading dot) to "-g OID" (that object) and
# "-n OID" (the first object after it in numeric order). Anything else, or an
# object not in the table, prints nothing, which snmpd answers as noSuchName.
# Usage: snmp_pass_table.sh TABLE -g|-n OID
table="$1"
mode="$2"
wanted="$3"
exec awk -v mode="$mode" -v wanted="$wanted" '
function order(a, b,    x, y, n, m, i) {
  n = split(a, x, ".")
  m = split(b, y, ".")
  for (i = 2; i <= n && i <= m; i++) {
    if (x[i] + 0 < y[i] + 0) return -1
    if (x[i] + 0 > y[i] + 0) return 1
  }
  return n < m ? -1 : (n > m ? 1 : 0)
}
{
  c = order($1, wanted)
  if ((mode == "-g" && c == 0) || (mode == "-n" && c > 0)) {
    value = $0
    sub(/^[^ ]+ [^ ]+ /, "", value)
    print $1
    print $2
    print value
    exit
  }
}' "$table"
