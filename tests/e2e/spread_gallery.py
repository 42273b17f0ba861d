#!/usr/bin/env python3
"""The spread gallery in the desktop program under a virtual X server (xvfb-run), as a user meets
it on the 200-page benchmark book: View > Show Thumbnails shows a panel of page pictures (ink on
white pages, not blank ones) and switches ThumbsGalleryVisible on; a click on the thumbnail of
page 150 makes the window show page 150, as its page bar reads; spread 3 dragged behind spread 5
and saved with Ctrl+S leaves the spreads in the new order in the file, and Ctrl+Z puts them back.
Started again, the program shows the gallery at once; View > Hide Thumbnails closes it and
switches the setting off.

usage: spread_gallery.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

PANEL_TITLE = 'Spread Gallery'
PAGES = 200
SETTLE_SECONDS = 1.0
# The selection frame's colour (the highlight colour at 0.85 over the browser's background).
FRAME_BLUE = (181, 213, 255)


def log(message):
    print(f'spread_gallery: {message}', flush=True)


def gallery(program):
    return pw.visible_window_titled(program, PANEL_TITLE)


def settled(display, window, work, name, width=None, height=None):
    """The window's pixels once two captures a moment apart agree."""
    def probe():
        first = pw.shot(display, window, work, name)
        time.sleep(SETTLE_SECONDS)
        second = pw.shot(display, window, work, name)
        return second if first == second else None
    return pw.wait_for(f'{name} settled', pw.PAINT_TIMEOUT, probe)


def pixel(rows, x, y):
    row = rows[y]
    return row[3 * x], row[3 * x + 1], row[3 * x + 2]


def is_page_white(colour):
    return min(colour) >= 245


def page_boxes(rows):
    """The thumbnails' pages: runs of white rows and, in each, runs of white columns, each box
    with the share of its pixels that are ink (neither page white nor background)."""
    height = len(rows)
    width = len(rows[0]) // 3
    white_rows = [sum(1 for x in range(width) if is_page_white(pixel(rows, x, y))) for y in range(height)]
    bands = []
    y = 0
    while y < height:
        if white_rows[y] >= 20:
            top = y
            while y < height and white_rows[y] >= 20:
                y += 1
            if y - top >= 20:
                bands.append((top, y))
        y += 1
    boxes = []
    for top, bottom in bands:
        middle = (top + bottom) // 2
        x = 0
        while x < width:
            if is_page_white(pixel(rows, x, middle)):
                left = x
                while x < width and not is_background(pixel(rows, x, middle)):
                    x += 1
                if x - left >= 20:
                    inked = sum(1 for yy in range(top, bottom, 2) for xx in range(left, x, 2)
                                if not is_page_white(pixel(rows, xx, yy)))
                    total = len(range(top, bottom, 2)) * len(range(left, x, 2))
                    boxes.append((left, top, x, bottom, inked / total))
            x += 1
    return boxes


def is_background(colour):
    """The browser's dark background (the page edge ends where it starts)."""
    return max(colour) < 120 and max(colour) - min(colour) < 24


