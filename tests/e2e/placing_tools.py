#!/usr/bin/env python3
"""Runs the desktop program under a virtual X server with a window manager (openbox), so that
the document window is framed and placed away from the screen's corner as on a desktop, and
uses the click-placed tools as a user does: the Line tool's click, move and click makes a line
whose two ends lie within 1 mm of where the pointer was; the Poly tool's clicks and a closing
double click make one multi-line through the clicked places; with the Arrow tool a click on a
text frame and then a double click (60 ms apart) give a caret there, so that typing goes into
the frame. What was made is read back from the saved file.

usage: placing_tools.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

ARROW_BUTTON, BOX_BUTTON, LINE_BUTTON, POLY_BUTTON = 0, 3, 8, 9
TOLERANCE_MM = 1.0
TYPED = 'Caret'


def log(message):
    print(f'placing_tools: {message}', flush=True)


def settings_without_snapping(args, work):
    """A settings folder without the welcome panel in which neither the grid nor the margins
    snap, so that a node lands exactly where the pointer was."""
    config = pw.settings_without_welcome(args, work, name='settings-no-snap')
    ini = config / 'pagewick' / 'pagewick.ini'
    ini.write_text(ini.read_text() + 'SnapToGridOn=false\nSnapToMarginsOn=false\n')
    return config


def graphic_bounds(text):
    return [tuple(map(float, found.groups())) for found in
            re.finditer(r'graphic bounds (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)', text)]


class Page:
    """The white page of a screenshot and the millimetres of its pixels (y up from the page's
    foot, as the document stores positions)."""

    def __init__(self, rows, size_mm):
        self.left, self.top, self.right, self.bottom = pw.white_bounds(rows)
        self.width_mm, self.height_mm = size_mm
        self.per_mm = (self.right - self.left + 1) / self.width_mm

    def pixel(self, x_mm, y_mm):
        """The window pixel of a page position."""
        return (self.left + round(x_mm * self.per_mm), self.top + round((self.height_mm - y_mm) * self.per_mm))

    def millimetres(self, pixel):
        """The page position of a window pixel."""
        return (pixel[0] - self.left) / self.per_mm, self.height_mm - (pixel[1] - self.top) / self.per_mm


def near(a, b):
    return abs(a[0] - b[0]) <= TOLERANCE_MM and abs(a[1] - b[1]) <= TOLERANCE_MM


def choose(display, window, program, pointer, button, name):
    """Clicks a tool's button and waits for the tool-kit to show it chosen."""
    before = pw.picture(display, window)
    pointer.click(button)
    return pw.still_picture(display, window, f'the {name} tool shown chosen', program, unlike=before)


def check_line(args, work, display, window, program, document, page, buttons, pointer):
    """Line tool: click, move, click; the saved line's ends lie under the two clicks."""
    before = choose(display, window, program, pointer, buttons[LINE_BUTTON], 'Line')
    start, end = page.pixel(60, 200), page.pixel(130, 150)
    pointer.click(start)
    pointer.move_slowly(start, end)
    pw.write_png(work / 'line-placing.png',
                 pw.still_picture(display, window, 'the line drawn to the pointer', program, unlike=before))
    time.sleep(0.6)  # not a double click
    pw.xdotool('click', '1')
    text = pw.save_and_read(args, window, document, work, program, 'the line in the saved file',
                            lambda t: len(graphic_bounds(t)) == 1)
    pw.shot(display, window, work, 'line-made')
    x, y, width, height = graphic_bounds(text)[0]
    ends = ((x, y + height), (x + width, y))
    wanted = (page.millimetres(start), page.millimetres(end))
    if not (near(ends[0], wanted[0]) and near(ends[1], wanted[1])):
        raise pw.Failure(f'the line runs from {ends[0]} to {ends[1]} mm; the pointer clicked at '
                         f'{wanted[0][0]:.2f}, {wanted[0][1]:.2f} and {wanted[1][0]:.2f}, {wanted[1][1]:.2f} mm')
    log(f'the line runs from ({ends[0][0]:.2f}, {ends[0][1]:.2f}) to ({ends[1][0]:.2f}, {ends[1][1]:.2f}) mm, '
        'under the two clicks')


