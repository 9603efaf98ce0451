#!/usr/bin/env bash
# Self-play training data in numbered shards, restartable (docs/training.md):
#   tools/datagen.sh [--datagen PATH] [--out DIR] [--workers N] [--shards N] [--first N]
#                    [--games N] [--nodes N] [--set N] [--book EPD]
# Shard i is one run of datagen with seed SET * 100000 + i, written to DIR/shard-NNNNN.bin
# through a temporary name, so a finished shard is never regenerated and a killed run loses
# only the shards it was writing. Worker w makes shards first+w, first+w+N, ... in turn.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
datagen=$root/build/tools/datagen
out=/work/data/selfplay
workers=8
shards=400
first=0
games=1000
nodes=5000
set_id=1
book=$root/tools/openings/openings-8ply.epd

while [ $# -gt 0 ]; do
  case $1 in
    --datagen) datagen=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --shards) shards=$2; shift 2 ;;
    --first) first=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    --set) set_id=$2; shift 2 ;;
    --book) book=$2; shift 2 ;;
    *) echo "datagen.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

mkdir -p "$out"
# The settings of a set are fixed once: a restart with other settings would mix two sets.
recipe="datagen=$datagen nodes=$nodes games=$games set=$set_id book=$(basename "$book") random-plies=8 skip-plies=4 book-percent=45 frc-percent=10 hash=16"
if [ -f "$out/recipe.txt" ]; then
  if ! grep -qxF "$recipe" "$out/recipe.txt"; then
    echo "datagen.sh: $out was made with other settings:" >&2
    head -1 "$out/recipe.txt" >&2
    exit 2
  fi
else
  {
    echo "$recipe"
    echo "commit $(git -C "$root" rev-parse HEAD 2>/dev/null || echo unknown)"
    echo "bench $("$(dirname "$datagen")/../zarn" bench 2>&1 | tail -1 || echo unknown)"
    echo "started $(date -u +%FT%TZ)"
  } >"$out/recipe.txt"
fi

run_worker() {
  local w=$1 i name seed
  for ((i = first + w; i < first + shards; i += workers)); do
    name=$(printf '%s/shard-%05d.bin' "$out" "$i")
    [ -f "$name" ] && continue
    seed=$((set_id * 100000 + i))
    if "$datagen" --binary --out "$name.tmp" --games "$games" --nodes "$nodes" --seed "$seed" --workers 1 \
        --book "$book" --book-percent 45 --frc-percent 10 --random-plies 8 --skip-plies 4 --hash 16 \
        >>"$out/worker-$w.log" 2>&1; then
      mv "$name.tmp" "$name"
      echo "$(date -u +%FT%TZ) $(basename "$name") seed $seed $(($(stat -c %s "$name") / 32)) positions" >>"$out/shards.log"
    else
      echo "datagen.sh: shard $i failed, see $out/worker-$w.log" >&2
      return 1
    fi
  done
}

pids=()
for ((w = 0; w < workers; w++)); do
  run_worker "$w" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
