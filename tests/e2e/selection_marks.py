#!/usr/bin/env python3
"""Runs the desktop program under a window manager on a virtual X server (xvfb-run) on a
document holding one red rectangle and checks what the page shows of the selection and how its
handles take a press: after Edit > Delete, chosen in the Edit menu, no mark of the rectangle's
handles is left on the page; after Ctrl+Z brings it back selected, a press on the outermost
pixel its top-left handle is drawn with, and a drag away from the rectangle, make it larger.

usage: selection_marks.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)
import pointer_drag as pd  # noqa: E402  (the rectangle document and how its handles show)

# How far around the rectangle its handles and outline are drawn, in pixels.
MARKS_REACH = 12
# The handle is pressed and dragged this far up and left.
RESIZE_DRAG = 30


def log(message):
    print(f'selection_marks: {message}', flush=True)


def window_size(window):
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(geometry['WIDTH']), int(geometry['HEIGHT'])


def pixel(rows, x, y):
    return rows[y][3 * x: 3 * x + 3]


def marks_around(rows, bounds, page):
    """The pixels around and over where the rectangle was that differ from the page's colour."""
    left, top, right, bottom = bounds
    return [(x, y) for y in range(top - MARKS_REACH, bottom + MARKS_REACH + 1)
            for x in range(left - MARKS_REACH, right + MARKS_REACH + 1) if pixel(rows, x, y) != page]


def handle_edge(selected, bounds, page):
    """The outermost pixel the top-left handle is drawn with: of the pixels up and left of the
    rectangle's top-left corner that are not the page's, the farthest from it."""
    left, top = bounds[0], bounds[1]
    drawn = [(x, y) for y in range(top - MARKS_REACH, top - 1) for x in range(left - MARKS_REACH, left - 1)
             if pixel(selected, x, y) != page]
    return min(drawn, key=lambda p: p[0] + p[1]) if drawn else None


class Screen:
    """The window's screenshots, each kept under a name and written to the work folder."""

    def __init__(self, display, window, work):
        self.display, self.window, self.work = display, window, work
        self.width, self.height = window_size(window)
        self.shots = {}

    def take(self, name):
        rows = self.display.capture(self.window, self.width, self.height)
        if rows:
            self.shots[name] = rows
            pw.write_png(self.work / f'{name}.png', rows)
        return rows


def unselected_picture(rows, bounds, page):
    """The picture with the page's colour all around the rectangle: what it shows unselected."""
    left, top, right, bottom = bounds
    blank = [bytearray(row) for row in rows]
    for y in range(top - MARKS_REACH, bottom + MARKS_REACH + 1):
        for x in range(left - MARKS_REACH, right + MARKS_REACH + 1):
            if not (left <= x <= right and top <= y <= bottom):
                blank[y][3 * x: 3 * x + 3] = page
    return [bytes(row) for row in blank]


def menu_popups(program, known):
    """The program's visible windows that were not there before: an open menu's pop-up."""
    return set(pw.xdotool('search', '--onlyvisible', '--pid', str(program.pid)).split()) - known


def choose_from_menu(program, window, menu_key, item_key):
    """Opens a menu of the menu bar with its access key and chooses an item with the item's."""
    known = set(pw.xdotool('search', '--onlyvisible', '--pid', str(program.pid)).split())
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('key', '--clearmodifiers', menu_key)
    pw.wait_for(f'the menu of {menu_key} open', pw.WINDOW_TIMEOUT, lambda: menu_popups(program, known), program)
    pw.xdotool('key', item_key)
    pw.wait_for(f'the menu of {menu_key} closed', pw.WINDOW_TIMEOUT, lambda: not menu_popups(program, known),
                program)


