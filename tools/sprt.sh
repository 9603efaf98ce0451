#!/usr/bin/env bash
# SPRT of one engine version against another, with the project's standard settings
# (docs/strength.md).
#
#   tools/sprt.sh [--gain | --nonreg] BASE NEW
#   tools/sprt.sh --summary RESULTS-DIRECTORY   (the summary again, also of an interrupted test)
#
# BASE and NEW are git revisions (built once per commit into $SCRATCH/<sha>, outside the
# repository) or paths to engine binaries already built (for instance build/zarn, to test the
# working tree; the binary is copied, so rebuilding during the test changes nothing).
# Results are NEW's: W/D/L, Elo and the verdict say how NEW did against BASE.
#
# Variables (defaults in brackets):
#   MODE         gain [elo0 0, elo1 5] or nonreg [elo0 -5, elo1 0]; --gain/--nonreg set it
#   ELO0 ELO1 ALPHA BETA   override the bounds [alpha = beta = 0.05]
#   MODEL        the Elo the bounds are in: normalized, logistic or bayesian [normalized]
#   TC           time control, fastchess syntax [5+0.05]
#   GAMES        the most games to play when no verdict comes first [40000]
#   CONCURRENCY  games at once [cores - 1, at least 1]
#   HASH         Hash in MB for both [16]
#   BASE_OPTS, NEW_OPTS  extra engine options, "Name=value Name=value" (each checked against
#                the engine's own option list)
#   ADJUDICATE   0: games end only by the rules of chess [0]; 1: also by conservative draw and
#                resign adjudication (see docs/strength.md)
#   SEED         opening order seed [random; printed, and kept in the results]
#   OPENINGS     openings file, EPD [tools/openings/openings-8ply.epd]
#   SCRATCH      builds and results [/tmp/zarn-sprt]; RESULTS overrides the results directory
#   FASTCHESS    the fastchess binary [found on PATH]
#
# Exit status: 0 when the run ended normally (whatever the verdict), 1 on a set-up error, 2 when
# fastchess reported a time loss, illegal move, crash, stall or disconnect.
set -euo pipefail
source "$(dirname "$0")/strength-common.sh"

# The summary of a results directory, also of a test that was interrupted; exits 2 when
# fastchess reported a time loss, illegal move, crash, stall or disconnect.
summarize() {  # results-directory
  local dir=$1 first last seconds games verdict bad
  [ -f "$dir/settings.txt" ] && [ -f "$dir/output.txt" ] || die "$dir holds no test"
  {
    echo
    echo "================ summary ================"
    cat "$dir/settings.txt"
    echo "fastchess exit status: $(cat "$dir/fastchess-status" 2>/dev/null || echo "unknown (interrupted?)")"
    # The last report block: Elo, LLR and the W/D/L counts, from NEW's side.
    awk '/^Results of /{b=""} /^Results of /,/^-----/{b=b $0 "\n"} END{printf "%s", b}' \
      "$dir/output.txt" | grep -v '^-----' || echo "no report yet"
    verdict=$(grep -E "SPRT .* completed" "$dir/output.txt" | tail -1 || true)
    case $verdict in
      *H1*) echo "verdict: H1 accepted ($verdict)" ;;
      *H0*) echo "verdict: H0 accepted ($verdict)" ;;
      *) echo "verdict: none (the game limit or an interruption came first)" ;;
    esac
    if grep -q "^SPRT (gain)" "$dir/settings.txt"; then
      echo "(gain test: H1 means NEW is stronger by about elo1, H0 that it is not stronger)"
    else
      echo "(non-regression test: H1 means NEW is not weaker, H0 that it is weaker by about -elo0)"
    fi
    games=$(grep -c '^\[Result ' "$dir/games.pgn" 2>/dev/null || true)
    first=$(sed -n 's/^\[GameStartTime "\(.*\)"\]/\1/p' "$dir/games.pgn" 2>/dev/null | sort | head -1)
    last=$(sed -n 's/^\[GameEndTime "\(.*\)"\]/\1/p' "$dir/games.pgn" 2>/dev/null | sort | tail -1)
    seconds=0
    [ -n "$first" ] && seconds=$(( $(date -d "$last" +%s) - $(date -d "$first" +%s) ))
    echo "games: ${games:-0} in $seconds s ($(awk -v g="${games:-0}" -v s="$seconds" 'BEGIN{printf "%.1f", s ? g*60/s : 0}') a minute)"
    report_incidents "$dir/output.txt" "$dir/games.pgn" "$dir/fastchess.log"
  } | tee "$dir/summary.txt"
  bad=$(grep -cE '^\[Termination "(time forfeit|illegal move|abandoned)"\]' "$dir/games.pgn" 2>/dev/null || true)
  if [ "${bad:-0}" -gt 0 ] || grep -qE "^  (Timeouts|Crashed): [1-9]" "$dir/output.txt"; then
    exit 2
  fi
  exit 0
}

MODE=${MODE:-gain}
while [ $# -gt 0 ]; do
  case $1 in
    --summary) [ $# -eq 2 ] || die "usage: tools/sprt.sh --summary RESULTS-DIRECTORY"; summarize "$2" ;;
    --nonreg) MODE=nonreg; shift ;;
    --gain) MODE=gain; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) die "unknown flag $1 (try --help)" ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || die "usage: tools/sprt.sh [--gain | --nonreg] BASE NEW (try --help)"
