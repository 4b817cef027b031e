#!/usr/bin/env bash
# Each manual page renders with `man -l` without a troff warning, and its NAME
# line is one that whatis/apropos can read.
# Usage: check_man_pages.sh PAGE...
set -uo pipefail
command -v man > /dev/null && command -v lexgrog > /dev/null || { echo "man-db is not installed"; exit 77; }
failed=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 > /dev/null)
    if [ -n "$warnings" ]; then
        printf '%s:\n%s\n' "$page" "$warnings" >&2
        failed=1
    fi
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> /dev/null | grep -q '^NAME' || { echo "$page: renders no NAME section" >&2; failed=1; }
    lexgrog "$page" > /dev/null || { echo "$page: NAME line cannot be parsed" >&2; failed=1; }
done
exit $failed
