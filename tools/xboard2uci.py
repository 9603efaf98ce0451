#!/usr/bin/env python3
"""Lets a UCI tournament manager play an XBoard (CECP v2) engine.

    xboard2uci.py ENGINE [ARGS...]

Speaks UCI on standard input and output and drives ENGINE over XBoard. Only what a
tournament manager uses in timed games is covered: uci, isready, ucinewgame, setoption
(Hash, sent as `memory` when the engine offers it), position, go with clocks, movetime or
depth, stop and quit; normal chess only (castling the engine writes as O-O is passed on as
the king's move from the e-file). Thinking output (`post`) is passed on as `info` lines with the
engine's depth, score, time and nodes; its principal variation is not (XBoard engines
write it in their own notation).

The engine keeps its game between moves: when a `position` extends the previous one, only
the new moves are sent, so its hash table and history survive as they would under an
XBoard GUI. Otherwise the game is set up again with `new`, `setboard` and the moves.

Clocks: `level 0 BASE INC` is sent once per game, at its first `go`, then `time` and `otim`
(centiseconds) before every move. INC is sent with two decimals; an engine that reads only
whole seconds sees 0.1 s as 0 and plans as if there were no increment.
"""

import collections
import queue
import subprocess
import sys
import threading

STARTPOS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def log(text):
    print(f"xboard2uci: {text}", file=sys.stderr, flush=True)