def frame_box(rows):
    """The bounding box of the selection frame's pixels; None without one."""
    found = None
    for y in range(len(rows)):
        for x in range(len(rows[0]) // 3):
            r, g, b = pixel(rows, x, y)
            if b > 200 and b - r > 40 and g > 150 and r > 120:
                found = (x, y, x, y) if found is None else (min(found[0], x), min(found[1], y),
                                                            max(found[2], x), max(found[3], y))
    return found


def container_pages(args, document, work):
    """The page of each of the book's text frames, in the flow's order, as the driver lays the
    saved file out; None while it cannot be read."""
    result = subprocess.run([args.driver, 'layout-dump', str(document)], capture_output=True, text=True,
                            timeout=300)
    if result.returncode != 0:
        return None
    pages = {}
    for line in result.stdout.splitlines():
        found = re.search(r'container (\d+).*?page (\d+)', line)
        if found:
            pages.setdefault(int(found.group(1)), int(found.group(2)))
    # Each frame has two columns, each a container of its own: one page per frame.
    return [pages[key] for key in sorted(pages)][::2] if pages else None


def work_in(window, panel):
    """Makes the document window the one worked in, as a click on it does, and keeps the panel in
    front of it (a window manager keeps a panel in front of its window; the bare server does not)."""
    pw.work_in(window)
    pw.xdotool('windowraise', str(panel))


def show_or_hide_from_view_menu(program, window):
    pw.work_in(window)
    shown = pw.visible_windows(program)
    pw.xdotool('key', '--clearmodifiers', 'alt+v')
    pw.more_windows(program, shown, 'the View menu')
    pw.xdotool('key', 'h')


def check_gallery(args, work, display, config, document):
    program = pw.start(args, work, config, [document], 'pagewick.log')
    try:
        window = pw.document_window(program)
        pw.stays('the gallery is there before it was asked for', 2 * SETTLE_SECONDS,
                 lambda: gallery(program) is not None, program)
        show_or_hide_from_view_menu(program, window)
        panel = int(pw.wait_for('the spread gallery shown from the View menu', pw.WINDOW_TIMEOUT,
                                lambda: gallery(program), program))
        pw.wait_for('ThumbsGalleryVisible switched on', pw.WINDOW_TIMEOUT,
                    lambda: pw.setting(config, 'ThumbsGalleryVisible') == 'true', program)
        # The pictures are drawn in idle turns after the gallery shows: a slow program (one
        # built with the sanitizers) may hold still between two captures before it starts.
        deadline = time.monotonic() + pw.PAINT_TIMEOUT
        while True:
            rows = settled(display, panel, work, 'gallery-open')
            boxes = page_boxes(rows)
            inked = [box for box in boxes if 0.02 < box[4] < 0.9]
            if (len(boxes) >= 4 and len(inked) >= len(boxes) - 1) or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        pw.screen_shot(display, work, 'screen-gallery-open')
        log(f'the gallery shows {len(boxes)} pages, {len(inked)} of them with ink on them')
        if len(boxes) < 4 or len(inked) < len(boxes) - 1:
            raise pw.Failure(f'the gallery shows {len(boxes)} page pictures, {len(inked)} with ink: '
                             f'{boxes}; see gallery-open.png')

        # Page 150 by the keyboard, then page 149: the page bar's two readings, and the gallery
        # framing the thumbnail of page 150 in between.
        pw.xdotool('mousemove', '--window', str(panel), '5', '5')
        work_in(window, panel)
        before = pw.page_bar(display, window, work, 'page-bar-first')
        pw.xdotool('key', '--clearmodifiers', 'ctrl+End')
        pw.page_bar(display, window, work, 'page-bar-last', unlike=before)
        for _ in range(PAGES - 150):
            pw.xdotool('key', '--clearmodifiers', 'ctrl+Prior')
        at_150 = pw.page_bar(display, window, work, 'page-bar-150')
        framed = pw.wait_for('the thumbnail of page 150 framed', pw.PAINT_TIMEOUT,
                             lambda: frame_box(settled(display, panel, work, 'gallery-page-150')), program)
        thumbnail = ((framed[0] + framed[2]) // 2, (framed[1] + framed[3]) // 2)
        log(f'the gallery frames the thumbnail of page 150 around {thumbnail}')
        work_in(window, panel)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+Prior')
        at_149 = pw.page_bar(display, window, work, 'page-bar-149')
        if at_149 == at_150:
            raise pw.Failure('the page bar reads the same on pages 149 and 150')
        moved = frame_box(settled(display, panel, work, 'gallery-page-149'))
        if moved is None or moved == framed:
            raise pw.Failure('the gallery did not follow the window to page 149')

        pw.xdotool('mousemove', '--window', str(panel), *map(str, thumbnail))
        pw.xdotool('click', '1')
        work_in(window, panel)
        after_click = pw.page_bar(display, window, work, 'page-bar-after-click', unlike=at_149)
        # Read where pages 149 and 150 tell apart (the page number), so that the toggles' look,
        # which may follow the window's focus, does not count.
        differing = [(x, y) for y in range(len(at_150)) for x in range(len(at_150[0]) // 3)
                     if at_150[y][3 * x:3 * x + 3] != at_149[y][3 * x:3 * x + 3]]
        columns = range(min(x for x, _ in differing), max(x for x, _ in differing) + 1)
        rows = range(min(y for _, y in differing), max(y for _, y in differing) + 1)
        if any(after_click[y][3 * x:3 * x + 3] != at_150[y][3 * x:3 * x + 3] for x in columns for y in rows):
            raise pw.Failure('after the click on the thumbnail of page 150 the page bar does not read as on '
                             'page 150; see page-bar-after-click.png and page-bar-150.png')
        log('a click on the thumbnail of page 150 shows page 150, as the page bar reads')

        # Spread 3 dragged behind spread 5, at the top of the gallery.
        pw.xdotool('key', '--clearmodifiers', 'ctrl+Home')
        rows = pw.wait_for('the gallery back at the first spread', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if len(page_boxes(r)) >= 6 and
                                    frame_box(r) is not None and frame_box(r)[1] < page_boxes(r)[0][3]
                                    else None)(settled(display, panel, work, 'gallery-top')), program)
        boxes = sorted(page_boxes(rows), key=lambda box: (box[1] // 10, box[0]))
        third, fifth = boxes[2], boxes[4]
        start = ((third[0] + third[2]) // 2, (third[1] + third[3]) // 2)
        end = (fifth[2] - 4, (fifth[1] + fifth[3]) // 2)
        pw.xdotool('mousemove', '--window', str(panel), *map(str, start))
        pw.xdotool('mousedown', '1')
        for step in range(1, 9):
            x = start[0] + (end[0] - start[0]) * step // 8
            y = start[1] + (end[1] - start[1]) * step // 8
            pw.xdotool('mousemove', '--window', str(panel), str(x), str(y))
            time.sleep(0.1)
        pw.shot(display, panel, work, 'gallery-dragging')
        pw.xdotool('mouseup', '1')
        settled(display, panel, work, 'gallery-dropped')
        work_in(window, panel)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+s')
        moved_order = [1, 2, 5, 3, 4, 6]
        pw.wait_for('the saved book with spread 3 behind spread 5', pw.PAINT_TIMEOUT * 2,
                    lambda: (container_pages(args, document, work) or [])[:6] == moved_order, program)
        log('spread 3 dragged behind spread 5 is saved there: the third text frame is on page 5')
        work_in(window, panel)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+z')
        pw.wait_for('the edit mark in the title after Ctrl+Z', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window),
                    program)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+s')
        pw.wait_for('the saved book in its first order again', pw.PAINT_TIMEOUT * 2,
                    lambda: (container_pages(args, document, work) or [])[:6] == [1, 2, 3, 4, 5, 6], program)
        settled(display, panel, work, 'gallery-after-undo')
        log('Ctrl+Z put the spreads back in their order')
        pw.end_program(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()
    if pw.setting(config, 'ThumbsGalleryVisible') != 'true':
        raise pw.Failure('ending the program with the gallery open switched ThumbsGalleryVisible off')


def check_gallery_comes_back(args, work, display, config, document):
    program = pw.start(args, work, config, [document], 'pagewick-again.log')
    try:
        window = pw.document_window(program)
        panel = int(pw.wait_for('the gallery at the next start', pw.WINDOW_TIMEOUT, lambda: gallery(program),
                                program))
        settled(display, panel, work, 'gallery-next-start')
        log('started again, the program shows the gallery at once')
        show_or_hide_from_view_menu(program, window)
        pw.wait_for('the gallery closed from the View menu', pw.WINDOW_TIMEOUT,
                    lambda: gallery(program) is None or None, program)
        pw.wait_for('ThumbsGalleryVisible switched off', pw.WINDOW_TIMEOUT,
                    lambda: pw.setting(config, 'ThumbsGalleryVisible') == 'false', program)
        log('View > Hide Thumbnails closed it and switched ThumbsGalleryVisible off')
        pw.end_program(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()


def check(args, work, display):
    document = work / 'Benchmark Book.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', str(PAGES), '--graphics', str(PAGES), str(document)],
                   check=True, timeout=300)
    pages = container_pages(args, document, work)
    if not pages or pages[:6] != [1, 2, 3, 4, 5, 6]:
        raise pw.Failure(f'the driver reads the book\'s text frames on pages {pages[:6] if pages else pages}')
    config = pw.settings_without_welcome(args, work)
    check_gallery(args, work, display, config, document)
    check_gallery_comes_back(args, work, display, config, document)


def inside_display(args):
    pw.check_on_display(args, check, log)
    log('the gallery showed the book\'s pages, went to the page clicked, moved a dragged spread (undoably) '
        'and came back at the next start')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
