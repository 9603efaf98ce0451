#!/usr/bin/env python3
"""Compares the prober with another engine that reads Syzygy tables (Debian's stockfish by
default), outside the tests: random positions of every table in a folder, the WDL value (from
the sign and size of the engine's depth-1 score, cursed wins and blessed losses counted as
draws) and whether the engine's move is one our root ranking keeps.

  tools/tb_second_opinion.py [--tables DIR] [--per-table N] [--engine PATH] [--tbprobe PATH]
"""
import argparse
import os
import subprocess
import sys


def our_values(tbprobe, tables, names, per_table):
    out = subprocess.run([tbprobe, "--path", tables, "--moves", "--random", str(per_table)] + names,
                         capture_output=True, text=True, check=True).stdout
    positions = []
    for line in out.splitlines():
        if line.startswith("#"):
            continue
        if not line.startswith("  "):
            fen, rest = line.split(": wdl ")
            positions.append({"fen": fen, "wdl": rest.split()[0], "best": set()})
        elif line.rstrip().endswith("*"):
            positions[-1]["best"].add(line.split()[0])
    return positions


def engine_verdicts(engine, tables, fens):
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    proc.stdin.write("uci\nsetoption name SyzygyPath value %s\nisready\n" % tables)
    while proc.stdout.readline().strip() != "readyok":
        pass
    verdicts = []
    for fen in fens:
        proc.stdin.write("ucinewgame\nposition fen %s\ngo depth 1\n" % fen)
        score, tbhits = None, 0
        while True:
            line = proc.stdout.readline().split()
            if not line:
                raise RuntimeError("engine ended")
            if line[0] == "info" and "score" in line:
                i = line.index("score")
                score = (line[i + 1], int(line[i + 2]))
                if "tbhits" in line:
                    tbhits = int(line[line.index("tbhits") + 1])
            if line[0] == "bestmove":
                verdicts.append((score, line[1], tbhits))
                break
    proc.stdin.write("quit\n")
    proc.wait()
    return verdicts


def wdl_class(score):
    kind, value = score
    if kind == "mate":
        return "win" if value > 0 else "loss"
    return "win" if value > 5000 else "loss" if value < -5000 else "draw"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tables", default=os.path.join(root, "..", "shared", "syzygy"))
    parser.add_argument("--per-table", type=int, default=10)
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--tbprobe", default=os.path.join(root, "build", "tools", "tbprobe"))
    args = parser.parse_args()
    tables = os.path.abspath(args.tables)
    names = sorted(f[:-5] for f in os.listdir(tables) if f.endswith(".rtbw"))
    ours = our_values(args.tbprobe, tables, names, args.per_table)
    theirs = engine_verdicts(args.engine, tables, [p["fen"] for p in ours])
    ours_class = {"win": "win", "loss": "loss", "draw": "draw", "cursed-win": "draw", "blessed-loss": "draw"}
    wdl_agree = move_agree = probed = 0
    for p, (score, move, tbhits) in zip(ours, theirs):
        probed += tbhits > 0
        same = ours_class[p["wdl"]] == wdl_class(score)
        wdl_agree += same
        kept = move in p["best"] or (move == "(none)" and not p["best"])
        move_agree += kept
        if not same or not kept:
            print("differ: %s ours %s %s, engine %s %s %s" % (p["fen"], p["wdl"], sorted(p["best"]), score, move,
                                                           "" if kept else "(a move we do not keep)"))
    n = len(ours)
    print("%d positions of %d tables; engine probed the tables in %d" % (n, len(names), probed))
    print("WDL agrees in %d (%.1f%%); engine's move among ours in %d (%.1f%%)" %
          (wdl_agree, 100.0 * wdl_agree / n, move_agree, 100.0 * move_agree / n))
    return 0 if wdl_agree == n and move_agree == n else 1


if __name__ == "__main__":
    sys.exit(main())
