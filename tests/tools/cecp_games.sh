#!/bin/sh
# Plays complete games of zarn-xboard through the CECP driver: against Debian's fairymax and
# phalanx (installed with apt-get when missing) and against itself, normal chess and Chess960,
# with and without pondering. Every move is checked with the engine's own move generator.
# Usage: tests/tools/cecp_games.sh [BUILD_DIR]   (default build; run `make` first)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
engine="$build/zarn-xboard"
driver="$build/cecp_match"
[ -x "$engine" ] || { echo "no $engine: run make first" >&2; exit 2; }

c++ -std=c++20 -O2 -Wall -Wextra -I "$root/src" -I "$root/tests" \
  "$root/tests/tools/cecp_match.cpp" "$build/libzarn_engine.a" -o "$driver"

need=""
[ -x /usr/games/fairymax ] || need="$need fairymax"
[ -x /usr/games/phalanx ] || need="$need phalanx"
if [ -n "$need" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null
  else
    echo "missing:$need (apt-get install$need)" >&2; exit 2
  fi
fi

logs="$build/cecp-logs"
mkdir -p "$logs"
status=0
run() {
  name=$1; shift
  echo "== $name"
  "$driver" --log "$logs/$name.log" "$@" || status=1
}
run fairymax --games 2 --level "0 0:10 0.2" "$engine" /usr/games/fairymax
run phalanx --games 2 --level "40 0:10 0" "$engine" "/usr/games/phalanx -l-"
run self-ponder --games 2 --ponder --level "0 0:08 0.2" "$engine" "$engine"
run self-frc --games 4 --frc --level "0 0:06 0.1" "$engine" "$engine"
echo "conversations in $logs"
exit $status
