#!/usr/bin/env bash
# Counts with callgrind the instructions of one whole layout of the benchmark book and of the
# HarfBuzz passes over its text (reflow_bench), each counted only inside its own function and
# divided by the times it ran; prints them and the layout's share of the paragraph pass.
#   bench/layout_instructions.sh [BUILD_DIR]     (default: build)
set -euo pipefail

build=${1:-build}
bench=$build/bench/reflow_bench
[ -x "$bench" ] || { echo "no $bench: build reflow_bench first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions FILTER FUNCTION RUNS: the instructions per run of FUNCTION within the benchmarks
# FILTER selects.
instructions() {
  local out=$work/$2.out
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    "--toggle-collect=*$2*" "$bench" --benchmark_filter="$1" >/dev/null 2>"$work/$2.log"
  local total
  total=$(sed -n 's/^summary: *//p;s/^totals: *//p' "$out" | head -1)
  [ -n "$total" ] || { echo "callgrind counted nothing for $2" >&2; cat "$work/$2.log" >&2; exit 1; }
  echo $((total / $3))
}

layout=$(instructions '^BM_FullLayout/' fullLayoutOnce 5)
printf 'layout of the book:          %12d instructions\n' "$layout"
if nm -C "$bench" | grep harfBuzzParagraphsOnce >/dev/null; then
  paragraphs=$(instructions '^BM_HarfBuzzParagraphs/' harfBuzzParagraphsOnce 5)
  # The words pass runs once before its timed runs, which fills the cache.
  words=$(instructions '^BM_HarfBuzzWords/' harfBuzzWordsOnce 20)
  printf 'HarfBuzz, paragraphs shaped: %12d instructions\n' "$paragraphs"
  printf 'HarfBuzz, words cached:      %12d instructions\n' "$words"
  awk -v a="$layout" -v b="$paragraphs" 'BEGIN { printf "layout / paragraphs pass:    %12.2f\n", a / b }'
fi
