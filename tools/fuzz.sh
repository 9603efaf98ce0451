#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time.
#
#   tools/fuzz.sh [TARGET...]        run the named targets (default: every target)
#   FUZZ_SECONDS=600 tools/fuzz.sh   seconds per target (default 60)
#   FUZZ_DIR=build-fuzz              build and working directory
#   FUZZ_JOBS=2                      build jobs
#
# Each target starts from its seed corpus in tests/fuzz/corpus/TARGET and keeps what it finds
# in FUZZ_DIR/corpus/TARGET, so later runs go on from there. A finding stops the run with the
# crashing input in FUZZ_DIR/artifacts/ and a non-zero exit status.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${FUZZ_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}
cxx=${FUZZ_CXX:-clang++}

# clang and its fuzzer runtime come from Debian's packages; install them when missing.
have_fuzzer() {
  command -v "$cxx" >/dev/null 2>&1 || return 1
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"${TMPDIR:-/tmp}/zarn-fuzz-probe.cpp"
  "$cxx" -fsanitize=fuzzer,address,undefined "${TMPDIR:-/tmp}/zarn-fuzz-probe.cpp" \
    -o "${TMPDIR:-/tmp}/zarn-fuzz-probe" >/dev/null 2>&1
}
if ! have_fuzzer; then
  echo "fuzz: installing clang and its libFuzzer runtime" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y clang libclang-rt-dev >&2 || $sudo apt-get install -y clang libclang-rt-14-dev >&2
  have_fuzzer || { echo "fuzz: no working clang with -fsanitize=fuzzer" >&2; exit 1; }
fi

cmake -S "$root/tests/fuzz" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$dir" -j "$jobs" -- --no-print-directory

if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(ls "$root/tests/fuzz/corpus")
fi

status=0
mkdir -p "$dir/artifacts" "$dir/logs"
for target in $targets; do
  binary="$dir/fuzz_$target"
  [ -x "$binary" ] || { echo "fuzz: no target $target" >&2; status=1; continue; }
  mkdir -p "$dir/corpus/$target"
  dict=""
  [ -f "$root/tests/fuzz/$target.dict" ] && dict="-dict=$root/tests/fuzz/$target.dict"
  echo "fuzz: $target for $seconds s"
  # shellcheck disable=SC2086
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$binary" $dict -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
      "$dir/corpus/$target" "$root/tests/fuzz/corpus/$target" >"$dir/logs/$target.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$target.log")
    echo "fuzz: $target: ${runs:-?} runs in $seconds s, no finding"
  else
    echo "fuzz: $target: FINDING (log $dir/logs/$target.log)" >&2
    tail -n 40 "$dir/logs/$target.log" >&2
    status=1
  fi
done
exit $status
