#!/usr/bin/env python3
"""Positions of the 3- and 4-piece tables for tools/tb_games.sh, drawn at random by tbprobe.

  tools/tb_positions.py TBPROBE TABLES > positions.epd

Every line is a FEN, then a comment: "won" or "drawn" and the table. A won position has White
to move and winning; of 600 random positions of its table (either colour order) those with
the most plies to the zeroing move (mate, or the capture or pawn move into the next table),
at most 90, are taken: the win takes work and still fits in the fifty-move rule. A drawn
position has White to move and is a draw; of the first 40 such, those where most of White's
moves lose are taken: the defence must be found. The random positions are tbprobe's fixed
sequence, so the file depends only on the counts below.
"""
import subprocess
import sys

WON = [("KQvK", 1), ("KRvK", 2), ("KBBvK", 2), ("KBNvK", 3), ("KPvK", 2), ("KQvKR", 3), ("KQvKN", 1),
       ("KQvKB", 1), ("KQvKP", 2), ("KRvKP", 1), ("KRvKN", 1), ("KPPvK", 1)]
DRAWN = [("KRvKR", 3), ("KNNvK", 1), ("KBvKP", 2), ("KNvKP", 2), ("KPvK", 2), ("KRvKB", 3), ("KRvKN", 2),
         ("KQvKQ", 2), ("KPvKP", 2), ("KQvKR", 1)]


def probe(tbprobe, tables, args):
    out = subprocess.run([tbprobe, "--path", tables] + args, capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def candidates(tbprobe, tables, name):
    for line in probe(tbprobe, tables, ["--random", "600", name]):
        if line.startswith("#") or " w " not in line:
            continue
        fen, _, rest = line.partition(": ")
        words = rest.split()
        yield fen, words[1], int(words[3]) if words[3] != "none" else None


def ranks(tbprobe, tables, fen):
    lines = probe(tbprobe, tables, ["--moves", fen])
    return [int(w[2]) for w in (l.split() for l in lines if l.startswith("  ")) if len(w) > 2 and w[1] == "rank" and w[0] != "best"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tbprobe, tables = sys.argv[1], sys.argv[2]
    for kind, wanted in (("won", WON), ("drawn", DRAWN)):
        for name, count in wanted:
            chosen = []  # (difficulty, fen)
            for fen, wdl, dtz in candidates(tbprobe, tables, name):
                if kind == "won" and wdl == "win" and dtz is not None and dtz <= 90:
                    chosen.append((dtz, fen))
                elif kind == "drawn" and wdl == "draw" and len(chosen) < 40:
                    r = ranks(tbprobe, tables, fen)
                    if r:
                        chosen.append((sum(1 for x in r if x < 0) / len(r), fen))
            chosen.sort(key=lambda c: -c[0])
            if len(chosen) < count:
                sys.exit(f"{name}: only {len(chosen)} {kind} positions found")
            for _, fen in chosen[:count]:
                print(f"{fen} ; {kind} {name}")


if __name__ == "__main__":
    main()