def check_marks_and_handles(args, work, display):
    document = pd.make_document(args, work)
    with pw.running_program(args, work, [document]) as program:
        window = pw.document_window(program)
        screen = Screen(display, window, work)

        def settled_rectangle():
            first = pd.red_bounds(screen.take('plain') or [])
            second = pd.red_bounds(screen.take('plain') or [])
            return first if first and first == second else None
        bounds = pw.wait_for('the red rectangle on the page, the view settled', pw.PAINT_TIMEOUT, settled_rectangle,
                             program)
        plain = screen.shots['plain']
        left, top, right, bottom = bounds
        # The page's own colour, just beyond where the handles reach.
        page = pixel(plain, left - MARKS_REACH - 4, top - MARKS_REACH - 4)
        log(f'the rectangle shows at {bounds}')

        pw.xdotool('windowfocus', '--sync', str(window))
        pw.xdotool('mousemove', '--window', str(window), str((left + right) // 2), str((top + bottom) // 2))
        pw.xdotool('click', '1')
        pw.wait_for('the handles of the clicked rectangle', pw.PAINT_TIMEOUT,
                    lambda: pd.changed_near_corners(plain, screen.take('selected') or plain, bounds) == 4, program)
        # Away from the view: the menu is chosen as a user chooses it, the mouse elsewhere.
        pw.xdotool('mousemove', '--window', str(window), '5', '5')

        choose_from_menu(program, window, 'alt+e', 'l')

        def clean():
            rows = screen.take('deleted')
            return rows is not None and not marks_around(rows, bounds, page)
        try:
            pw.wait_for('a clean page where the deleted rectangle and its handles were', pw.PAINT_TIMEOUT, clean,
                        program)
        except pw.Failure as failure:
            left_over = marks_around(screen.shots.get('deleted', plain), bounds, page)
            raise pw.Failure(f'{failure}: {len(left_over)} pixels still marked, the first at {left_over[:3]}')
        log('Edit > Delete from the menu left the page clean, handles and all')

        pw.xdotool('windowfocus', '--sync', str(window))
        pw.xdotool('key', '--clearmodifiers', 'ctrl+z')

        def back_selected():
            # Where it is now: the window may have fitted its zoom to a frame changed meanwhile.
            rows = screen.take('undone')
            now = pd.red_bounds(rows) if rows else None
            return now if now and handle_edge(rows, now, page) and \
                pd.changed_near_corners(unselected_picture(rows, now, page), rows, now) == 4 else None
        bounds = pw.wait_for('the rectangle back, selected', pw.PAINT_TIMEOUT, back_selected, program)
        left, top, right, bottom = bounds
        edge = handle_edge(screen.shots['undone'], bounds, page)
        log(f'the top-left handle is drawn out to {edge} (the corner is at {(left, top)})')

        # Pressed on the handle's outermost pixel and dragged in steps, in the window's own
        # coordinates (a reparenting window manager's frame lies between them and the screen's).
        pw.xdotool('mousemove', '--window', str(window), str(edge[0]), str(edge[1]))
        pw.xdotool('mousedown', '1')
        for step in range(1, 13):
            x, y = edge[0] - RESIZE_DRAG * step // 12, edge[1] - RESIZE_DRAG * step // 12
            pw.xdotool('mousemove', '--window', str(window), str(x), str(y))
        pw.xdotool('mouseup', '1')

        def grown():
            now = pd.red_bounds(screen.take('resized') or [])
            return now if now and now[0] < left - RESIZE_DRAG // 2 and now[1] < top - RESIZE_DRAG // 2 and \
                abs(now[2] - right) <= 1 and abs(now[3] - bottom) <= 1 else None
        try:
            resized = pw.wait_for('the rectangle grown up and left by the handle', pw.PAINT_TIMEOUT, grown, program)
        except pw.Failure as failure:
            raise pw.Failure(f'{failure}: it shows at {pd.red_bounds(screen.shots.get("resized", plain))}')
        log(f'a press on the handle\'s outermost pixel resized the rectangle from {bounds} to {resized}')
        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_marks_and_handles, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=(), options=())


if __name__ == '__main__':
    sys.exit(main())
