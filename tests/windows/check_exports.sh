#!/usr/bin/env bash
# Reads the export and import tables of the 32-bit Windows deliverables with objdump and fails
# on any difference from the lists below: the engine library exports its nineteen functions,
# the adapter its protocol entries, callbacks and probes, both under their plain names and
# nothing else; both import only Windows system libraries, the adapter also Func3 of Pellix32.dll.
#   tests/windows/check_exports.sh BUILD_DIR   (the i686 build folder holding engines/)
set -euo pipefail

dir="${1:?usage: check_exports.sh BUILD_DIR}"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
failed=0

ENGINE_EXPORTS="VarnekAnalyse VarnekClearHashtable VarnekEnterMove VarnekGetAuthor VarnekGetParamList
VarnekGetVersion VarnekInit VarnekNextBest VarnekPonderingOff VarnekQuit VarnekSetBlitz VarnekSetDepth
VarnekSetInfinite VarnekSetParam VarnekSetPosition VarnekSetStartPosition VarnekSetTime VarnekSetUsed
VarnekStopAnalyse"
ADAPTER_EXPORTS="Eng1 Eng2 Eng3 Eng4 Eng5 Eng6 Eng7 Eng8 Eng9 Eng10 Eng11 Eng12 Eng13 Eng14 Eng15 Eng19
ShowNodes ShowDepth ShowMove ShowMainline ShowText TBProbeBoard TBProbeList"
ENGINE_IMPORTS="kernel32.dll msvcrt.dll"
ADAPTER_IMPORTS="kernel32.dll msvcrt.dll pellix32.dll user32.dll"
PELLIX32_IMPORTS="Func3"

sorted() { tr -s ' \n' '\n\n' <<<"$1" | sed '/^$/d' | sort; }

# compare WHAT EXPECTED ACTUAL: prints both sides' extra names and marks the failure.
compare() {
    local what="$1" expected actual
    expected="$(sorted "$2")"
    actual="$(sorted "$3")"
    if [ "$expected" = "$actual" ]; then
        echo "ok   $what: $(wc -l <<<"$actual") names"
    else
        echo "FAIL $what"
        diff <(echo "$expected") <(echo "$actual") | sed -n 's/^< /  missing: /p; s/^> /  unexpected: /p'
        failed=1
    fi
}

exports() {  # the names of the export name table
    "$objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p'
}
imported_libraries() {
    "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'
}
imports_from() {  # the names imported from library $2 (any case)
    "$objdump" -p "$1" | awk -v lib="$(tr 'A-Z' 'a-z' <<<"$2")" '
        /DLL Name:/ { name = tolower($3); inside = (name == lib); next }
        inside && /^[[:space:]]*$/ { inside = 0 }
        inside && /^[[:space:]]*[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ { print $3 }'
}
check_format() {
    if [[ "$("$objdump" -f "$1")" == *"file format pei-i386"* ]]; then
        echo "ok   $(basename "$1"): 32-bit Windows (pei-i386)"
    else
        echo "FAIL $(basename "$1") is not a 32-bit Windows library"
        failed=1
    fi
}

for file in "$dir/engines/Varnek.dll" "$dir/engines/Varnek.eng"; do
    [ -f "$file" ] || { echo "FAIL $file is missing"; exit 1; }
    check_format "$file"
done
compare "Varnek.dll exports" "$ENGINE_EXPORTS" "$(exports "$dir/engines/Varnek.dll")"
compare "Varnek.dll imported libraries" "$ENGINE_IMPORTS" "$(imported_libraries "$dir/engines/Varnek.dll")"
compare "Varnek.eng exports" "$ADAPTER_EXPORTS" "$(exports "$dir/engines/Varnek.eng")"
compare "Varnek.eng imported libraries" "$ADAPTER_IMPORTS" "$(imported_libraries "$dir/engines/Varnek.eng")"
compare "Varnek.eng imports from Pellix32.dll" "$PELLIX32_IMPORTS" "$(imports_from "$dir/engines/Varnek.eng" Pellix32.dll)"
exit $failed
