#!/usr/bin/env python3
"""Runs the desktop program on a new one-page document under a virtual X server (xvfb-run) and
draws with the shape libraries of the side bar as a user does: the rectangle button of the
first library, then a drag on the page, puts a rectangle of the dragged size into the saved
file; the ellipse of the curved shapes and a star (its library opened first) likewise. Then it
switches on the grid, switches off the shape outlines, chooses the outline view and fast images
from the View menu and hides the side bar, quits, and starts again: the settings file holds the
choices and the new window shows them (the grid over the page, no side bar).

usage: shape_libraries.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots (among them the side bar with its icons), the document and the program's output
stay in FOLDER for a look afterwards.
"""
import configparser
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

DOCUMENT_NAME = 'Shapes.pwd'
SAVE_TIMEOUT = 60
# Where the banners of the side bar are probed: right of their titles.
BANNER_PROBE_X = 170
BANNER_HEIGHT = 20
# The first row of buttons lies under its banner: the body's top margin and half a button.
FIRST_ROW_BELOW_BANNER = 4 + 18
SIZE_TOLERANCE_MM = 1.5
# The drags, in millimetres from the page's top left corner: start, then width and height.
DRAGS = {
    'rectangle': ((30.0, 40.0), (60.0, 25.0)),
    'ellipse': ((30.0, 120.0), (40.0, 30.0)),
    'star': ((110.0, 120.0), (45.0, 45.0)),
}
DRAG_STEPS = 10
# White runs between the grid's lines at the document's first zoom.
GRID_RUN = 15
SIDE_BAR_WIDTH = 176


def log(message):
    print(f'shape_libraries: {message}', flush=True)


def geometry_of(window):
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(geometry['WIDTH']), int(geometry['HEIGHT'])


def capture(display, window, work=None, name=None):
    width, height = geometry_of(window)
    rows = display.capture(window, width, height)
    if rows and work is not None:
        pw.write_png(work / f'{name}.png', rows)
    return rows


def pixel(rows, x, y):
    return tuple(rows[y][3 * x: 3 * x + 3])


def is_banner(p):
    """The banners' gradients are blue-grey: their blue is well above their red."""
    return p[2] - p[0] >= 15


def banner_tops(rows):
    """The top rows of the side bar's banners, from the top, probed in one column: a banner
    starts after a row that is no banner or after the dark line that ends the banner above."""
    tops = []
    for y in range(1, len(rows) - 1):
        here = pixel(rows, BANNER_PROBE_X, y)
        if not is_banner(here):
            continue
        above = pixel(rows, BANNER_PROBE_X, y - 1)
        if not is_banner(above) or (tops and y - tops[-1] >= BANNER_HEIGHT and sum(above) < sum(here) - 60):
            tops.append(y)
    return tops


