#!/usr/bin/env bash
# instruction_counts.sh UCI_PROGRAM [NODES]: the instructions a build of varnek-uci executes on the
# side-by-side script's four positions, NODES nodes each (default 1000000), 16 MB of hash, one
# thread, counted by valgrind's callgrind. Unlike a timing, the count is the same on every run of
# the same binary, whatever else the machine is doing, so a change's effect shows even when it is
# smaller than the machine's drift. Prints the count per position (with the engine's start-up,
# the same for every position) and the total; the callgrind files stay in the folder named last.
set -euo pipefail
program="$1"
nodes="${2:-1000000}"
[[ "$nodes" =~ ^[1-9][0-9]*$ ]] || { echo "instruction_counts.sh: NODES is a positive whole number" >&2; exit 2; }
[ -x "$program" ] || { echo "instruction_counts.sh: $program is not an executable program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "instruction_counts.sh: valgrind is missing" >&2; exit 2; }
work="$(mktemp -d)"

fens=("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")

for i in "${!fens[@]}"; do
    printf 'uci\nsetoption name Hash value 16\nisready\nposition fen %s\ngo nodes %s\nucinewgame\nquit\n' \
        "${fens[$i]}" "$nodes" >"$work/in.$i"
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$((i + 1)).out" "$program" \
        <"$work/in.$i" >/dev/null 2>"$work/log.$i" &
done
wait
total=0
for i in "${!fens[@]}"; do
    count=$(grep -E "^summary:|^totals:" "$work/callgrind.$((i + 1)).out" | head -1 | awk '{ print $2 }')
    printf 'position %d: %s instructions\n' "$((i + 1))" "$count"
    total=$((total + count))
done
echo "total: $total instructions"
echo "callgrind files: $work"
