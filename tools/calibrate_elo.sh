#!/bin/sh
# Calibrates UCI_Elo: matches of Zarn at chosen UCI_Elo settings against Debian's stockfish at
# its own UCI_Elo, with fastchess, and one result line per match.
#
#   tools/calibrate_elo.sh ZARN_BINARY GAMES PAIR...
#
# Each PAIR is ZARN_ELO:STOCKFISH_ELO; ZARN_ELO "full" plays Zarn without a strength limit.
# Environment: TC (default 10+0.1), CONCURRENCY (default 4), STOCKFISH (default
# /usr/games/stockfish), FASTCHESS (default fastchess on the PATH), OUT (directory for the
# logs and games, default a fresh one under /tmp).
#
# The result line gives Zarn's score and the rating it implies: the opponent's UCI_Elo plus the
# logistic Elo difference of the score, with fastchess's error margin.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: $0 ZARN_BINARY GAMES ZARN_ELO:STOCKFISH_ELO..." >&2
  exit 2
fi
zarn=$(realpath "$1")
games=$2
shift 2
tc=${TC:-10+0.1}
concurrency=${CONCURRENCY:-4}
stockfish=$(command -v "${STOCKFISH:-/usr/games/stockfish}") || { echo "$0: no stockfish" >&2; exit 2; }
fastchess=$(command -v "${FASTCHESS:-fastchess}") || { echo "$0: no fastchess" >&2; exit 2; }
out=$(realpath "${OUT:-$(mktemp -d /tmp/calibrate_elo.XXXXXX)}")
openings=$(dirname "$(realpath "$0")")/calibration_openings.pgn
mkdir -p "$out"
rounds=$(( (games + 1) / 2 ))

echo "# zarn $zarn ($(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo unknown)), tc $tc, $games games a pair, logs in $out"
for pair in "$@"; do
  zarn_elo=${pair%%:*}
  sf_elo=${pair##*:}
  if [ "$zarn_elo" = full ]; then
    zarn_options=""
  else
    zarn_options="option.UCI_LimitStrength=true option.UCI_Elo=$zarn_elo"
  fi
  log=$out/zarn${zarn_elo}_sf${sf_elo}.log
  # fastchess keeps its state (config.json) in the working directory: the log directory's.
  # shellcheck disable=SC2086  # the option words are meant to split
  (cd "$out" && "$fastchess" -engine cmd="$zarn" name=zarn $zarn_options \
    -engine cmd="$stockfish" name=stockfish option.UCI_LimitStrength=true option.UCI_Elo="$sf_elo" \
    -each tc="$tc" option.Hash=16 \
    -openings file="$openings" format=pgn order=random -srand 1 \
    -rounds "$rounds" -games 2 -repeat -concurrency "$concurrency" -ratinginterval 0 \
    -pgnout file="$out/zarn${zarn_elo}_sf${sf_elo}.pgn" >"$log" 2>&1)
  # The closing report: "Games: N, Wins: W, Losses: L, Draws: D, Points: P (S %)" and
  # "Elo: E +/- M, nElo: ...", both from the first engine's (Zarn's) side.
  plain=$(sed 's/\x1b\[[0-9;]*m//g' "$log")
  result=$(printf '%s\n' "$plain" | grep -E '^Games:' | tail -1)
  elo=$(printf '%s\n' "$plain" | grep -E '^Elo:' | tail -1 | sed -E 's/^Elo: *([^ ]+) \+\/- ([^,]+),.*/\1 \2/')
  diff=${elo%% *}
  margin=${elo##* }
  implied=$(awk -v s="$sf_elo" -v d="$diff" 'BEGIN { if (d ~ /inf|nan/) print "n/a"; else printf "%.0f", s + d }')
  echo "zarn UCI_Elo $zarn_elo vs stockfish UCI_Elo $sf_elo: $result; Elo diff $diff +/- $margin; implied rating $implied"
done
