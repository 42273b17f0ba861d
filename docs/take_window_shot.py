#!/usr/bin/env python3
"""Takes the README's picture of the program again: the sample book of `./run` (8 pages, 4
graphics) opened in the real program on a virtual X server under a small window manager, as
the end-to-end checks run it, with the inspector beside the document window; the screen, less
its bare black edges, written as a PNG of at most 256 colours, so that the picture stays small
in the repository.

usage: docs/take_window_shot.py --program build/bin/pagewick --driver build/tools/pw_driver
                                --work build/window-shot --out docs/window.png
"""
import pathlib
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / 'tests' / 'e2e'))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

# The inspector draws its palettes a moment after the document window shows.
SETTLE_SECONDS = 1.0


def log(message):
    print(f'take_window_shot: {message}', flush=True)


def palette_png(path, rows, width):
    """Writes rows of RGB pixels as an indexed PNG: the 256 most frequent colours, every other
    pixel given the nearest of them."""
    counts = {}
    for row in rows:
        for x in range(0, 3 * width, 3):
            colour = row[x:x + 3]
            counts[colour] = counts.get(colour, 0) + 1
    palette = [colour for colour, _ in sorted(counts.items(), key=lambda item: -item[1])[:256]]
    index = {colour: number for number, colour in enumerate(palette)}

    def nearest(colour):
        r, g, b = colour
        return min(range(len(palette)),
                   key=lambda n: (palette[n][0] - r) ** 2 + (palette[n][1] - g) ** 2 + (palette[n][2] - b) ** 2)
    for colour in counts:
        if colour not in index:
            index[colour] = nearest(colour)
    raw = b''.join(b'\0' + bytes(index[row[x:x + 3]] for x in range(0, 3 * width, 3)) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    path.write_bytes(b'\x89PNG\r\n\x1a\n' +
                     chunk(b'IHDR', struct.pack('>IIBBBBB', width, len(rows), 8, 3, 0, 0, 0)) +
                     chunk(b'PLTE', b''.join(palette)) +
                     chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def crop_background(rows, width):
    """The rows without the bare screen's black columns and rows at their edges."""
    def black_column(x):
        return all(row[3 * x:3 * x + 3] == b'\0\0\0' for row in rows)
    left = next(x for x in range(width) if not black_column(x))
    right = next(x for x in range(width - 1, -1, -1) if not black_column(x)) + 1
    rows = [row[3 * left:3 * right] for row in rows]
    while rows and rows[-1] == b'\0' * len(rows[-1]):
        rows.pop()
    return rows, right - left


def shoot(args, work, display):
    book = work / 'book.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', '8', '--graphics', '4', str(book)], check=True, timeout=300)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, work, [book], config) as program:
        window = pw.document_window(program)
        pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT, lambda: pw.visible_window_titled(program, 'Inspector'),
                    program)
        pw.still_picture(display, window, 'the document window drawn', program)

        def screen_still():
            first = pw.screen_shot(display, work, 'screen')
            time.sleep(SETTLE_SECONDS)
            second = pw.screen_shot(display, work, 'screen')
            return second if first == second else None
        rows = pw.wait_for('the screen standing still', pw.PAINT_TIMEOUT, screen_still, program)
        out = pathlib.Path(args.out)
        palette_png(out, *crop_background(rows, pw.SCREEN_WIDTH))
        log(f'wrote {out} ({out.stat().st_size} bytes)')


if __name__ == '__main__':
    sys.exit(pw.run_check(__doc__, lambda args: pw.check_on_display(args, shoot, log, with_window_manager=True),
                          __file__, log, tools=('openbox',), options=('out',)))
