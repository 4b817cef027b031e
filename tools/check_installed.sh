#!/usr/bin/env bash
# Checks an installed station: the files are where a Linux system looks for
# them, and the programs run from there and find their shipped files.
# Used on a `cmake --install` tree (the install_tree test) and on the Debian
# package unpacked with `dpkg -x` (./run package).
# Usage: tools/check_installed.sh PREFIX VERSION [C_COMPILER]
set -euo pipefail
prefix=$1
version=$2
cc=${3:-}

fail() { printf 'check_installed: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vemo-installed-XXXXXX")
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT

# The layout.
for f in bin/VemoMngr bin/vemo bin/ecrsim include/VemoInterf.h share/vemo/ecrprog.chr \
         share/applications/vemo.desktop share/icons/hicolor/scalable/apps/vemo.svg \
         share/man/man1/vemo.1.gz share/man/man1/VemoMngr.1.gz share/man/man1/ecrsim.1.gz; do
    [ -e "$prefix/$f" ] || fail "$prefix/$f is missing"
done
lib=$(find "$prefix" -name 'libVemoInterf.so.1' -path "$prefix/lib*" | head -n 1)
[ -n "$lib" ] || fail "no libVemoInterf.so.1 under $prefix/lib*"
libdir=$(dirname "$lib")
[ -L "$libdir/libVemoInterf.so" ] || fail "$libdir/libVemoInterf.so (the link for linking) is missing"
[ -e "$libdir/pkgconfig/vemointerf.pc" ] || fail "$libdir/pkgconfig/vemointerf.pc is missing"

# The programs load the link library from the installed tree without help.
vemo=$prefix/bin/vemo
loaded=$(env -u LD_LIBRARY_PATH ldd "$vemo" | awk '$1 == "libVemoInterf.so.1" { print $3 }')
[ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "$(readlink -f "$lib")" ] ||
    fail "vemo does not load the installed link library (it loads \"$loaded\")"
[ "$(env -u LD_LIBRARY_PATH "$vemo" --version)" = "vemo $version" ] || fail "vemo --version"
env -u LD_LIBRARY_PATH "$vemo" --help | grep -q '^usage: vemo' || fail "vemo --help"
[ "$("$prefix/bin/ecrsim" --version)" = "ecrsim $version" ] || fail "ecrsim --version"
[ "$(QT_QPA_PLATFORM=offscreen env -u LD_LIBRARY_PATH "$prefix/bin/VemoMngr" --version)" = "VemoMngr $version" ] ||
    fail "VemoMngr --version"

# The shipped character table is found in share/vemo: with it the station
# starts and only the port fails (1); without it it stops before (2).
mkdir -p "$work/data"
printf '9600 /dev/vemo-no-such-port\r\n' > "$work/data/Ports.txt"
status=0
"$vemo" --data "$work/data" status --wait 0 > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q 'NOT CONNECTED' "$work/err" ||
    fail "vemo status did not start with the shipped files (exit $status): $(cat "$work/err")"
grep -q '/dev/vemo-no-such-port: no such port' "$work/err" || fail "no reason given for the port: $(cat "$work/err")"

# An installed program keeps its files in $XDG_DATA_HOME/vemo, never in bin/,
# even where bin/ is writable.
status=0
env -u XDG_DATA_HOME HOME="$work/home" "$vemo" status > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q "$work/home/.local/share/vemo/Ports.txt" "$work/err" ||
    fail "vemo did not take ~/.local/share/vemo as its data folder: $(cat "$work/err")"
[ ! -e "$prefix/bin/Ports.txt" ] || fail "vemo used bin/ as its data folder"

# Another program builds against the link library with pkg-config.
if [ -n "$cc" ] && command -v pkg-config > /dev/null; then
    cat > "$work/client.c" <<'C'
#include <VemoInterf.h>
int main(void) {
    int32_t channel = 1;
    return EcrOpen("/dev/vemo-no-such-port", &channel, 9600) == -1 && channel == -1 ? 0 : 1;
}
C
    flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs vemointerf)
    # shellcheck disable=SC2086
    "$cc" "$work/client.c" -o "$work/client" $flags || fail "a C program does not build with pkg-config: $flags"
    LD_LIBRARY_PATH="$libdir" "$work/client" || fail "a C program built with pkg-config does not run"
fi
echo "check_installed: $prefix is a working station $version"
