#!/usr/bin/env bash
# time_to_depth.sh BENCH [DEPTH] [THREADS] [RUNS]: the bench positions searched to DEPTH with one
# thread and with THREADS, RUNS times each (the threaded search varies from run to run); prints
# each position's time to depth with both, the geometric mean of the speed-ups over every
# position and run, and the nodes per second of both.
set -euo pipefail
bench="$1"
depth="${2:-10}"
threads="${3:-2}"
runs="${4:-2}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for run in $(seq 1 "$runs"); do
    "$bench" "$depth" --threads 1 >"$work/one.$run"
    "$bench" "$depth" --threads "$threads" >"$work/many.$run"
done

# Position lines: "Position  N:   NODES nodes  SECONDS s  bestmove ...".
awk -v threads="$threads" -v runs="$runs" '
    FNR == 1 { many = FILENAME ~ /many/ }
    /^Position/ {
        n = $2 + 0
        if (many) { t2[n] += $5; } else { t1[n] += $5; }
        if (n > count) count = n
    }
    /^Nodes searched:/ { if (many) nodes2 += $3; else nodes1 += $3 }
    /^Time \(s\):/ { if (many) secs2 += $3; else secs1 += $3 }
    END {
        printf "%-9s %12s %12s %8s\n", "position", "1 thread s", threads " threads s", "speed-up"
        logs = 0; used = 0
        for (n = 1; n <= count; ++n) {
            a = t1[n] / runs; b = t2[n] / runs
            if (a <= 0 || b <= 0) continue
            printf "%-9d %12.3f %12.3f %8.2f\n", n, a, b, a / b
            logs += log(a / b); ++used
            # Searches of a few milliseconds measure the start of the threads more than the search.
            if (a >= 0.1) { longLogs += log(a / b); ++longUsed }
        }
        printf "\ngeometric mean of the speed-ups over %d positions: %.2f\n", used, exp(logs / used)
        if (longUsed) printf "over the %d positions of 0.1 s or more with one thread: %.2f\n", longUsed, exp(longLogs / longUsed)
        printf "time for all positions: %.2f s with 1 thread, %.2f s with %d (%.2f times as fast)\n", \
               secs1 / runs, secs2 / runs, threads, secs1 / secs2
        printf "nodes per second: %.0f with 1 thread, %.0f with %d\n", nodes1 / secs1, nodes2 / secs2, threads
    }' "$work"/one.* "$work"/many.*
