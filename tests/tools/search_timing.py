#!/usr/bin/env python3
"""Measures how the search keeps time, through the binary (a measurement, not a test).

- depth: the deepest completed iteration in 5 s (go movetime 5000) on a few middlegames;
- stop: time from sending `stop` to the bestmove line, during go infinite;
- budget: time from go to bestmove against the budget (movetime and clock budgets).

Usage: tests/tools/search_timing.py [--binary build/zarn] [--seconds 5]
"""

import argparse
import os
import select
import statistics
import subprocess
import time

MIDDLEGAMES = [
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("italian", "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7"),
    ("queens gambit", "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"),
    ("sicilian", "r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 2 8"),
]


class Engine:
    def __init__(self, binary):
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""
        self.until("uciok")

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())

    def line(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            ready, _, _ = select.select([self.proc.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise RuntimeError("timeout")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("engine ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def until(self, prefix, timeout=60.0):
        lines = []
        while True:
            lines.append(self.line(timeout))
            if lines[-1].startswith(prefix):
                return lines

    def ready(self):
        self.send("isready")
        self.until("readyok")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/zarn")
    ap.add_argument("--seconds", type=int, default=5)
    args = ap.parse_args()
    e = Engine(args.binary)

    print(f"Depth reached in {args.seconds} s (go movetime {args.seconds * 1000}):")
    for name, fen in MIDDLEGAMES:
        e.send("ucinewgame")
        e.send("position fen " + fen)
        e.ready()
        e.send(f"go movetime {args.seconds * 1000}")
        lines = e.until("bestmove")
        scores = [l for l in lines if l.startswith("info score ")]
        depth = int(scores[-1].split(" depth ")[1].split()[0]) if scores else 0
        nodes = int(scores[-1].split(" nodes ")[1].split()[0]) if scores else 0
        progress = [l for l in lines if l.startswith("info depth ")]
        nps = progress[-1].split(" nps ")[1].split()[0] if progress else "?"
        print(f"  {name:14s} depth {depth:2d}  nodes {nodes:>10d}  nps {nps}")

    print("Stop latency (go infinite, stop after 0.3 to 2 s):")
    lat = []
    for k, (name, fen) in enumerate(MIDDLEGAMES * 3):
        e.send("position fen " + fen)
        e.ready()
        e.send("go infinite")
        time.sleep(0.3 + 0.15 * k)
        t0 = time.monotonic()
        e.send("stop")
        e.until("bestmove")
        lat.append((time.monotonic() - t0) * 1000)
    print(f"  {len(lat)} stops: median {statistics.median(lat):.1f} ms, max {max(lat):.1f} ms")

    print("Budget overrun (time from go to bestmove minus the budget):")
    for go, budget in [("go movetime 50", 50), ("go movetime 200", 200), ("go movetime 1000", 1000),
                       ("go wtime 1500 btime 1500 winc 10 binc 10", 1500 // 30 + 5),
                       ("go wtime 300 btime 300 winc 1000 binc 1000", 250)]:
        over = []
        for name, fen in MIDDLEGAMES:
            e.send("position fen " + fen)
            e.ready()
            t0 = time.monotonic()
            e.send(go)
            e.until("bestmove")
            over.append((time.monotonic() - t0) * 1000 - budget)
        print(f"  {go:42s} budget {budget:5d} ms: overrun median {statistics.median(over):5.1f} ms, max {max(over):5.1f} ms")
    e.send("quit")


if __name__ == "__main__":
    main()
