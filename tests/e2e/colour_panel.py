#!/usr/bin/env python3
"""The colour panel in the desktop program under a window manager (openbox on a virtual X
server), as a user meets it: opened from the document window (Ctrl+Shift+C) with the inspector
beside the window, it stands clear of the window's menus, tool bar and foot bars, and leaves the
window the keyboard; the inspector's fill well clicked and a colour picked in the panel fills the
selected rectangle, and Ctrl+Z pressed with the panel in front takes the fill back.

usage: colour_panel.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

PANEL_TITLE = 'Colours'
INSPECTOR_TITLE = 'Inspector'
# Above a document window's view: its title bar, menus, tool bar, tool kit and top bar; below
# it the information bar and the foot row. Their heights at least, as the program draws them.
TOP_BARS = 100
FOOT_BARS = 40


def log(message):
    print(f'colour_panel: {message}', flush=True)


def frame_of(window):
    """The window's frame as the window manager drew it, title bar included: x, y, width,
    height; None before it is framed. xwininfo names the inside of the window given by its id;
    the frame is that inside grown by the extents the window manager states."""
    inside = subprocess.run(['xwininfo', '-id', str(window)], capture_output=True, text=True, timeout=30)
    extents = subprocess.run(['xprop', '-id', str(window), '_NET_FRAME_EXTENTS'], capture_output=True, text=True,
                             timeout=30)
    stated = re.search(r'=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)', extents.stdout)
    if inside.returncode != 0 or not stated:
        return None
    values = []
    for pattern in (r'Absolute upper-left X:\s+(-?\d+)', r'Absolute upper-left Y:\s+(-?\d+)', r'Width:\s+(\d+)',
                    r'Height:\s+(\d+)'):
        found = re.search(pattern, inside.stdout)
        if not found:
            return None
        values.append(int(found.group(1)))
    left, right, top, bottom = (int(value) for value in stated.groups())
    x, y, width, height = values
    return x - left, y - top, width + left + right, height + top + bottom


def settled_frame(window, program, what):
    """The window's frame once it is framed and two readings a moment apart agree."""
    def probe():
        first = frame_of(window)
        time.sleep(0.5)
        second = frame_of(window)
        return second if first is not None and first == second else None
    return pw.wait_for(f'{what} framed and still', pw.WINDOW_TIMEOUT, probe, program)


def overlap(a, b):
    """The rectangle (x, y, width, height) two rectangles share; None when they share nothing."""
    left, top = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (left, top, right - left, bottom - top) if right > left and bottom > top else None


