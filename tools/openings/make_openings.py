#!/usr/bin/env python3
"""Balanced short openings for engine matches.

Plays random legal lines of PLIES plies from the start position (every legal move equally
likely at each ply), asks a UCI reference engine (by default Debian's /usr/games/stockfish,
one thread, 16 MB hash, hash cleared before every position) for its score at a fixed depth,
and keeps the final positions it scores within +-MARGIN centipawns. Output: one FEN per line
(fastchess reads it with `-openings file=... format=epd`), no duplicates.

The result does not depend on the number of worker processes: candidate line i is drawn from
its own generator seeded with (seed, i), and the accepted lines are taken in order of i.

Standard library only. Example:
    python3 tools/openings/make_openings.py --count 4000 --out tools/openings/openings-8ply.epd
"""

import argparse
import multiprocessing
import os
import random
import re
import subprocess
import sys


MOVE_LINE = re.compile(r"[a-h][1-8][a-h][1-8][qrbn]?: \d+")


class UciEngine:
    def __init__(self, command, hash_mb):
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.read_until(lambda line: line == "uciok")
        self.send("setoption name Threads value 1")
        self.send(f"setoption name Hash value {hash_mb}")
        self.sync()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, done):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("reference engine exited")
            line = line.strip()
            lines.append(line)
            if done(line):
                return lines

    def sync(self):
        self.send("isready")
        self.read_until(lambda line: line == "readyok")

    def position(self, moves):
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))

    def legal_moves(self, moves):
        self.position(moves)
        self.send("go perft 1")
        lines = self.read_until(lambda line: line.startswith("Nodes searched"))
        return sorted(line.split(":")[0] for line in lines if MOVE_LINE.fullmatch(line))

    def fen(self, moves):
        self.position(moves)
        self.send("d")
        lines = self.read_until(lambda line: line.startswith("Checkers:"))  # the last line of `d`
        return next(line for line in lines if line.startswith("Fen:"))[len("Fen:"):].strip()

    def score(self, moves, depth):
        """Centipawns for the side to move, or None for a mate score."""
        self.send("ucinewgame")
        self.sync()
        self.position(moves)
        self.send(f"go depth {depth}")
        lines = self.read_until(lambda line: line.startswith("bestmove"))
        score = None
        for line in lines:
            words = line.split()
            if words[:1] == ["info"] and "score" in words:
                kind, value = words[words.index("score") + 1:words.index("score") + 3]
                score = int(value) if kind == "cp" else None
        return score

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


ENGINE = None
ARGS = None


def init_worker(args):
    global ENGINE, ARGS
    ARGS = args
    ENGINE = UciEngine(args.engine, args.hash)


def candidate(index):
    """Line number `index`: (index, fen, score) or (index, None, None) when rejected."""
    rng = random.Random(f"{ARGS.seed}:{index}")
    moves = []
    for _ in range(ARGS.plies):
        legal = ENGINE.legal_moves(moves)
        if not legal:
            return index, None, None
        moves.append(rng.choice(legal))
    if not ENGINE.legal_moves(moves):  # mate or stalemate on the last ply
        return index, None, None
    score = ENGINE.score(moves, ARGS.depth)
    if score is None or abs(score) > ARGS.margin:
        return index, None, None
    fen = ENGINE.fen(moves)
    fields = fen.split()
    # Guard against a line the engine did not play out in full.
    if fields[1] != "wb"[ARGS.plies % 2] or fields[5] != str(1 + ARGS.plies // 2):
        raise RuntimeError(f"line {index} ({' '.join(moves)}) did not reach ply {ARGS.plies}: {fen}")
    return index, fen, score


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=4000, help="lines to keep (default 4000)")
    parser.add_argument("--plies", type=int, default=8, help="plies per line (default 8)")
    parser.add_argument("--margin", type=int, default=50, help="largest |score| kept, cp (default 50)")
    parser.add_argument("--depth", type=int, default=12, help="reference search depth (default 12)")
    parser.add_argument("--hash", type=int, default=16, help="reference hash, MB (default 16)")
    parser.add_argument("--seed", default="zarn-openings-1", help="random seed (default zarn-openings-1)")
    parser.add_argument("--engine", default="/usr/games/stockfish", help="reference UCI engine")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1),
                        help="worker processes (default: cores - 1)")
    parser.add_argument("--out", default="-", help="output file (default: standard output)")
    args = parser.parse_args()

    if not os.access(args.engine, os.X_OK):
        sys.exit(f"reference engine {args.engine} not found (Debian: apt-get install stockfish)")

    kept, seen, tried, index = {}, set(), 0, 0
    batch = max(64, args.count // 4)
    with multiprocessing.Pool(args.jobs, initializer=init_worker, initargs=(args,)) as pool:
        while len(seen) < args.count:
            # Draw batches until enough distinct positions are accepted; then keep the first
            # `count` of them in line order, whatever order the workers finished in.
            for i, fen, score in pool.imap_unordered(candidate, range(index, index + batch), 8):
                tried += 1
                if fen is not None:
                    kept[i] = fen
            index += batch
            seen, ordered = set(), []
            for i in sorted(kept):
                key = " ".join(kept[i].split()[:4])
                if key not in seen:
                    seen.add(key)
                    ordered.append(kept[i])
            print(f"{tried} lines tried, {len(seen)} distinct kept", file=sys.stderr)

    lines = ordered[:args.count]
    text = "".join(fen + "\n" for fen in lines)
    if args.out == "-":
        sys.stdout.write(text)
    else:
        with open(args.out, "w") as out:
            out.write(text)
    print(f"{len(lines)} openings written (from {tried} random lines)", file=sys.stderr)


if __name__ == "__main__":
    main()