case $MODE in
  gain) ELO0=${ELO0:-0} ELO1=${ELO1:-5} ;;
  nonreg) ELO0=${ELO0:--5} ELO1=${ELO1:-0} ;;
  *) die "MODE must be gain or nonreg, not '$MODE'" ;;
esac
ALPHA=${ALPHA:-0.05} BETA=${BETA:-0.05} MODEL=${MODEL:-normalized}
TC=${TC:-5+0.05}
GAMES=${GAMES:-40000}
ADJUDICATE=${ADJUDICATE:-0}
SEED=${SEED:-$(( (RANDOM << 15) | RANDOM ))}
[ -f "$OPENINGS" ] || die "no openings file $OPENINGS"
find_fastchess

# Builds revision $1 (cached by commit) and prints "binary<TAB>label".
resolve() {
  local rev=$1 sha dir tmp
  if [ -f "$rev" ] && [ -x "$rev" ]; then
    printf '%s\t%s\n' "$(cd "$(dirname "$rev")" && pwd)/$(basename "$rev")" "$(basename "$rev")"
    return
  fi
  sha=$(git -C "$ROOT" rev-parse --verify --quiet "$rev^{commit}") \
    || die "'$rev' is neither an engine binary nor a git revision"
  dir=$SCRATCH/$sha
  if [ ! -x "$dir/zarn" ]; then
    # A private build directory, then an atomic rename: two runs may build one commit at once.
    echo "building $rev ($sha) for $dir" >&2
    mkdir -p "$SCRATCH"
    tmp=$(mktemp -d "$dir.build-XXXX")
    mkdir "$tmp/src" && git -C "$ROOT" archive "$sha" | tar -x -C "$tmp/src"
    { cmake -S "$tmp/src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DZARN_TESTS=OFF \
        -DZARN_PORTABLE=OFF >"$tmp/build.log" 2>&1 &&
      cmake --build "$tmp/build" --target zarn -j "$(nproc 2>/dev/null || echo 2)" >>"$tmp/build.log" 2>&1; } \
      || die "build of $rev failed (log: $tmp/build.log)"
    mkdir -p "$dir" && cp "$tmp/build/zarn" "$tmp/zarn" && mv "$tmp/zarn" "$dir/zarn"
    rm -rf "$tmp"
  fi
  printf '%s\t%s\n' "$dir/zarn" "$(git -C "$ROOT" rev-parse --short "$sha")"
}

IFS=$'\t' read -r base_bin base_label < <(resolve "$1")
IFS=$'\t' read -r new_bin new_label < <(resolve "$2")
[ -n "${base_bin:-}" ] && [ -n "${new_bin:-}" ] || exit 1

if [ -z "${RESULTS:-}" ]; then
  mkdir -p "$SCRATCH/results"
  RESULTS=$(mktemp -d "$SCRATCH/results/$(date +%Y%m%d-%H%M%S)-$MODE-$base_label-$new_label-XXXX")
fi
mkdir -p "$RESULTS"
cp "$base_bin" "$RESULTS/base-zarn"
cp "$new_bin" "$RESULTS/new-zarn"

engine_options "$RESULTS/base-zarn" "${BASE_OPTS:-}" >/dev/null  # dies on an unknown option
engine_options "$RESULTS/new-zarn" "${NEW_OPTS:-}" >/dev/null
mapfile -t base_opts < <(standard_options "$RESULTS/base-zarn"; engine_options "$RESULTS/base-zarn" "${BASE_OPTS:-}")
mapfile -t new_opts < <(standard_options "$RESULTS/new-zarn"; engine_options "$RESULTS/new-zarn" "${NEW_OPTS:-}")

adjudication=()
if [ "$ADJUDICATE" = 1 ]; then
  adjudication=(-draw movenumber=40 movecount=8 score=10 -resign movecount=4 score=1000 twosided=true)
fi

cmd=("$FASTCHESS"
  -engine cmd="$RESULTS/new-zarn" name="new-$new_label" "${new_opts[@]}"
  -engine cmd="$RESULTS/base-zarn" name="base-$base_label" "${base_opts[@]}"
  -each tc="$TC"
  -openings file="$OPENINGS" format=epd order=random -srand "$SEED"
  -rounds $(( (GAMES + 1) / 2 )) -repeat -concurrency "$CONCURRENCY"
  -sprt elo0="$ELO0" elo1="$ELO1" alpha="$ALPHA" beta="$BETA" model="$MODEL"
  "${adjudication[@]}"
  -pgnout file="$RESULTS/games.pgn"
  -log file="$RESULTS/fastchess.log" level=warn engine=false
)
printf '%q ' "${cmd[@]}" >"$RESULTS/command.txt"; echo >>"$RESULTS/command.txt"
{
  echo "SPRT ($MODE): new-$new_label ($2) against base-$base_label ($1)"
  echo "bounds elo0=$ELO0 elo1=$ELO1 alpha=$ALPHA beta=$BETA ($MODEL Elo); TC $TC; concurrency $CONCURRENCY;" \
    "at most $GAMES games; seed $SEED; adjudication $([ "$ADJUDICATE" = 1 ] && echo on || echo off)"
  echo "new options: ${new_opts[*]}"
  echo "base options: ${base_opts[*]}"
  echo "results in $RESULTS"
} | tee "$RESULTS/settings.txt"

set +e
(cd "$RESULTS" && "${cmd[@]}") 2>&1 | tee "$RESULTS/output.txt"
echo "${PIPESTATUS[0]}" >"$RESULTS/fastchess-status"
set -e
summarize "$RESULTS"
