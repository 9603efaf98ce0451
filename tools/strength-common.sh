# Shared by tools/sprt.sh and tools/gauntlet.sh (sourced, not run).

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SCRATCH=${SCRATCH:-/tmp/zarn-sprt}
OPENINGS=${OPENINGS:-$ROOT/tools/openings/openings-8ply.epd}
HASH=${HASH:-16}

die() { echo "$(basename "$0"): $*" >&2; exit 1; }

default_concurrency() {
  local cores
  cores=$(nproc 2>/dev/null || echo 2)
  echo $(( cores > 1 ? cores - 1 : 1 ))
}
CONCURRENCY=${CONCURRENCY:-$(default_concurrency)}

find_fastchess() {
  FASTCHESS=${FASTCHESS:-$(command -v fastchess || true)}
  if [ -z "$FASTCHESS" ] || [ ! -x "$FASTCHESS" ]; then
    cat >&2 <<'EOF'
fastchess not found: put it on PATH or set FASTCHESS=/path/to/fastchess.
It is a development tool, not part of Zarn. To get it: fetch the public repository
Disservin/fastchess (github.com/Disservin/fastchess), run `make -j` in it, and copy the
`fastchess` binary to a directory on PATH (for instance /usr/local/bin).
EOF
    exit 1
  fi
}

# The `uci` answer of an engine binary (Zarn prints it at start-up; `uci` repeats it).
uci_options() {
  printf 'uci\nquit\n' | timeout 10 "$1" 2>/dev/null | sed -n 's/^option name \(.*\) type .*/\1/p' | sort -u
}

# option.NAME=VALUE words for fastchess from "NAME=VALUE NAME=VALUE"; every NAME must be one the
# engine announces, because Zarn ignores unknown options silently and a misspelt one would
# leave the test measuring nothing.
engine_options() {  # binary "opts"
  local binary=$1 known word name
  known=$(uci_options "$binary")
  for word in $2; do
    name=${word%%=*}
    [ "$name" != "$word" ] || die "engine option '$word' is not NAME=VALUE"
    grep -qxF "$name" <<<"$known" || die "$binary announces no option '$name'"
    printf '%s\n' "option.$word"
  done
}

# The standard options every Zarn under test gets: Hash, and Threads=1 once it exists.
standard_options() {  # binary
  local known
  known=$(uci_options "$1")
  grep -qx Hash <<<"$known" && printf '%s\n' "option.Hash=$HASH"
  grep -qx Threads <<<"$known" && printf '%s\n' "option.Threads=1"
  return 0
}

# Counts from a results directory (fastchess output and PGN): time losses, illegal moves,
# crashes, stalls and disconnects, adjudications.
report_incidents() {  # output.txt games.pgn fastchess.log
  local out=$1 pgn=$2 log=$3 term
  echo "incidents reported by fastchess:"
  for term in "time forfeit" "illegal move" "abandoned"; do
    printf '  %-14s %s\n' "$term:" "$(grep -c "^\[Termination \"$term\"\]" "$pgn" 2>/dev/null || true)"
  done
  printf 'games adjudicated: %s\n' "$(grep -c '^\[Termination "adjudication"\]' "$pgn" 2>/dev/null || true)"
  grep -E "^Player: |^  (Timeouts|Crashed): " "$out" | sed 's/^/  /' || true
  local pattern="loses on time|[Ii]llegal move|disconnect|stall|[Cc]rash|[Ee]rror|[Ww]arning"
  [ -s "$log" ] || log=$out
  if grep -qE "$pattern" "$log"; then
    echo "  warnings in $(basename "$log") (count, text with the moves left out):"
    grep -E "$pattern" "$log" \
      | sed -E 's/^(\[[^]]*\] *)+(<[^>]*> *)?//; s/^fastchess --- //; s/\<[a-h][1-8][a-h][1-8][qrbn]?\>/X/g' \
      | sort | uniq -c | sort -rn | head -20 | sed 's/^/    /'
  fi
}
