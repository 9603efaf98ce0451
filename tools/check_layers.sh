#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The layers, lowest first:
# core, board, movegen, tablebase, eval, search, protocol; each may include only its own and lower ones.
# A file in a subfolder (src/search/reference/) belongs to its top folder's layer.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(core board movegen tablebase eval search protocol)
rank() {
  local i
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}

bad=0
checked=0
while IFS= read -r file; do
  own=${file#src/}
  own=${own%%/*}
  own_rank=$(rank "$own")
  if [[ $own_rank -lt 0 ]]; then
    echo "$file: folder $own is no layer"
    bad=1
    continue
  fi
  while IFS= read -r header; do
    layer=${header%%/*}
    layer_rank=$(rank "$layer")
    if [[ $layer_rank -lt 0 || $layer_rank -gt $own_rank ]]; then
      echo "$file includes $header: $own may not include $layer"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  checked=$((checked + 1))
done < <(find src -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) | sort)
[[ $checked -gt 0 ]] || { echo "no sources found"; exit 1; }
[[ $bad -eq 0 ]] && echo "layers: $checked files include only their own or lower layers"
exit $bad