def colour_bounds(rows, wanted):
    """(left, top, right, bottom) of the pixels for which wanted(pixel) holds; None for none."""
    xs, ys = [], []
    for y, row in enumerate(rows):
        found = [x for x in range(len(row) // 3) if wanted(row[3 * x: 3 * x + 3])]
        if found:
            ys.append(y)
            xs.extend((found[0], found[-1]))
    return (min(xs), min(ys), max(xs), max(ys)) if ys else None


def is_blue(pixel):
    # The chooser's field shows its hues a little darker than full.
    return pixel[2] > 180 and pixel[0] < 60 and pixel[1] < 60


def blue_spot(rows, reach=3):
    """The first point, top to bottom, whose pixels are blue all around, as far as reach: inside
    a blue swatch (or the blue of the colour field), not on a border; None for none."""
    for y in range(reach, len(rows) - reach):
        for x in range(reach, len(rows[y]) // 3 - reach):
            if all(is_blue(rows[y + dy][3 * (x + dx): 3 * (x + dx) + 3])
                   for dy in (-reach, 0, reach) for dx in (-reach, 0, reach)):
                return x, y
    return None


# A palette banner's height, and the colours of its lowest row: closed and open.
BANNER_HEIGHT = 20
BANNER_EDGES = (b'\xa0\xa0\xa0', b'\x4f\x7f\xb9')


def banner_rows(rows, x=5):
    """The lowest rows of the palette banners in a picture of the inspector, top to bottom."""
    return [y for y, row in enumerate(rows) if row[3 * x: 3 * x + 3] in BANNER_EDGES]


def active_window():
    found = pw.xdotool('getactivewindow')
    return int(found) if found else None


def rectangle_colour(display, work, window, bounds, program, wanted, what):
    """Waits until the rectangle's place in the window shows the colour wanted;
    the screen as it was when it did not goes into work for a look."""
    left, top, right, bottom = bounds
    # A quarter of the way in: the selected rectangle wears a mark at its middle.
    centre = (left + (right - left) // 4, top + (bottom - top) // 4)

    def probe():
        rows = display.capture(window, 1, 1, *centre)
        return rows is not None and wanted(rows[0][0:3])
    try:
        pw.wait_for(what, pw.PAINT_TIMEOUT, probe, program)
    except pw.Failure:
        pw.screen_shot(display, work, 'unlike-' + re.sub(r'\W+', '-', what))
        raise


def check(args, work, display):
    document = pw.make_rectangle_document(args, work)
    config = pw.settings_without_welcome(args, work)
    program = pw.start(args, work, config, [document])
    try:
        inspector = int(pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT,
                                    lambda: pw.visible_window_titled(program, INSPECTOR_TITLE), program))
        window = pw.document_window(program)
        inspector_frame = settled_frame(inspector, program, 'the inspector')
        document_frame = settled_frame(window, program, 'the document window')
        log(f'document window {document_frame}, inspector {inspector_frame}')

        # The rectangle selected, the inspector shows its fill: a red well.
        rows = pw.still_picture(display, window, 'the document drawn', program)
        bounds = pw.red_bounds(rows)
        if bounds is None:
            raise pw.Failure('the red rectangle does not show in the document window')
        pw.work_in(window)
        pw.xdotool('mousemove', '--window', str(window), str((bounds[0] + bounds[2]) // 2),
                   str((bounds[1] + bounds[3]) // 2))
        pw.xdotool('click', '1')

        pw.press(window, 'ctrl+shift+c')
        panel = int(pw.wait_for('the colour panel', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, PANEL_TITLE), program))
        panel_frame = settled_frame(panel, program, 'the colour panel')
        pw.screen_shot(display, work, 'colour-panel-opened')
        log(f'colour panel {panel_frame}')
        x, y, width, height = document_frame
        bars = {'menus and tool bar': (x, y, width, TOP_BARS), 'foot bars': (x, y + height - FOOT_BARS, width, FOOT_BARS)}
        for name, band in bars.items():
            if overlap(panel_frame, band):
                raise pw.Failure(f'the colour panel {panel_frame} covers the document window\'s {name} {band}')
        # The window manager's one-point border may lie past the edge, as the inspector's does.
        if (panel_frame[0] < -1 or panel_frame[1] < 0 or panel_frame[0] + panel_frame[2] > pw.SCREEN_WIDTH + 1
                or panel_frame[1] + panel_frame[3] > pw.SCREEN_HEIGHT + 1):
            raise pw.Failure(f'the colour panel {panel_frame} reaches off the screen')
        if active_window() != window:
            raise pw.Failure('opening the colour panel took the keyboard from the document window')
        log('the colour panel opened clear of the document window\'s bars, the window keeping the keyboard')

        # The inspector's Fill palette opened (the sixth banner: Document, Page & Spread, Shape,
        # Corner, Stroke, Fill), its well showing the rectangle's red clicked: the well is the
        # panel's now. Only the inspector's part above the colour panel is its own.
        inspector_x, inspector_y = pw.window_origin(inspector)
        seen_height = panel_frame[1] - inspector_y
        inspector_rows = pw.still_picture(display, inspector, 'the inspector showing the selection', program,
                                          box=(0, 0, inspector_frame[2] - 2, seen_height))
        banners = banner_rows(inspector_rows)
        if len(banners) < 6:
            raise pw.Failure(f'the inspector shows {len(banners)} palette banners above the colour panel, not 6')
        pw.xdotool('mousemove', '--window', str(inspector), '40', str(banners[5] - BANNER_HEIGHT // 2))
        pw.xdotool('click', '1')

        def red_well():
            rows = display.capture(inspector, inspector_frame[2] - 2, seen_height)
            if rows is None:
                return None
            inspector_rows[:] = rows
            return colour_bounds(rows, pw.is_red)
        well = pw.wait_for('the Fill palette open with a red well', pw.PAINT_TIMEOUT, red_well, program)
        pw.write_png(work / 'inspector-fill.png', inspector_rows)
        pw.xdotool('mousemove', '--window', str(inspector), str((well[0] + well[2]) // 2),
                   str((well[1] + well[3]) // 2))
        pw.xdotool('click', '1')
        # A blue of the panel's colours picked (the first in view: a basic swatch, which stands
        # on top in the inspector's narrow column): the rectangle turns blue.
        # The panel shows the well's red once the well is its own (its colour field holds no red
        # that strong, so a red patch is the chooser's sample of the current colour).
        def panel_showing_red():
            width, height = pw.window_size(panel)
            rows = display.capture(panel, width, height)
            found = colour_bounds(rows, pw.is_red) if rows else None
            return rows if found and found[2] - found[0] >= 30 and found[3] - found[1] >= 30 else None
        panel_rows = pw.wait_for('the colour panel showing the well\'s red', pw.PAINT_TIMEOUT, panel_showing_red,
                                 program)
        pw.write_png(work / 'panel.png', panel_rows)
        blue = blue_spot(panel_rows)
        if blue is None:
            raise pw.Failure('no blue to pick in the colour panel')
        pw.xdotool('mousemove', '--window', str(panel), str(blue[0]), str(blue[1]))
        pw.xdotool('click', '1')
        rectangle_colour(display, work, window, bounds, program, is_blue, 'the rectangle filled with the blue picked')
        pw.wait_for('the colour panel in front with the keyboard', pw.WINDOW_TIMEOUT, lambda: active_window() == panel,
                    program)
        pw.screen_shot(display, work, 'colour-picked')
        log('the colour picked in the panel filled the rectangle')

        pw.xdotool('key', '--clearmodifiers', 'ctrl+z')
        rectangle_colour(display, work, window, bounds, program, pw.is_red, 'the rectangle red again after Ctrl+Z in the panel')
        pw.screen_shot(display, work, 'colour-undone')
        log('Ctrl+Z with the colour panel in front took the fill back')
        pw.end_program(program, display, [window])
    finally:
        pw.stop(program)


def inside_display(args):
    pw.check_on_display(args, check, log, with_window_manager=True)
    log('the colour panel opened beside the inspector, clear of the document window\'s bars, and the '
        'window\'s keys acted on its document with the panel in front')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
