#!/usr/bin/env python3
"""A picture that finishes converting replaces its placeholder everywhere it shows, checked in the
real program under a virtual X server (xvfb-run) and a small window manager: with the spread
gallery open, a PostScript picture (a black box that Ghostscript takes a moment to paint) is
dropped from another program on page 1. Once converted, the page in the window and the page's thumbnail in the gallery show the
black box, with nothing else done in the program meanwhile (no click, key or mouse move that
would have it draw again for another reason); the saved document holds the picture.

usage: conversion_thumbnails.py --program PAGEWICK --driver PW_DRIVER --drag-source SOURCE --work FOLDER
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

# Ghostscript counts for a few seconds before it paints the box, so that the page and its
# thumbnail show the placeholder first.
SLOW_BOX_EPS = ('%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n'
                '0 1 150000000 { pop } for\n0 0 200 100 rectfill showpage\n%%EOF\n')
CONVERSION_TIMEOUT = 90
# The thumbnail of a 200 by 100 point box on an A4 page, in the gallery's default size, is a
# few hundred black pixels more than the gallery of empty pages shows.
LEAST_THUMBNAIL_INK = 150


def log(message):
    print(f'conversion_thumbnails: {message}', flush=True)


def geometry(window):
    found = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(found['WIDTH']), int(found['HEIGHT'])


def capture(display, window):
    width, height = geometry(window)
    return display.capture(window, width, height)


def is_black(rows, x, y):
    row = rows[y]
    return max(row[3 * x], row[3 * x + 1], row[3 * x + 2]) < 40


def black_pixels(rows, box=None):
    if rows is None:
        return 0
    left, top, right, bottom = box if box else (0, 0, len(rows[0]) // 3, len(rows))
    return sum(1 for y in range(top, bottom) for x in range(left, right) if is_black(rows, x, y))


def check_thumbnails_after_conversion(args, work, display):
    document = work / 'Pictures.pwd'
    subprocess.run([args.driver, 'new', '--pages', '3', str(document)], check=True, timeout=120,
                   capture_output=True)
    picture = work / 'slow-box.eps'
    picture.write_text(SLOW_BOX_EPS)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, work, [document], config) as program:
        window = pw.document_window(program)
        pw.xdotool('windowfocus', '--sync', str(window))
        rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) else None)(capture(display, window)),
                           program)
        page = pw.white_bounds(rows)
        pw.xdotool('windowactivate', '--sync', str(window))
        shown = pw.visible_windows(program)
        pw.xdotool('key', '--clearmodifiers', 'alt+v')
        pw.more_windows(program, shown, 'the View menu')
        pw.xdotool('key', 'h')
        panel = int(pw.wait_for('the spread gallery', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, 'Spread Gallery'), program))
        # The gallery shows the document of the window worked in.
        pw.xdotool('windowactivate', '--sync', str(window))
        pw.wait_for('the thumbnails of the pages', pw.PAINT_TIMEOUT,
                    lambda: (lambda rows: rows and pw.white_bounds(rows, least_run=40))(capture(display, panel)),
                    program)
        pw.write_png(work / 'gallery-before.png', pw.still_picture(display, panel, 'the gallery drawn', program))
        before = black_pixels(capture(display, panel))

        source, source_window = pw.drag_source(args, work, program, picture)
        pw.still_picture(display, source_window, 'the drag source drawn', source)
        # Low on the page, away from the gallery, which the window manager puts at the top.
        lower = (page[3] - page[1]) // 4
        target = pw.drop(window, source_window, page, lower)
        log(f'dropped a PostScript box that takes a moment to convert at {target}')
        # The drop left the drag source active; the gallery shows the window worked in.
        pw.xdotool('windowactivate', '--sync', str(window))
        pw.still_picture(display, panel, 'the gallery drawn for the window worked in', program)
        pw.screen_shot(display, work, 'converting')
        if black_pixels(capture(display, panel)) - before >= LEAST_THUMBNAIL_INK:
            raise pw.Failure('the picture was converted before the check could see its placeholder')
        # From here on the program gets no event from this check until both show the box.
        middle = ((page[0] + page[2]) // 2, (page[1] + page[3]) // 2 + lower)
        box = (middle[0] - 20, middle[1] - 10, middle[0] + 20, middle[1] + 10)
        pw.wait_for('the converted box on the page', CONVERSION_TIMEOUT,
                    lambda: black_pixels(capture(display, window), box) > 0.9 * 40 * 20, program)
        log('the page in the window shows the converted picture')
        pw.still_picture(display, window, 'the window drawn with the converted picture', program)
        pw.screen_shot(display, work, 'converted-page')
        pw.wait_for('the converted box in the thumbnail', pw.PAINT_TIMEOUT,
                    lambda: black_pixels(capture(display, panel)) - before >= LEAST_THUMBNAIL_INK, program)
        pw.screen_shot(display, work, 'converted')
        log('the thumbnail of page 1 in the gallery shows it too (converted.png)')

        before_save = document.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        pw.wait_for('the document saved', 60, lambda: document.stat().st_mtime_ns != before_save, program)
        if pw.graphic_count(args, document, work) != 1:
            raise pw.Failure('the saved document does not hold the dropped picture')
        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_thumbnails_after_conversion, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, options=('drag-source',))


if __name__ == '__main__':
    sys.exit(main())
