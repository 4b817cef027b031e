#!/bin/sh
# Fails unless the shared library exports exactly the five link functions and
# depends only on the C and C++ runtimes.
set -eu
lib=$1
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort | tr '\n' ' ')
expected="EcrClose EcrOpen EcrQueue EcrRead EcrWrite "
if [ "$exports" != "$expected" ]; then
    echo "exports: $exports"
    echo "expected: $expected"
    exit 1
fi
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
for n in $needed; do
    case "$n" in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*) ;;
    *) echo "unexpected dependency: $n"; exit 1 ;;
    esac
done
echo "exports: $exports; needs: $needed"
