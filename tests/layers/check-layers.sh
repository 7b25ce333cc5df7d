#!/usr/bin/env bash
# Every folder may include only the folders below it: base/ includes nothing of the program,
# platform/ only base/, shared/ neither the windows nor the updater. Prints each include that
# reaches upwards and fails when there is one.
set -uo pipefail
top=${1:?source folder}
status=0
check() {   # folder, then the folders it must not include
    local folder=$1; shift
    for above in "$@"; do
        if grep -rn --include='*.h' --include='*.cpp' "#include \"$above/" "$top/$folder"; then
            status=1
        fi
    done
}
check base platform shared orvane updater tests
check platform shared orvane updater tests
check shared orvane updater tests
exit $status
