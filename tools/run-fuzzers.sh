#!/usr/bin/env bash
# Runs every fuzz target of a `make fuzz` build for a while, one after another, each from its
# seed corpus in tests/fuzz/corpus/ into a working corpus in the build folder. A crash leaves
# its input in BUILD/fuzz-artifacts/ and the script fails.
#
# usage: run-fuzzers.sh BUILD_DIR [SECONDS_EACH]
set -euo pipefail

build="$(cd "${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS_EACH]}" && pwd)"
seconds="${2:-300}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
status=0
mkdir -p "$build/fuzz-artifacts"
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  topic="${name#fuzz_}"
  corpus="$build/fuzz-corpus/$topic"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -jobs=1 -workers=1 -artifact_prefix="$build/fuzz-artifacts/$topic-")
  if [ -f "$source_dir/tests/fuzz/$topic.dict" ]; then
    options+=(-dict="$source_dir/tests/fuzz/$topic.dict")
  fi
  echo "== $name for ${seconds}s"
  if ! (cd "$build" && "$fuzzer" "${options[@]}" "$corpus" "$source_dir/tests/fuzz/corpus/$topic"); then
    echo "$name found a fault: see $build/fuzz-artifacts/ and $build/fuzz-0.log"
    status=1
  fi
done
exit $status
