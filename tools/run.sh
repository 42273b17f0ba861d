#!/usr/bin/env bash
# `make run`: starts the program. The desktop program is not built yet, so this runs the
# engine driver through a document's life: a document made, saved, opened and laid out, one
# spread drawn, then exported as PDF, a booklet and EPUB.
set -euo pipefail
BUILD=${1:-build}
DRIVER="$BUILD/tools/pw_driver"
OUT="$BUILD/run-output"
mkdir -p "$OUT"
echo "Pagewick Vuzuzuzaz: the desktop program is not built yet; running the engine driver."
"$DRIVER" gen-book --pages 8 --graphics 4 "$OUT/book.pwd"
"$DRIVER" info "$OUT/book.pwd"
"$DRIVER" render "$OUT/book.pwd" --spread 1 --zoom 1 "$OUT/spread-1.png"
"$DRIVER" export-pdf "$OUT/book.pwd" "$OUT/book.pdf"
"$DRIVER" export-pdf "$OUT/book.pwd" "$OUT/booklet.pdf" --booklet --marks
"$DRIVER" export-epub "$OUT/book.pwd" "$OUT/book.epub"
echo "Wrote $OUT/book.pwd, spread-1.png, book.pdf, booklet.pdf and book.epub."