def button_centres(rows, y, right):
    """The middles of the icons in row y of the side bar (x below `right`)."""
    background = pixel(rows, 2, y)
    runs, start = [], None
    for x in range(0, right):
        ink = sum(abs(a - b) for a, b in zip(pixel(rows, x, y), background)) > 60
        if ink and start is None:
            start = x
        elif not ink and start is not None:
            runs.append((start, x - 1))
            start = None
    return [(a + b) // 2 for a, b in runs if b - a >= 4]


def click(window, x, y):
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('mousemove', '--window', str(window), str(x), str(y))
    pw.xdotool('click', '1')


def drag_on_page(window, page, mm_per_pixel, start_mm, size_mm):
    left, top = page[0], page[1]
    x0 = left + round(start_mm[0] / mm_per_pixel)
    y0 = top + round(start_mm[1] / mm_per_pixel)
    x1 = x0 + round(size_mm[0] / mm_per_pixel)
    y1 = y0 + round(size_mm[1] / mm_per_pixel)
    # The hand comes to the start and rests there before pressing.
    pw.xdotool('mousemove', '--window', str(window), str(x0 - 3), str(y0 - 3))
    time.sleep(0.3)
    pw.xdotool('mousemove', '--window', str(window), str(x0), str(y0))
    time.sleep(0.3)
    pw.xdotool('mousedown', '1')
    for step in range(1, DRAG_STEPS + 1):
        pw.xdotool('mousemove', '--window', str(window), str(x0 + (x1 - x0) * step // DRAG_STEPS),
                   str(y0 + (y1 - y0) * step // DRAG_STEPS))
    pw.xdotool('mouseup', '1')
    # The graphic lands in the pixels; the sizes asked for are those the pixels make.
    return ((x1 - x0) * mm_per_pixel, (y1 - y0) * mm_per_pixel)


def saved_graphics(args, document, work):
    """(kind, width, height) of each graphic of the saved document, in stacking order."""
    steps = work / 'nothing.txt'
    steps.write_text('')
    dump = subprocess.run([args.driver, 'script', str(document), str(steps), '--dump'], check=True,
                          capture_output=True, text=True, timeout=120).stdout
    body = dump.split('\nmaster spread')[0]
    graphics = []
    for block in re.split(r'\n  layer \d+ graphic \d+: ', body)[1:]:
        bounds = re.match(r'graphic bounds (\S+) (\S+) (\S+) (\S+)', block)
        shape = block.split('\n')[1]
        if '<CubicBezier>' in shape:
            kind = 'ellipse'
        elif shape.count('<Position') == 4:
            kind = 'rectangle'
        elif shape.count('<Position') == 10:
            kind = 'star'
        else:
            kind = 'other'
        graphics.append((kind, float(bounds.group(3)), float(bounds.group(4))))
    return graphics


def menu(program, window, opener, item):
    """A menu of the menu bar opened from the keyboard, then its item chosen: each key once the
    menu has shown, and back once it has closed."""
    shown = pw.visible_windows(program)
    pw.press(window, opener)
    pw.more_windows(program, shown, f'the menu of {opener}')
    pw.xdotool('key', '--clearmodifiers', item)
    pw.wait_for(f'the menu of {opener} closed after {item}', pw.WINDOW_TIMEOUT,
                lambda: len(pw.visible_windows(program)) <= len(shown), program)


def grid_ink(rows, page):
    """How many pixels inside the page, away from its edges, are not white."""
    left, top, right, bottom = page
    count = 0
    for y in range(top + 10, bottom - 10, 3):
        for x in range(left + 10, right - 10, 3):
            if not pw.is_white(rows, x, y):
                count += 1
    return count


def draw_shapes(args, work, display, config, document):
    # Both runs write to one log; an edited document's save question and the task chooser after
    # the last window are answered as a user closing the program would.
    with pw.running_program(args, work, [document], config, mode='a') as program:
        window = pw.document_window(program)
        rows = pw.wait_for('the page and the side bar', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) and len(banner_tops(r)) >= 7 else None)(
                               capture(display, window)), program)
        pw.write_png(work / 'side-bar.png', rows)
        tops = banner_tops(rows)
        log(f'the side bar shows {len(tops)} libraries, their banners at {tops}')
        page = pw.white_bounds(rows)
        mm_per_pixel = 210.0 / (page[2] - page[0] + 1)
        sidebar_right = BANNER_PROBE_X + 5

        # Every library has the same grid: the columns are found once, from the solid icons of
        # the polygons' first row (some shapes further down have holes).
        first_row = tops[0] + BANNER_HEIGHT + FIRST_ROW_BELOW_BANNER
        columns = button_centres(rows, first_row, sidebar_right)
        if len(columns) != 4:
            raise pw.Failure(f'the first row of the polygons shows {len(columns)} icons: {columns}')

        def choose(banner, column):
            click(window, columns[column], tops[banner] + BANNER_HEIGHT + FIRST_ROW_BELOW_BANNER)
            # A press soon after the click would count as its second click.
            time.sleep(1.5)

        def drawn(kind):
            before = pw.picture(display, window)
            expected.append((kind, drag_on_page(window, page, mm_per_pixel, *DRAGS[kind])))
            pw.still_picture(display, window, f'the {kind} drawn', program, unlike=before)

        expected = []
        choose(0, 2)
        drawn('rectangle')
        choose(1, 0)
        drawn('ellipse')
        # The stars (the fifth library) are closed on a first start: their banner opens them.
        click(window, BANNER_PROBE_X - 60, tops[4] + BANNER_HEIGHT // 2)
        tops = pw.wait_for('the stars opened', pw.PAINT_TIMEOUT,
                           lambda: (lambda t: t if len(t) >= 7 and t[5] - t[4] > BANNER_HEIGHT + 20 else None)(
                               banner_tops(capture(display, window))), program)
        choose(4, 2)
        drawn('star')
        capture(display, window, work, 'drawn')

        pw.press(window, 'ctrl+s')
        graphics = pw.wait_for('three graphics in the saved document', SAVE_TIMEOUT,
                               lambda: (lambda g: g if len(g) == 3 else None)(saved_graphics(args, document, work)),
                               program)
        if [kind for kind, _, _ in graphics] != [kind for kind, _ in expected]:
            raise pw.Failure(f'the saved file holds {graphics}, not a rectangle, an ellipse and a star')
        for (kind, width, height), (_, (want_width, want_height)) in zip(graphics, expected):
            if abs(width - want_width) > SIZE_TOLERANCE_MM or abs(height - want_height) > SIZE_TOLERANCE_MM:
                raise pw.Failure(f'the {kind} is {width:.1f} x {height:.1f} mm, dragged {want_width:.1f} x '
                                 f'{want_height:.1f} mm')
            log(f'the saved {kind} is {width:.1f} x {height:.1f} mm as dragged')

        before = {'ink': grid_ink(capture(display, window), page), 'page_left': page[0]}
        # View: grid on, shape outlines off, the outline view, fast images; the side bar hidden.
        for item in ('g', 't', 'v', 'f'):
            menu(program, window, 'alt+v', item)
        shown = pw.still_picture(display, window, 'the view choices drawn', program)
        pw.press(window, 'ctrl+alt+s')
        pw.write_png(work / 'choices.png',
                     pw.still_picture(display, window, 'the view without the side bar', program, unlike=shown))
        pw.end_program(program, display, [window], 'its window closing')
    return before


def check_choices_back(args, work, display, config, document, before):
    settings = configparser.ConfigParser()
    settings.optionxform = str
    settings.read(config / 'pagewick' / 'pagewick.ini')
    stored = settings['General']
    wanted = {'ShowGrid': 'true', 'ShowShapeOutlines': 'false', 'ViewEditMode': '2', 'ImageDisplayQuality': '6',
              'ShowSidebar': 'false'}
    found = {key: stored.get(key) for key in wanted}
    if found != wanted:
        raise pw.Failure(f'the settings file keeps {found}, not {wanted}')
    log(f'the settings file keeps {found}')

    # The second run adds its output to the first one's log.
    with pw.running_program(args, work, [document], config, mode='a') as program:
        window = pw.document_window(program)
        # The grid breaks the page's white into short runs.
        rows = pw.wait_for('the page drawn again', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r, GRID_RUN) else None)(
                               capture(display, window)), program)
        rows = pw.still_picture(display, window, 'the restarted window drawn', program)
        pw.write_png(work / 'restarted.png', rows)
        page = pw.white_bounds(rows, GRID_RUN)
        # Without the side bar the view is wider by the bar's width and the page, centred in it,
        # moves left by about half that; with the bar back it stays where it was.
        if page[0] > before['page_left'] - SIDE_BAR_WIDTH // 3:
            raise pw.Failure(f'the side bar shows again after the restart: the page starts at x {page[0]}')
        after = grid_ink(rows, page)
        if after < before['ink'] + 200:
            raise pw.Failure(f'no grid over the page after the restart ({after} marked pixels, {before["ink"]} before)')
        log(f'started again: no side bar, the grid over the page ({after} marked pixels, {before["ink"]} before)')
        pw.end_program(program, display, [window], 'its window closing')


def check_shape_libraries(args, work, display):
    document = work / DOCUMENT_NAME
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120)
    config = pw.settings_without_welcome(args, work)
    before = draw_shapes(args, work, display, config, document)
    check_choices_back(args, work, display, config, document, before)


def inside_display(args):
    return pw.check_on_display(args, check_shape_libraries, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=(), options=())


if __name__ == '__main__':
    sys.exit(main())