def check_multi_line(args, work, display, window, program, document, page, buttons, pointer):
    """Poly tool: two clicks and a closing double click make one multi-line through them."""
    choose(display, window, program, pointer, buttons[POLY_BUTTON], 'Poly')
    nodes = [page.pixel(40, 100), page.pixel(90, 120), page.pixel(140, 90)]
    pointer.click(nodes[0])
    for previous, node in zip(nodes, nodes[1:]):
        time.sleep(0.6)  # not a double click
        pointer.move_slowly(previous, node)
        time.sleep(0.3)
        if node is nodes[-1]:
            pw.xdotool('click', '--repeat', '2', '--delay', '60', '1')
        else:
            pw.xdotool('click', '1')
    text = pw.save_and_read(args, window, document, work, program, 'the multi-line in the saved file',
                            lambda t: len(graphic_bounds(t)) == 2)
    pw.shot(display, window, work, 'multi-line-made')
    x, y, width, height = graphic_bounds(text)[1]
    wanted = [page.millimetres(node) for node in nodes]
    box = (min(p[0] for p in wanted), min(p[1] for p in wanted), max(p[0] for p in wanted), max(p[1] for p in wanted))
    if not (near((x, y), box[:2]) and near((x + width, y + height), box[2:])):
        raise pw.Failure(f'the multi-line spans ({x:.2f}, {y:.2f}) to ({x + width:.2f}, {y + height:.2f}) mm; the '
                         f'clicks spanned ({box[0]:.2f}, {box[1]:.2f}) to ({box[2]:.2f}, {box[3]:.2f}) mm')
    log('the double click finished the multi-line through the three clicked places')


def check_double_click_caret(args, work, display, window, program, document, page, buttons, pointer):
    """A text frame drawn with the Box tool, the Arrow tool chosen, then a click on the frame
    and a double click 60 ms apart: the typing goes into the frame."""
    choose(display, window, program, pointer, buttons[BOX_BUTTON], 'Box')
    edited = '*' in pw.title(window)
    pointer.drag(page.pixel(40, 60), page.pixel(160, 30))
    if not edited:
        pw.wait_for('the edit mark in the title once the frame is drawn', pw.PAINT_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
    choose(display, window, program, pointer, buttons[ARROW_BUTTON], 'Arrow')
    pointer.click(page.pixel(180, 280))  # nothing there: the frame is let go
    let_go = pw.still_picture(display, window, 'the window drawn once the frame is let go', program)
    pointer.click(page.pixel(100, 45))
    pw.still_picture(display, window, 'the frame shown selected', program, unlike=let_go)
    time.sleep(1.0)  # not a double click with the click before
    pw.xdotool('click', '--repeat', '2', '--delay', '60', '1')
    pw.write_png(work / 'double-clicked.png',
                 pw.still_picture(display, window, 'the window drawn after the double click', program))
    pw.xdotool('type', '--delay', '60', TYPED)
    pw.save_and_read(args, window, document, work, program, f'"{TYPED}" typed into the frame', lambda t: TYPED in t)
    pw.shot(display, window, work, 'typed')
    log(f'the double click with the Arrow tool gave a caret: "{TYPED}" went into the frame')


def check_placing_tools(args, work, display):
    document = work / 'Placing.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120)
    size_mm = (pw.PAGE_WIDTH_MM, pw.PAGE_HEIGHT_MM)
    output = open(work / 'pagewick.log', 'w')
    program = subprocess.Popen([args.program, str(document)], stdout=output, stderr=subprocess.STDOUT,
                               env=pw.program_environment(settings_without_snapping(args, work)))
    try:
        window = pw.document_window(program)
        pw.xdotool('windowactivate', '--sync', str(window))
        width, height = pw.window_size(window)
        rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) else None)(display.capture(window, width, height)),
                           program)
        pw.write_png(work / 'start.png', rows)
        buttons = pw.toolkit_buttons(rows)
        if not buttons:
            raise pw.Failure('no tool-kit of twelve buttons in the window (start.png)')
        origin = pw.window_origin(window)
        if origin == (0, 0):
            raise pw.Failure('the window manager left the window at the screen\'s corner')
        log(f'the window manager put the window at {origin}')
        page = Page(rows, size_mm)
        pointer = pw.Pointer(window)
        for check in (check_line, check_multi_line, check_double_click_caret):
            check(args, work, display, window, program, document, page, buttons, pointer)
        pw.end_program(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def inside_display(args):
    return pw.check_on_display(args, check_placing_tools, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',), options=())


if __name__ == '__main__':
    sys.exit(main())
