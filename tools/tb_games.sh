#!/usr/bin/env bash
# Endgames from the tables: Zarn with its Syzygy tables against Debian's stockfish without any.
#
#   tools/tb_games.sh [ENGINE]        # default: build/zarn of this working tree
#
# From every won position of tools/tb_games/positions.epd (White to move and winning) Zarn
# plays the winner twice, once as White and once as Black in the colour-swapped position, and
# must win within the fifty-move rule; from every drawn position it plays both sides (the
# position twice, colours swapped) and must never lose. The positions come from
# tools/tb_positions.py (its header says how they were chosen).
#
# Variables: TABLES (Zarn's SyzygyPath) [../shared/syzygy beside the project], TC [10+0.1],
# CONCURRENCY [4], HASH [16], OPPONENT [/usr/games/stockfish], POSITIONS, SCRATCH, FASTCHESS.
# Results go to $SCRATCH/results/<date>-tbgames-<random>/: each part's games.pgn, output and
# command, and summary.txt. Exit status 1 when a won game was not won or a drawn one lost, 2
# on a time loss, illegal move or crash.
set -euo pipefail
# Before the shared defaults, which would take a game per core.
CONCURRENCY=${CONCURRENCY:-4}
source "$(dirname "$0")/strength-common.sh"

ENGINE=${1:-$ROOT/build/zarn}
TABLES=${TABLES:-$(cd "$ROOT/.." && pwd)/shared/syzygy}
TC=${TC:-10+0.1}
OPPONENT=${OPPONENT:-/usr/games/stockfish}
POSITIONS=${POSITIONS:-$ROOT/tools/tb_games/positions.epd}

[ -x "$ENGINE" ] || die "no engine at $ENGINE (run make first)"
[ -x "$OPPONENT" ] || die "no opponent at $OPPONENT"
[ -d "$TABLES" ] || die "no tables at $TABLES"
find_fastchess

RESULTS=$SCRATCH/results/$(date +%Y%m%d-%H%M%S)-tbgames-$RANDOM
mkdir -p "$RESULTS"
cp "$ENGINE" "$RESULTS/zarn"

# The position files of the three parts: plain FENs (fastchess reads no comments).
python3 - "$POSITIONS" "$RESULTS" <<'EOF'
import sys
positions, out = sys.argv[1], sys.argv[2]
def swapped(fen):
    # Colours swapped: ranks in reverse order, case swapped, the other side to move.
    board, side, castling, ep, *clocks = fen.split()
    board = "/".join(reversed(board.split("/"))).swapcase()
    ep = "-" if ep == "-" else ep[0] + str(9 - int(ep[1]))
    return " ".join([board, "b" if side == "w" else "w", castling, ep] + clocks)
parts = {"won-white": [], "won-black": [], "drawn": []}
for line in open(positions):
    fen, _, note = line.partition(";")
    fen, kind = fen.strip(), note.split()[0]
    if kind == "won":
        parts["won-white"].append(fen)
        parts["won-black"].append(swapped(fen))
    else:
        parts["drawn"].append(fen)
for name, fens in parts.items():
    with open(f"{out}/{name}.epd", "w") as f:
        f.write("".join(fen + "\n" for fen in fens))
EOF

zarn=(-engine cmd="$RESULTS/zarn" name=zarn option.SyzygyPath="$TABLES" option.Hash="$HASH" option.Threads=1)
opponent=(-engine cmd="$OPPONENT" name=stockfish option.Hash="$HASH" option.Threads=1)

# part name, fastchess words: the engines in colour order and how the games are paired.
play() {
  local part=$1 dir=$RESULTS/$1
  shift
  mkdir -p "$dir"
  local n
  n=$(wc -l <"$RESULTS/$part.epd")
  local cmd=("$FASTCHESS" "$@"
    -each tc="$TC"
    -openings file="$RESULTS/$part.epd" format=epd order=sequential
    -concurrency "$CONCURRENCY"
    -pgnout file="$dir/games.pgn"
    -log file="$dir/fastchess.log" level=warn engine=false)
  if [ "$part" = drawn ]; then cmd+=(-rounds "$n" -repeat); else cmd+=(-rounds "$n" -games 1 -noswap); fi
  printf '%q ' "${cmd[@]}" >"$dir/command.txt"; echo >>"$dir/command.txt"
  echo "== $part: $n positions"
  (cd "$dir" && "${cmd[@]}") >"$dir/output.txt" 2>&1 || true
}

play won-white "${zarn[@]}" "${opponent[@]}"
play won-black "${opponent[@]}" "${zarn[@]}"
play drawn "${zarn[@]}" "${opponent[@]}"

# Zarn's result in every game, from the PGNs: what counts is a won game won and a drawn one
# not lost.
python3 - "$RESULTS" <<'EOF' | tee "$RESULTS/summary.txt"
import re, sys
out = sys.argv[1]
status = 0
for part in ("won-white", "won-black", "drawn"):
    games = re.split(r"\n\n(?=\[Event )", open(f"{out}/{part}/games.pgn").read().strip())
    counts = {"win": 0, "draw": 0, "loss": 0}
    bad = []
    plies = []
    for g in games:
        tag = dict(re.findall(r'^\[(\w+) "(.*)"\]', g, re.M))
        zarn_white = tag.get("White") == "zarn"
        result = tag.get("Result", "*")
        outcome = {"1-0": "win", "0-1": "loss", "1/2-1/2": "draw"}.get(result, "none")
        if outcome in ("win", "loss") and not zarn_white:
            outcome = "loss" if outcome == "win" else "win"
        counts[outcome] = counts.get(outcome, 0) + 1
        plies.append(int(tag.get("PlyCount", "0") or 0))
        term = tag.get("Termination", "")
        if term in ("time forfeit", "illegal move", "abandoned"):
            status = max(status, 2)
        failed = outcome != "win" if part.startswith("won") else outcome == "loss"
        if failed:
            bad.append(f"  {tag.get('FEN', '?')}: zarn {outcome} ({tag.get('Termination', '')})")
            status = max(status, 1)
    print(f"{part}: {len(games)} games, zarn +{counts['win']} ={counts['draw']} -{counts['loss']}, "
          f"longest {max(plies) if plies else 0} plies")
    print("\n".join(bad) if bad else "  every game as it must be")
sys.exit(status)
EOF