class Adapter:
    def __init__(self, command):
        self.engine = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       text=True, bufsize=1)
        self.events = queue.Queue()
        self.held = collections.deque()  # GUI lines read while waiting for the engine
        threading.Thread(target=self.pump, args=("engine", self.engine.stdout), daemon=True).start()
        self.features = {}
        self.name = command[0].rsplit("/", 1)[-1]
        self.ping_id = 0
        self.searching = False
        self.game = None          # (start fen, moves) the engine holds
        self.level_sent = False
        self.position = (STARTPOS, [])
        self.handshake()

    def pump(self, source, stream):
        for line in stream:
            self.events.put((source, line.rstrip("\r\n")))
        self.events.put((source, None))

    def send(self, line):
        try:
            self.engine.stdin.write(line + "\n")
            self.engine.stdin.flush()
        except (BrokenPipeError, OSError):
            log("engine input closed")
            sys.exit(1)

    def next_engine_line(self, timeout=None):
        """The engine's next line; GUI lines that arrive meanwhile are kept for later."""
        while True:
            try:
                source, line = self.events.get(timeout=timeout)
            except queue.Empty:
                return None
            if source == "engine":
                if line is None:
                    log("engine exited")
                    sys.exit(1)
                return line
            self.held.append(line)

    def handshake(self):
        self.send("xboard")
        self.send("protover 2")
        while True:
            line = self.next_engine_line(timeout=5)
            if line is None:
                break  # no protover 2 answer: an XBoard v1 engine, use the defaults
            if line.startswith("feature "):
                self.parse_features(line[len("feature "):])
                if self.features.get("done") == "1":
                    break
        self.name = self.features.get("myname", self.name)
        self.send("easy")
        self.send("post")

    def parse_features(self, text):
        i = 0
        while i < len(text):
            eq = text.find("=", i)
            if eq < 0:
                break
            key = text[i:eq].strip()
            if text[eq + 1:eq + 2] == '"':
                end = text.find('"', eq + 2)
                end = len(text) if end < 0 else end
                value = text[eq + 2:end]
                i = end + 1
            else:
                end = text.find(" ", eq + 1)
                end = len(text) if end < 0 else end
                value = text[eq + 1:end]
                i = end + 1
            self.features[key] = value
            if key not in ("done",):
                self.send(f"accepted {key}")

    def sync(self):
        """Waits until the engine has read everything sent so far."""
        if self.features.get("ping") != "1":
            return
        self.ping_id += 1
        self.send(f"ping {self.ping_id}")
        while True:
            line = self.next_engine_line()
            if line.strip() == f"pong {self.ping_id}":
                return

    def move_text(self, move):
        return f"usermove {move}" if self.features.get("usermove") == "1" else move

    def set_up(self, fen, moves):
        """Brings the engine to `fen` + `moves`, in force mode."""
        self.send("force")
        if self.game and self.game[0] == fen and moves[:len(self.game[1])] == self.game[1]:
            new_moves = moves[len(self.game[1]):]
        else:
            self.send("new")
            self.send("force")
            if fen != STARTPOS:
                if self.features.get("setboard") != "1":
                    # `edit` mode cannot say that a king and rook at home have lost castling.
                    log("the engine has no setboard, so it can only play from the start position")
                    sys.exit(1)
                self.send(f"setboard {fen}")
            new_moves = moves
        for move in new_moves:
            self.send(self.move_text(move))
        self.game = (fen, list(moves))

    def go(self, words):
        fen, moves = self.position
        white = (fen.split()[1] == "w") == (len(moves) % 2 == 0)
        args = {}
        i = 1
        while i < len(words):
            if words[i] in ("wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth") \
                    and i + 1 < len(words):
                args[words[i]] = int(words[i + 1])
                i += 2
            else:
                i += 1
        self.set_up(fen, moves)
        ours, theirs = ("wtime", "btime") if white else ("btime", "wtime")
        if "movetime" in args:
            self.send(f"st {max(1, args['movetime'] // 1000)}")
        elif ours in args:
            if not self.level_sent:
                inc = args.get("winc" if white else "binc", 0) / 1000
                base = max(1, args[ours] // 1000)
                inc_text = f"{inc:.2f}".rstrip("0").rstrip(".")
                self.send(f"level {args.get('movestogo', 0)} {base // 60}:{base % 60:02d} {inc_text}")
                self.level_sent = True
            self.send(f"time {max(1, args[ours] // 10)}")
            self.send(f"otim {max(1, args.get(theirs, args[ours]) // 10)}")
        if "depth" in args:
            self.send(f"sd {args['depth']}")
        self.send("go")
        self.searching = True

    def uci_move(self, move):
        """Coordinate notation with a lower-case promotion piece; castling written O-O or
        O-O-O (as some XBoard engines do in normal chess) becomes the king's move."""
        castle = move.upper().replace("0", "O")
        if castle in ("O-O", "O-O-O") and self.game:
            fen, moves = self.game
            white = (fen.split()[1] == "w") == (len(moves) % 2 == 0)
            rank = "1" if white else "8"
            return f"e{rank}{'g' if castle == 'O-O' else 'c'}{rank}"
        return move.lower()

    def thinking(self, line):
        words = line.split()
        if len(words) < 4 or not all(w.lstrip("-").isdigit() for w in words[:4]):
            return
        depth, score, centis, nodes = (int(w) for w in words[:4])
        print(f"info depth {depth} score cp {score} time {centis * 10} nodes {nodes}", flush=True)

    def engine_line(self, line):
        if line.startswith("move "):
            move = self.uci_move(line.split()[1])
            if self.searching:
                self.searching = False
                if self.game:
                    self.game[1].append(move)
                print(f"bestmove {move}", flush=True)
        elif line.startswith(("Illegal move", "Error")):
            log(f"engine says: {line}")
        elif self.searching:
            self.thinking(line)

    def gui_line(self, line):
        words = line.split()
        if not words:
            return
        command = words[0]
        if command == "uci":
            print(f"id name {self.name}")
            print("id author (XBoard engine through xboard2uci)")
            if self.features.get("memory") == "1":
                print("option name Hash type spin default 16 min 1 max 4096")
            print("uciok", flush=True)
        elif command == "isready":
            if not self.searching:
                self.sync()
            print("readyok", flush=True)
        elif command == "ucinewgame":
            self.send("new")
            self.send("force")
            self.game = (STARTPOS, [])
            self.level_sent = False
        elif command == "setoption" and len(words) >= 5 and words[1] == "name":
            name = " ".join(words[2:words.index("value")]) if "value" in words else ""
            value = words[words.index("value") + 1] if "value" in words else ""
            if name == "Hash" and value.isdigit() and self.features.get("memory") == "1":
                self.send(f"memory {value}")
        elif command == "position":
            self.position = self.parse_position(words)
        elif command == "go":
            self.go(words)
        elif command == "stop":
            if self.searching:
                self.send("?")
        elif command == "quit":
            self.send("quit")
            try:
                self.engine.wait(timeout=2)
            except subprocess.TimeoutExpired:
                self.engine.kill()
            sys.exit(0)

    @staticmethod
    def parse_position(words):
        moves = words[words.index("moves") + 1:] if "moves" in words else []
        if len(words) > 1 and words[1] == "fen":
            end = words.index("moves") if "moves" in words else len(words)
            fields = words[2:end]
            fields += ["0", "1"][len(fields) - 4:] if len(fields) < 6 else []
            return " ".join(fields), moves
        return STARTPOS, moves

    def run(self):
        threading.Thread(target=self.pump, args=("gui", sys.stdin), daemon=True).start()
        while True:
            source, line = ("gui", self.held.popleft()) if self.held else self.events.get()
            if source == "engine":
                if line is None:
                    log("engine exited")
                    sys.exit(1)
                self.engine_line(line)
            elif line is None:
                self.gui_line("quit")
            else:
                self.gui_line(line)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    Adapter(sys.argv[1:]).run()


if __name__ == "__main__":
    main()
