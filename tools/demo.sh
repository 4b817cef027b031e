#!/usr/bin/env bash
# The demo: two emulated registers on pseudo-terminals and the station wired
# to them, in a data folder of its own (demo/ at the top of the repository).
# Usage: tools/demo.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
bin=$build/bin
demo=$top/demo
mkdir -p "$demo"

# The shipped character table, unless the demo folder has one of its own.
[ -f "$demo/ecrprog.chr" ] || cp "$bin/ecrprog.chr" "$demo/ecrprog.chr"
# A small article table to sell from and browse (made with Debian's
# python3-dbf, which ./run installs).
if [ ! -f "$demo/ArticlesIta.DBF" ]; then
    /usr/bin/python3 -W ignore "$top/tools/demo_articles.py" "$demo/ArticlesIta.DBF" ||
        echo "demo: no article table made (python3-dbf missing?)" >&2
fi

# The emulator reads its commands from a pipe, so that they can be typed in
# another terminal: echo 'receipt 1 MILK 1L 1.50' > demo/ecrsim.in
rm -f "$demo/ecrsim.in" "$demo/Ports.txt"
mkfifo "$demo/ecrsim.in"
exec 3<>"$demo/ecrsim.in"
"$bin/ecrsim" --registers 2 --folder "$demo" <&3 >"$demo/ecrsim.log" 2>&1 &
sim=$!
cleanup() {
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    exec 3>&-
    rm -f "$demo/ecrsim.in"
}
trap cleanup EXIT

for _ in $(seq 50); do
    [ -s "$demo/Ports.txt" ] && break
    sleep 0.1
done
if [ ! -s "$demo/Ports.txt" ]; then
    echo "demo: the register emulator did not start; see $demo/ecrsim.log" >&2
    exit 1
fi

cat <<TEXT
Two emulated registers are wired to the station at:
$(sed 's/^/  /' "$demo/Ports.txt")
The station keeps its files in $demo.
Try: ECR Transfer > Get Data > All Data, then File > Save Conf File.
Configure and Reports ask for a password: these registers have none, type 0
(their service code, for Header and All Data, is 73184).
File > Load Database, $demo/ArticlesIta.DBF: the Articles tab, and the
registers sell its articles (the choice holds at the next start).
Drive the registers from another terminal, for example:
  echo 'receipt 1 MILK 1L            1.50' > $demo/ecrsim.in
  echo 'keys 1 8001234567890I' > $demo/ecrsim.in   (sells "Milk 1L" on line)
  echo 'help' > $demo/ecrsim.in      (answers go to $demo/ecrsim.log)
TEXT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "demo: no display to show the station on (DISPLAY is not set)." >&2
    echo "      Run ./run demo in a desktop session, or set QT_QPA_PLATFORM=offscreen to run it headless." >&2
    exit 1
fi
"$bin/VemoMngr" --data "$demo"
