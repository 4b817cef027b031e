#!/usr/bin/env bash
# `cmake --install` of the build into a folder of its own, then the checks of
# an installed station on it.
# Usage: install_tree.sh BUILD_DIR VERSION [C_COMPILER]
set -euo pipefail
build=$1
version=$2
cc=${3:-}
top=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vemo-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
"$top/tools/check_installed.sh" "$prefix" "$version" "$cc"
"$top/tests/install/check_service.sh" "$prefix"
