#!/usr/bin/env bash
# vemo-serve.service of an installed tree, started the way systemd starts it:
# the unit checked by systemd-analyze, then its own ExecStart line run (the
# installed prefix mapped onto the tree, /var/lib/vemo onto a data folder of
# its own) with a notify socket and a watchdog as systemd gives them, and
# its standard error as the journal's stream. It must tell READY=1, feed the
# watchdog, mark its lines with the journal's priorities, and stop cleanly
# on SIGTERM.
# Usage: check_service.sh TREE [INSTALLED_PREFIX]
#   TREE: where the files are (an install prefix, or an unpacked package's
#   usr/); INSTALLED_PREFIX: the prefix the unit was made for (default TREE).
set -euo pipefail
tree=$1
installed=${2:-$1}
unit=$tree/lib/systemd/system/vemo-serve.service
fail() { echo "check_service: $*" >&2; exit 1; }
[ -f "$unit" ] || fail "no $unit"

want="ExecStart=$installed/bin/vemo --data /var/lib/vemo serve"
grep -qxF "$want" "$unit" || fail "the unit's ExecStart is not \"$want\": $(grep ExecStart "$unit")"
for line in Type=notify StateDirectory=vemo User=vemo SupplementaryGroups=dialout WatchdogSec=30s \
    RestartPreventExitStatus=2; do
    grep -qx "$line" "$unit" || fail "the unit has no $line"
done
if command -v systemd-analyze > /dev/null; then
    # Checked as it is installed: the command it names must be there.
    copy=$(mktemp -d "${TMPDIR:-/tmp}/vemo-unit-XXXXXX")
    sed "s|^ExecStart=$installed/|ExecStart=$tree/|" "$unit" > "$copy/vemo-serve.service"
    systemd-analyze verify --man=no "$copy/vemo-serve.service" || fail "systemd-analyze verify"
    # Hardened: systemd's own rating of the unit's exposure is 4 at most
    # (its threshold counts tenths).
    systemd-analyze security --offline=true --threshold=40 "$copy/vemo-serve.service" > /dev/null ||
        fail "systemd-analyze security rates the unit above 4: $(systemd-analyze security \
            --offline=true "$copy/vemo-serve.service" 2>&1 | tail -n 1)"
    rm -rf "$copy"
fi

# vemo-web.service beside it: the owner's pages on the same data folder,
# checked and rated alike.
web_unit=$tree/lib/systemd/system/vemo-web.service
[ -f "$web_unit" ] || fail "no $web_unit"
want="ExecStart=$installed/bin/vemo --data /var/lib/vemo web"
grep -qxF "$want" "$web_unit" || fail "vemo-web's ExecStart is not \"$want\""
if command -v systemd-analyze > /dev/null; then
    copy=$(mktemp -d "${TMPDIR:-/tmp}/vemo-unit-XXXXXX")
    sed "s|^ExecStart=$installed/|ExecStart=$tree/|" "$web_unit" > "$copy/vemo-web.service"
    systemd-analyze verify --man=no "$copy/vemo-web.service" || fail "systemd-analyze verify vemo-web"
    systemd-analyze security --offline=true --threshold=40 "$copy/vemo-web.service" > /dev/null ||
        fail "systemd-analyze security rates vemo-web.service above 4"
    rm -rf "$copy"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vemo-service-XXXXXX")
cleanup() {
    if [ -n "${serve:-}" ]; then kill "$serve" 2> /dev/null || true; fi
    if [ -n "${listener:-}" ]; then kill "$listener" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/state"
printf '9600 /dev/vemo-no-such-port\r\n' > "$work/state/Ports.txt"

# The notify socket systemd would hold: every datagram, one line each.
/usr/bin/python3 - "$work/notify" "$work/notified" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
with open(sys.argv[2], "a", buffering=1) as out:
    while True:
        out.write(s.recv(4096).decode().replace("\n", " ") + "\n")
PY
listener=$!
for _ in $(seq 50); do [ -S "$work/notify" ] && break; sleep 0.1; done
[ -S "$work/notify" ] || fail "no notify socket"

# The unit's own command line, mapped onto this tree and data folder.
command=$(sed -n 's/^ExecStart=//p' "$unit")
command=${command/#$installed\//$tree/}
command=${command//\/var\/lib\/vemo/$work/state}
: > "$work/err"
read -r device inode < <(stat -c '%d %i' "$work/err")
# shellcheck disable=SC2086  # the unit's line is words, as systemd splits it
env NOTIFY_SOCKET="$work/notify" WATCHDOG_USEC=1000000 JOURNAL_STREAM="$device:$inode" \
    $command > "$work/out" 2>> "$work/err" &
serve=$!
for _ in $(seq 100); do grep -q 'READY=1' "$work/notified" 2> /dev/null && break; sleep 0.1; done
grep -q 'READY=1' "$work/notified" || fail "no READY=1: $(cat "$work/err")"
grep -q 'STATUS=no article table; ports 1 not open' "$work/notified" ||
    fail "no status line: $(cat "$work/notified")"
sleep 1.5
grep -q 'WATCHDOG=1' "$work/notified" || fail "the watchdog was not fed: $(cat "$work/notified")"
kill -TERM "$serve"
status=0
wait "$serve" || status=$?
serve=
[ "$status" -eq 0 ] || fail "vemo serve ended with $status on SIGTERM: $(cat "$work/err")"
grep -q 'STOPPING=1' "$work/notified" || fail "no STOPPING=1"
grep -qF '<5>vemo: no article table named' "$work/err" ||
    fail "no journal priority on standard error: $(cat "$work/err")"
echo "check_service: vemo-serve.service starts, tells it is ready, feeds its watchdog and stops"
