#!/usr/bin/env bash
# The libFuzzer programs of tests/fuzz: builds build/fuzz with clang when needed, runs targets
# and turns each finding into a minimised regression input (tests/fuzz/regressions/<target>/).
#   ./varnek fuzz list                          the targets
#   ./varnek fuzz [TARGET ...] [--seconds N]    run the targets (all by default) for N seconds each
#   tools/fuzz.sh --ci                          every target for 20 seconds on the checked-in corpus
#                                               (two at a time);
#                                               fails on any finding, writes nothing under tests/
# A run works on a corpus copy in build/fuzz/corpus/<target> (new inputs go there), reading the
# seeds of tests/fuzz/corpus/<target> and the regressions beside it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SOURCE="$ROOT/tests/fuzz"
BUILD="$ROOT/build/fuzz"
DEFAULT_SECONDS=30
CI_SECONDS=20
MINIMISE_SECONDS=60

usage() {
    sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}

targets() {
    for entry in "$SOURCE"/entry/*.cpp; do basename "$entry" .cpp; done
}

# Configures on first use; ninja then rebuilds whatever changed (the source lists are globbed
# with CONFIGURE_DEPENDS, so new files are seen too).
build() {
    if ! command -v clang++ >/dev/null; then
        echo "fuzz: clang++ is missing (Debian packages clang and libclang-rt-dev)" >&2
        exit 1
    fi
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    fi
    if ! cmake --build "$BUILD" -j 2 >"$BUILD/build.log" 2>&1; then
        tail -n 40 "$BUILD/build.log" >&2
        echo "fuzz: build failed (whole log: $BUILD/build.log)" >&2
        exit 1
    fi
}

# The value of a "stat::NAME: VALUE" line of libFuzzer's final statistics.
stat() {
    sed -n "s/^stat::$1: *//p" "$2" | tail -n 1
}

# Runs one target; answers 1 when it found something (the finding minimised into the
# regressions unless in CI mode).
run_target() {
    local name="$1" seconds="$2" ci="$3"
    local program="$BUILD/fuzz_$name" work="$BUILD/corpus/$name" artifacts="$BUILD/artifacts/$name"
    local log="$BUILD/logs/$name.log" seeds="$SOURCE/corpus/$name" regressions="$SOURCE/regressions/$name"
    [ -x "$program" ] || { echo "fuzz: no target $name (./varnek fuzz list)" >&2; exit 2; }
    if [ "$ci" = 1 ]; then
        rm -rf "$work"  # CI starts from the checked-in inputs only
    fi
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts" "$(dirname "$log")"
    local corpora=("$work" "$seeds")
    [ -d "$regressions" ] && corpora+=("$regressions")
    local options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1
                   -close_fd_mask=2 -artifact_prefix="$artifacts/")
    [ -f "$SOURCE/dict/$name.dict" ] && options+=(-dict="$SOURCE/dict/$name.dict")

    # The targets' scratch folders: libFuzzer ends the program without its static clean-up.
    local scratch="$BUILD/tmp/$name"
    rm -rf "$scratch" && mkdir -p "$scratch"
    local status=0
    TMPDIR="$scratch" "$program" "${options[@]}" "${corpora[@]}" >"$log" 2>&1 || status=$?
    local runs speed
    runs="$(stat number_of_executed_units "$log")"
    speed="$(stat average_exec_per_sec "$log")"
    local findings=("$artifacts"/*)
    if [ "$status" -eq 0 ] && [ ! -e "${findings[0]}" ]; then
        printf '%-16s %10s executions %8s exec/s  no findings\n' "$name" "${runs:-?}" "${speed:-?}"
        rm -rf "$scratch"
        return 0
    fi

    printf '%-16s %10s executions %8s exec/s  FINDING (exit %d, log %s)\n' "$name" "${runs:-?}" "${speed:-?}" \
        "$status" "$log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz target)' "$log" | head -n 5 | sed 's/^/    /'
    for finding in "${findings[@]}"; do
        [ -e "$finding" ] || continue
        if [ "$ci" = 1 ]; then
            echo "    input: $finding"
            continue
        fi
        mkdir -p "$regressions"
        local kept="$regressions/$(basename "$finding")"
        if TMPDIR="$scratch" "$program" -minimize_crash=1 -max_total_time="$MINIMISE_SECONDS" -close_fd_mask=2 \
            -exact_artifact_path="$kept" "$finding" >"$log.minimise" 2>&1 && [ -f "$kept" ]; then
            echo "    minimised into ${kept#"$ROOT"/}"
        else
            cp "$finding" "$kept"
            echo "    kept (not minimised) as ${kept#"$ROOT"/}"
        fi
    done
    rm -rf "$scratch"
    return 1
}

main() {
    local seconds="$DEFAULT_SECONDS" ci=0 chosen=()
    while [ $# -gt 0 ]; do
        case "$1" in
            list) targets; return 0 ;;
            --ci) ci=1; seconds="$CI_SECONDS" ;;
            --seconds)
                [ $# -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 2; }
                seconds="$2"; shift ;;
            -h|--help|help) usage; return 0 ;;
            all) ;;
            -*) usage >&2; exit 2 ;;
            *) chosen+=("$1") ;;
        esac
        shift
    done
    [ ${#chosen[@]} -eq 0 ] && mapfile -t chosen < <(targets)
    for name in "${chosen[@]}"; do
        [ -f "$SOURCE/entry/$name.cpp" ] || { echo "fuzz: no target $name (./varnek fuzz list)" >&2; exit 2; }
    done

    build
    # Two targets at a time (a core each); their reports are shown in the order of the list.
    local failed=0 i
    mkdir -p "$BUILD/logs"
    for ((i = 0; i < ${#chosen[@]}; i += 2)); do
        local pair=("${chosen[@]:i:2}") pids=() name
        for name in "${pair[@]}"; do
            run_target "$name" "$seconds" "$ci" >"$BUILD/logs/$name.report" 2>&1 &
            pids+=($!)
        done
        for ((k = 0; k < ${#pair[@]}; ++k)); do
            wait "${pids[k]}" || failed=1
            cat "$BUILD/logs/${pair[k]}.report"
        done
    done
    return "$failed"
}

main "$@"
