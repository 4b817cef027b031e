#!/bin/sh
# Fails when a folder of the station's core includes a folder above it. The
# order, bottom up: common (caption table, text-file helpers, file errors,
# the operator interface, the clock), image, files, engine; beside them
# articles, sale, reports, edit and browse, each on the folders it names
# below. The engine may use any part of the core; no part of the core uses
# the shells (forms, cli).
set -eu
manager=$1
status=0
check() {
    folder=$1
    allowed=$2
    for file in $(find "$manager/$folder" -name '*.h' -o -name '*.cpp'); do
        grep -o '^#include "[A-Za-z_]*/' "$file" | sed 's/^#include "//; s/\/$//' | sort -u |
        while read -r used; do
            case " $allowed " in
            *" $used "*) ;;
            *) echo "${file#$manager/} includes $used/"; exit 1 ;;
            esac
        done || status=1
    done
}
check common "common"
check image "common image"
check files "common image audit files"
check startup "startup"
check edit "common image audit edit"
check reports "common image files reports"
check audit "common audit"
check service "service"
check articles "common audit articles"
check backup "common image files audit articles backup"
check sale "common image articles sale"
check browse "common articles browse"
check transfer "common articles browse transfer"
check history "common image files audit reports articles history"
check web "common image files audit articles backup history web"
for file in $(find "$manager/engine" -name '*.h' -o -name '*.cpp'); do
    if grep -qE '^#include "(forms|cli)/' "$file"; then
        echo "${file#$manager/} includes a shell"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "core layers: common <- image <- files <- engine"
exit "$status"
