#!/usr/bin/env bash
# speed_ab.sh UCI_A UCI_B [NODES] [ROUNDS]: the search speed of two builds of varnek-uci, compared
# on a shared machine whose speed drifts from minute to minute. Both builds search the same
# position at the same time, one on each core (which core takes which build alternates by round),
# so a slow spell of the machine slows both. Positions: the side-by-side script's four, NODES
# nodes each (default 3000000), 16 MB of hash, one thread. Prints the processor-time nodes per
# second of every pair and the ratio B/A per position and overall (geometric means over rounds,
# default 6). Needs two cores and taskset (util-linux). SPEED_AB_CORES="X Y" picks the two cores
# (default "0 1"), so that comparisons on a larger machine can run side by side on cores of their own.
set -euo pipefail
a="$1"
b="$2"
nodes="${3:-3000000}"
rounds="${4:-6}"
read -r core0 core1 <<<"${SPEED_AB_CORES:-0 1}"
[[ "$core0" =~ ^[0-9]+$ && "$core1" =~ ^[0-9]+$ && "$core0" != "$core1" ]] ||
    { echo "speed_ab.sh: SPEED_AB_CORES names two different cores by number, such as \"0 1\"" >&2; exit 2; }
[[ "$nodes" =~ ^[1-9][0-9]*$ && "$rounds" =~ ^[1-9][0-9]*$ ]] ||
    { echo "speed_ab.sh: NODES and ROUNDS are positive whole numbers" >&2; exit 2; }
for program in "$a" "$b"; do
    [ -x "$program" ] || { echo "speed_ab.sh: $program is not an executable program" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fens=("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")

# search CORE PROGRAM FEN: one node-limited search on one core; its user time goes to $work/time.CORE.
search() {
    printf 'uci\nsetoption name Hash value 16\nisready\nposition fen %s\ngo nodes %s\nucinewgame\nquit\n' "$3" "$nodes" \
        >"$work/in.$1"
    local TIMEFORMAT=%U
    { time taskset -c "$1" "$2" <"$work/in.$1" >/dev/null 2>&1; } 2>"$work/time.$1"
}

for round in $(seq 1 "$rounds"); do
    for i in "${!fens[@]}"; do
        if (( round % 2 )); then coreA=$core0 coreB=$core1; else coreA=$core1 coreB=$core0; fi
        # Each in a subshell of its own, whose time counts its own search only.
        (search "$coreA" "$a" "${fens[$i]}") &
        (search "$coreB" "$b" "${fens[$i]}") &
        wait
        echo "$round $((i + 1)) $(tail -1 "$work/time.$coreA") $(tail -1 "$work/time.$coreB")"
    done
done | awk -v nodes="$nodes" '
    { ta = $3; tb = $4; pos = $2
      printf "round %d position %d: A %.2f M, B %.2f M nodes/s, B/A %.3f\n", $1, pos, nodes / ta / 1e6, nodes / tb / 1e6, ta / tb
      logs[pos] += log(ta / tb); runs[pos]++; all += log(ta / tb); n++ }
    END {
      for (p = 1; p <= 4; p++) printf "position %d: B/A %.3f\n", p, exp(logs[p] / runs[p])
      printf "all: B/A %.3f\n", exp(all / n) }'
