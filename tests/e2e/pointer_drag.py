#!/usr/bin/env python3
"""Runs the desktop program on a document holding one red rectangle under a virtual X server
(xvfb-run) and uses the pointer tool as a user does: a click on the rectangle selects it (its
scale handles appear at its corners), and dragging it 20 mm to the right moves it by 20 mm at
the window's zoom, as the screenshot shows.

usage: pointer_drag.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)

DOCUMENT_NAME = 'One Rectangle.pwd'
DRAG_MM = 20.0
# Drag steps: the window takes the first few after a press as the hand's jitter.
DRAG_STEPS = 12
HANDLE_REACH = 6


def log(message):
    print(f'pointer_drag: {message}', flush=True)


def is_red(pixel):
    return pixel[0] > 200 and pixel[1] < 70 and pixel[2] < 70


def red_bounds(rows):
    """(left, top, right, bottom) of the red pixels, inclusive; None when there are none."""
    xs, ys = [], []
    for y, row in enumerate(rows):
        red = [x for x in range(len(row) // 3) if is_red(row[3 * x: 3 * x + 3])]
        if red:
            ys.append(y)
            xs.extend((red[0], red[-1]))
    return (min(xs), min(ys), max(xs), max(ys)) if ys else None


def changed_near_corners(before, after, bounds):
    """How many of the rectangle's four corners have pixels outside the red area that the
    click changed (the handles are drawn over the corners, half outside the graphic)."""
    left, top, right, bottom = bounds
    corners = 0
    for cx, cy in ((left, top), (right, top), (left, bottom), (right, bottom)):
        changed = False
        for y in range(max(0, cy - HANDLE_REACH), min(len(after), cy + HANDLE_REACH + 1)):
            for x in range(max(0, cx - HANDLE_REACH), min(len(after[0]) // 3, cx + HANDLE_REACH + 1)):
                inside = left <= x <= right and top <= y <= bottom
                if not inside and before[y][3 * x: 3 * x + 3] != after[y][3 * x: 3 * x + 3]:
                    changed = True
        corners += changed
    return corners


def make_document(args, work):
    empty = work / 'empty.pwd'
    subprocess.run([args.driver, 'new', str(empty)], check=True, timeout=120)
    steps = work / 'steps.txt'
    steps.write_text('append-shape rectangle 60 150 50 40\nfill.flat #FF0000\nstroke.off\n')
    document = work / DOCUMENT_NAME
    subprocess.run([args.driver, 'script', str(empty), str(steps), '--save', str(document)], check=True,
                   timeout=120)
    return document


def drag_rectangle(display, program, window, work):
    """Clicks the red rectangle, checks that its handles appear and drags it DRAG_MM to the right,
    checking the screenshot; the pictures go into work."""
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    width, height = int(geometry['WIDTH']), int(geometry['HEIGHT'])
    shots = {}

    def rectangle_shown(name):
        def probe():
            rows = display.capture(window, width, height)
            if rows is None:
                return None
            shots[name] = rows
            return red_bounds(rows)
        return probe

    def settled():
        # A window just opened may still fit its zoom to the frame the window manager gave it:
        # the picture is taken once the title's zoom and the rectangle stay as they are.
        zoom_then = pw.title_zoom(pw.xdotool('getwindowname', str(window)))
        first = rectangle_shown('before')()
        time.sleep(0.5)
        second = rectangle_shown('before')()
        zoom_now = pw.title_zoom(pw.xdotool('getwindowname', str(window)))
        return second if first and first == second and zoom_then == zoom_now else None

    before = pw.wait_for('red rectangle on the page, the view settled', pw.PAINT_TIMEOUT, settled, program)
    pw.write_png(work / 'before.png', shots['before'])
    left, top, right, bottom = before
    log(f'the rectangle shows at {before}')
    centre_x, centre_y = (left + right) // 2, (top + bottom) // 2

    # Without a window manager the window is made the active one by hand: a click that
    # only brings a window forward changes nothing in the document.
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('mousemove', '--window', str(window), str(centre_x), str(centre_y))
    pw.xdotool('click', '1')

    def handles_shown():
        rows = display.capture(window, width, height)
        if rows is None:
            return None
        shots['selected'] = rows
        return changed_near_corners(shots['before'], rows, before) == 4
    try:
        pw.wait_for('scale handles at the four corners', pw.PAINT_TIMEOUT, handles_shown, program)
    finally:
        if 'selected' in shots:
            pw.write_png(work / 'selected.png', shots['selected'])
    log('the click selected the rectangle: handles at its four corners')

    zoom = pw.title_zoom(pw.xdotool('getwindowname', str(window)))
    if zoom is None:
        raise pw.Failure('the window title shows no zoom')
    distance = DRAG_MM * zoom / 100.0 * pw.SCREEN_DPI / 25.4
    # A press soon after the click would make a double click, which hands over to the text tool.
    time.sleep(1.5)
    pw.xdotool('mousemove', '--window', str(window), str(centre_x), str(centre_y))
    pw.xdotool('mousedown', '1')
    for step in range(1, DRAG_STEPS + 1):
        x = centre_x + round(distance * step / DRAG_STEPS)
        pw.xdotool('mousemove', '--window', str(window), str(x), str(centre_y))
    pw.xdotool('mouseup', '1')
    tolerance = 0.005 * DRAG_MM * pw.SCREEN_DPI / 25.4 + 2

    def moved():
        rows = display.capture(window, width, height)
        bounds = red_bounds(rows) if rows else None
        if bounds is None:
            return None
        shots['after'], shots['bounds'] = rows, bounds
        return abs(bounds[0] - left - distance) <= tolerance and abs(bounds[1] - top) <= 2
    try:
        pw.wait_for(f'rectangle moved {distance:.0f} pixels to the right at {zoom} %', pw.PAINT_TIMEOUT, moved,
                    program)
    except pw.Failure as failure:
        raise pw.Failure(f'{failure}: it shows at {shots.get("bounds")}')
    finally:
        if 'after' in shots:
            pw.write_png(work / 'after.png', shots['after'])
    log(f'the drag moved the rectangle from x {left} to x {shots["bounds"][0]} ({distance:.1f} pixels '
        f'are {DRAG_MM:.0f} mm at {zoom} %)')

    # The settled picture after the release, for a look afterwards.
    time.sleep(1.0)
    settled = display.capture(window, width, height)
    if settled:
        pw.write_png(work / 'settled.png', settled)


def check_click_and_drag(args, work, display):
    document = make_document(args, work)
    with pw.running_program(args, work, [document]) as program:
        window = pw.document_window(program)
        drag_rectangle(display, program, window, work)
        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_click_and_drag, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=(), options=())


if __name__ == '__main__':
    sys.exit(main())
