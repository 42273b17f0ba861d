#!/usr/bin/env bash
# `make run`: starts the program on a sample document when there is a display. Without one it
# says so and runs the engine driver through a document's life instead: a document made,
# saved, opened and laid out, one spread drawn, then exported as PDF, a booklet and EPUB.
set -euo pipefail
BUILD=${1:-build}
DRIVER="$BUILD/tools/pw_driver"
PROGRAM="$BUILD/bin/pagewick"
OUT="$BUILD/run-output"
mkdir -p "$OUT"
"$DRIVER" gen-book --pages 8 --graphics 4 "$OUT/book.pwd"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Pagewick Vuzuzuzaz: opening $OUT/book.pwd"
  exec "$PROGRAM" "$OUT/book.pwd"
fi
echo "Pagewick Vuzuzuzaz: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the"
echo "program cannot open a window; running the engine driver instead."
"$DRIVER" info "$OUT/book.pwd"
"$DRIVER" render "$OUT/book.pwd" --spread 1 --zoom 1 "$OUT/spread-1.png"
"$DRIVER" export-pdf "$OUT/book.pwd" "$OUT/book.pdf"
"$DRIVER" export-pdf "$OUT/book.pwd" "$OUT/booklet.pdf" --booklet --marks
"$DRIVER" export-epub "$OUT/book.pwd" "$OUT/book.epub"
echo "Wrote $OUT/book.pwd, spread-1.png, book.pdf, booklet.pdf and book.epub."
