#!/usr/bin/env python3
"""Self-play checker: complete games between two instances of the engine binary.

Every bestmove must be legal (asked of a third, idle instance with `legalmoves`), every
principal variation of the last score line before it must be legal move by move, no
instance may die (a failed consistency check ends the process), and no side may use more
time than its clock holds. Games end by mate, stalemate, the fifty-move rule, threefold
repetition, bare kings or minor pieces only, or at a ply cap (reported as unfinished).

Usage: tests/tools/selfplay.py [--binary build/zarn] [--games 20] [--base 5000] [--inc 100] [--threads 1]
Exit status 0 when every check passed.
"""

import argparse
import os
import select
import subprocess
import sys
import time

OPENINGS = [
    [],
    ["e2e4", "e7e5", "g1f3", "b8c6", "f1b5"],
    ["e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3"],
    ["d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6"],
    ["d2d4", "g8f6", "c2c4", "g7g6", "b1c3", "f8g7", "e2e4", "d7d6"],
    ["c2c4", "e7e5", "b1c3", "g8f6", "g2g3"],
    ["e2e4", "e7e6", "d2d4", "d7d5", "b1c3", "f8b4"],
    ["e2e4", "c7c6", "d2d4", "d7d5", "e4e5", "c8f5"],
    ["g1f3", "d7d5", "g2g3", "g8f6", "f1g2", "e7e6", "e1g1"],
    ["e2e4", "e7e5", "f2f4", "e5f4", "g1f3", "g7g5"],
]


class Engine:
    def __init__(self, binary, name, threads=1):
        self.name = name
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""
        self.read_until(lambda l: l == "uciok", 10.0)
        if threads != 1:
            self.send(f"setoption name Threads value {threads}")

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())

    def read_line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"{self.name}: no output for {timeout} s")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError(f"{self.name}: the process ended (exit {self.proc.wait()})")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace")

    def read_until(self, done, timeout):
        lines = []
        while True:
            line = self.read_line(timeout)
            lines.append(line)
            if done(line):
                return lines

    def sync(self):
        self.send("isready")
        return self.read_until(lambda l: l == "readyok", 10.0)[:-1]

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(5)
        except Exception:
            self.proc.kill()


def position_command(moves):
    return "position startpos" + (" moves " + " ".join(moves) if moves else "")


def legal_moves(referee, moves):
    referee.send(position_command(moves))
    referee.send("legalmoves")
    return {l[2:] for l in referee.sync() if l.startswith("# ") and not l.startswith("# -")}


def fen_of(referee, moves):
    referee.send(position_command(moves))
    referee.send("printposition")
    for line in referee.sync():
        if "FEN:" in line:
            return line.split("FEN:", 1)[1].strip()
    raise RuntimeError("printposition gave no FEN")


def insufficient(fen):
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def play_game(players, referee, opening, base, inc, ply_cap, stats):
    """players[0] plays White. Returns the result text; raises on a failed check."""
    moves = list(opening)
    clock = [base, base]
    seen = {}
    last_score = ""
    for p in players:
        p.send("ucinewgame")
        p.sync()
    while True:
        legal = legal_moves(referee, moves)
        fen = fen_of(referee, moves)
        side = 0 if fen.split()[1] == "w" else 1
        if not legal:
            # The mover's last score line tells mate from stalemate.
            if last_score.startswith("info score mate "):
                return "0-1 mate" if side == 0 else "1-0 mate"
            return "1/2-1/2 stalemate"
        key = " ".join(fen.split()[:4])
        seen[key] = seen.get(key, 0) + 1
        if seen[key] >= 3:
            return "1/2-1/2 repetition"
        if int(fen.split()[4]) >= 100:
            return "1/2-1/2 fifty moves"
        if insufficient(fen):
            return "1/2-1/2 material"
        if len(moves) >= ply_cap:
            return "* ply cap"

        player = players[side]
        player.send(position_command(moves))
        player.sync()
        go = f"go wtime {clock[0]} btime {clock[1]} winc {inc} binc {inc}"
        start = time.monotonic()
        player.send(go)
        lines = player.read_until(lambda l: l.startswith("bestmove"), clock[side] / 1000.0 + 10.0)
        used = int((time.monotonic() - start) * 1000)
        best = lines[-1].split()[1]
        stats["moves"] += 1
        stats["max_used"] = max(stats["max_used"], used)
        stats["min_margin"] = min(stats["min_margin"], clock[side] - used)
        if best not in legal:
            raise RuntimeError(f"illegal bestmove {best} after {position_command(moves)}")
        if used > clock[side]:
            raise RuntimeError(f"{player.name} used {used} ms with {clock[side]} ms on its clock")
        for l in lines:
            if l.startswith("#"):
                raise RuntimeError(f"{player.name} printed a check failure: {l}")
        scores = [l for l in lines if l.startswith("info score ")]
        last_score = scores[-1] if scores else ""
        if scores and " pv " in scores[-1]:
            check_pv(referee, moves, scores[-1].split(" pv ", 1)[1].split())
            stats["pvs"] += 1
        clock[side] += inc - used
        moves.append(best)


def check_pv(referee, moves, pv):
    line = list(moves)
    for m in pv:
        if m not in legal_moves(referee, line):
            raise RuntimeError(f"illegal pv move {m} after {position_command(line)}")
        line.append(m)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/zarn")
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--base", type=int, default=5000, help="clock per side in ms")
    parser.add_argument("--inc", type=int, default=100, help="increment per move in ms")
    parser.add_argument("--ply-cap", type=int, default=300)
    parser.add_argument("--threads", type=int, default=1, help="Threads option of both players")
    args = parser.parse_args()

    engines = [Engine(args.binary, "A", args.threads), Engine(args.binary, "B", args.threads)]
    referee = Engine(args.binary, "referee")
    stats = {"moves": 0, "pvs": 0, "max_used": 0, "min_margin": 1 << 30}
    failures = 0
    started = time.monotonic()
    for g in range(args.games):
        opening = OPENINGS[(g // 2) % len(OPENINGS)]
        players = engines if g % 2 == 0 else engines[::-1]
        try:
            result = play_game(players, referee, opening, args.base, args.inc, args.ply_cap, stats)
        except RuntimeError as e:
            failures += 1
            result = f"FAILED: {e}"
            for i, e2 in enumerate(engines):
                if e2.proc.poll() is not None:
                    engines[i] = Engine(args.binary, e2.name, args.threads)
        print(f"game {g + 1:2d} ({players[0].name} white, opening {(g // 2) % len(OPENINGS)}): {result}", flush=True)
    for e in engines + [referee]:
        e.quit()
    print(f"{args.games} games, {stats['moves']} moves, {stats['pvs']} principal variations checked, "
          f"longest move {stats['max_used']} ms, smallest clock margin {stats['min_margin']} ms, "
          f"{failures} failed, {int(time.monotonic() - started)} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
