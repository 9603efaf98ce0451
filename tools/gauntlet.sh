#!/usr/bin/env bash
# Gauntlet of one Zarn binary against Debian's engines, with the project's standard settings
# (docs/strength.md).
#
#   tools/gauntlet.sh [ENGINE]
#
# ENGINE is a Zarn binary [build/zarn of this working tree]. One fastchess match per opponent,
# then a table of Zarn's score and Elo difference against each.
#
# Variables (defaults in brackets):
#   OPPONENTS    which opponents, in order [phalanx glaurung toga2 stockfish-1750 stockfish-2000];
#                also known: ethereal, and stockfish-ELO for any ELO from 1350 to 2850
#   GAMES        games per opponent, rounded up to an even number [100]
#   TC           time control, fastchess syntax [10+0.1]
#   CONCURRENCY  games at once [cores - 1, at least 1]
#   HASH         Hash in MB for every engine [16]
#   ENGINE_OPTS  extra options for Zarn, "Name=value Name=value"
#   SEED, OPENINGS, SCRATCH, RESULTS, FASTCHESS   as for tools/sprt.sh
#
# The Debian packages: apt-get install phalanx glaurung toga2 stockfish (ethereal-chess).
# Phalanx speaks only XBoard; it plays through tools/xboard2uci.py, since fastchess speaks
# only UCI. (Fairy-Max cannot join: it has no setboard to start from the openings' FENs.)
set -euo pipefail
source "$(dirname "$0")/strength-common.sh"

ENGINE=${1:-$ROOT/build/zarn}
OPPONENTS=${OPPONENTS:-phalanx glaurung toga2 stockfish-1750 stockfish-2000}
GAMES=${GAMES:-100}
TC=${TC:-10+0.1}
SEED=${SEED:-$(( (RANDOM << 15) | RANDOM ))}
[ -x "$ENGINE" ] || die "no engine binary $ENGINE (run make first, or name a binary)"
[ -f "$OPENINGS" ] || die "no openings file $OPENINGS"
find_fastchess
ADAPTER=$ROOT/tools/xboard2uci.py

# The fastchess -engine words for an opponent, one per line. Every engine gets one thread,
# HASH MB, no own opening book and no pondering; the limits below are all each one needs.
opponent() {
  local debian=/usr/games
  case $1 in
    phalanx)  # -l-: no learning file, -b-: no book (its memory command sets the hash)
      need "$debian/phalanx" phalanx
      printf '%s\n' "cmd=$ADAPTER" "args=$debian/phalanx -l- -b-" "option.Hash=$HASH" ;;
    glaurung)  # its Threads default is the machine's core count minus one
      need "$debian/glaurung" glaurung
      printf '%s\n' "cmd=$debian/glaurung" option.Threads=1 "option.Hash=$HASH" \
        option.OwnBook=false option.Ponder=false ;;
    toga2)
      need "$debian/toga2" toga2
      printf '%s\n' "cmd=$debian/toga2" "option.Number of Threads=1" "option.Hash=$HASH" \
        option.OwnBook=false option.Ponder=false ;;
    ethereal)
      need "$debian/ethereal-chess" ethereal-chess
      printf '%s\n' "cmd=$debian/ethereal-chess" option.Threads=1 "option.Hash=$HASH" ;;
    stockfish-[0-9]*)
      need "$debian/stockfish" stockfish
      printf '%s\n' "cmd=$debian/stockfish" option.Threads=1 "option.Hash=$HASH" \
        option.Ponder=false option.UCI_LimitStrength=true "option.UCI_Elo=${1#stockfish-}" ;;
    *) die "unknown opponent '$1'" ;;
  esac
}
need() { [ -x "$1" ] || die "$1 missing: apt-get install $2"; }

for name in $OPPONENTS; do opponent "$name" >/dev/null; done  # every opponent known and installed
engine_options "$ENGINE" "${ENGINE_OPTS:-}" >/dev/null
mapfile -t zarn_opts < <(standard_options "$ENGINE"; engine_options "$ENGINE" "${ENGINE_OPTS:-}")

if [ -z "${RESULTS:-}" ]; then
  mkdir -p "$SCRATCH/results"
  RESULTS=$(mktemp -d "$SCRATCH/results/$(date +%Y%m%d-%H%M%S)-gauntlet-XXXX")
fi
mkdir -p "$RESULTS"
cp "$ENGINE" "$RESULTS/zarn"
{
  echo "gauntlet: $ENGINE ($("$RESULTS/zarn" </dev/null 2>/dev/null | sed -n 's/^id name //p' | head -1))"
  echo "opponents: $OPPONENTS; $GAMES games each; TC $TC; concurrency $CONCURRENCY; seed $SEED"
  echo "zarn options: ${zarn_opts[*]}"
  echo "results in $RESULTS"
} | tee "$RESULTS/settings.txt"

table=()
status=0
for name in $OPPONENTS; do
  mapfile -t opp < <(opponent "$name")
  dir=$RESULTS/$name
  mkdir -p "$dir"
  cmd=("$FASTCHESS"
    -engine cmd="$RESULTS/zarn" name=zarn "${zarn_opts[@]}"
    -engine name="$name" "${opp[@]}"
    -each tc="$TC"
    -openings file="$OPENINGS" format=epd order=random -srand "$SEED"
    -rounds $(( (GAMES + 1) / 2 )) -repeat -concurrency "$CONCURRENCY"
    -pgnout file="$dir/games.pgn"
    -log file="$dir/fastchess.log" level=warn engine=false
  )
  printf '%q ' "${cmd[@]}" >"$dir/command.txt"; echo >>"$dir/command.txt"
  echo "== zarn vs $name"
  set +e
  (cd "$dir" && "${cmd[@]}") >"$dir/output.txt" 2>&1
  set -e
  block=$(awk '/^Results of /{b=""} /^Results of /,/^-----/{b=b $0 "\n"} END{printf "%s", b}' "$dir/output.txt")
  elo=$(sed -n 's/^Elo: \([^,]*\),.*/\1/p' <<<"$block")
  line=$(sed -n 's/^Games: \([0-9]*\), Wins: \([0-9]*\), Losses: \([0-9]*\), Draws: \([0-9]*\), Points: [^(]*(\([^)]*\)).*/\1 \2-\4-\3 \5/p' <<<"$block")
  read -r games wdl score <<<"${line:-0 0-0-0 -}"
  printf '%s\n' "$block" | grep -v '^-----'
  report_incidents "$dir/output.txt" "$dir/games.pgn" "$dir/fastchess.log" | tee "$dir/incidents.txt"
  bad=$(grep -cE "^\[Termination \"(time forfeit|illegal move|abandoned)\"\]" "$dir/games.pgn" 2>/dev/null || true)
  [ "${bad:-0}" -eq 0 ] || status=2
  table+=("$(printf '| %-15s | %5s | %-11s | %-8s | %-17s | %s |' "$name" "$games" "$wdl" "$score" "${elo:--}" "${bad:-0}")")
done

{
  echo
  echo "================ gauntlet summary ================"
  cat "$RESULTS/settings.txt"
  echo "| opponent        | games | W-D-L       | score    | Elo difference    | time losses, illegal moves, abandoned |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${table[@]}"
} | tee "$RESULTS/summary.txt"
exit $status
