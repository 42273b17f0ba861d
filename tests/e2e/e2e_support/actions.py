"""What a user does in a document window that several checks do alike: a text frame drawn and
typed into, the red rectangle clicked and dragged, a file chosen in a file chooser, an alert
read and dismissed; the pointer moved over a window by its pixels; and the desktop's clipboard
read as another program reads it."""
import pathlib
import subprocess
import time

from .documents import DRAG_MM
from .program import PAINT_TIMEOUT, SCREEN_DPI, WINDOW_TIMEOUT, Failure, wait_for, xdotool
from .shots import BOX_BUTTON, red_bounds, still_picture, toolkit_buttons, white_bounds, write_png
from .windows import (press, settled, title, title_zoom, visible_window_titled, window_size,
                      window_titled)

# Drag steps: the window takes the first few after a press as the hand's jitter.
DRAG_STEPS = 12
HANDLE_REACH = 6


def clipboard_text():
    """The text on the desktop's clipboard as xclip, another program, reads it; empty for none."""
    result = subprocess.run(['xclip', '-selection', 'clipboard', '-o'], capture_output=True, text=True, timeout=30)
    return result.stdout if result.returncode == 0 else ''


def choose_file(display, program, dialog_title, path, work=None):
    """Chooses the file in the file chooser of that title as a user who knows its path does: its
    whole path typed into the name field over what is there, then Return. Waits for the chooser
    to be drawn before typing and for the path to show in it before Return; with a work folder,
    keeps the chooser's picture then there (chooser-<title>.png)."""
    dialog = window_titled(program, dialog_title, f'the {dialog_title!r} file chooser')
    settled(dialog, program)
    still_picture(display, dialog, f'the {dialog_title!r} chooser drawn', program)
    press(dialog, 'ctrl+a')
    xdotool('type', '--delay', '20', str(path))
    typed = still_picture(display, dialog, f'the {dialog_title!r} chooser showing the path typed', program)
    if work is not None:
        write_png(pathlib.Path(work) / f'chooser-{dialog_title.replace(" ", "-")}.png', typed)
    press(dialog, 'Return')


def dismiss_alert(program, display, work, name):
    """Reads the title of the alert for a file that could not be opened, keeps its picture in
    work and answers it with Return; returns the title. A busy machine may show the alert before
    it takes keys: Return is sent to it again while it stays."""
    alert = window_titled(program, 'could not be opened', f'the alert for the {name} file')
    write_png(work / f'alert-{name}.png', still_picture(display, alert, f'the alert for the {name} file drawn', program))
    words = title(alert)
    press(alert, 'Return')
    pressed = {'at': time.monotonic()}

    def gone():
        if not visible_window_titled(program, 'could not be opened'):
            return True
        if time.monotonic() - pressed['at'] > 3:
            xdotool('key', '--window', str(alert), 'Return')
            pressed['at'] = time.monotonic()
        return False
    wait_for(f'the alert for the {name} file gone after Return', WINDOW_TIMEOUT, gone)
    return words


def edit(display, program, window, work, text='Hello'):
    """Draws a text frame with the Box tool and types into it; waits for the title's edit mark."""
    xdotool('windowfocus', '--sync', str(window))
    width, height = window_size(window)
    rows = wait_for('the page drawn', PAINT_TIMEOUT,
                    lambda: (lambda r: r if r and white_bounds(r) else None)(display.capture(window, width, height)),
                    program)
    page = white_bounds(rows)
    buttons = toolkit_buttons(rows)
    if not buttons:
        raise Failure('no tool-kit in the window')
    # By the window's own pixels: under a window manager its frame moves it on the screen.
    pointer = Pointer(window)
    pointer.click(buttons[BOX_BUTTON])
    still_picture(display, window, 'the window drawn after the click on the Box tool', program)
    edited = '*' in title(window)
    pointer.drag((page[0] + 60, page[1] + 60), (page[0] + 300, page[1] + 140))
    # The frame drawn marks an unedited document edited; in an edited one, its caret shows.
    if not edited:
        wait_for('the edit mark in the title once the frame is drawn', PAINT_TIMEOUT, lambda: '*' in title(window),
                 program)
    still_picture(display, window, 'the window drawn with the new frame', program)
    xdotool('type', '--delay', '40', text)
    wait_for('the edit mark in the title', PAINT_TIMEOUT, lambda: '*' in title(window), program)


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


def drag_rectangle(display, program, window, work, log=print):
    """Clicks the red rectangle, checks that its handles appear and drags it DRAG_MM to the right,
    checking the screenshot; the pictures go into work, what it saw to log."""
    geometry = dict(line.split('=', 1) for line in xdotool('getwindowgeometry', '--shell', str(window)).split())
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
        zoom_then = title_zoom(xdotool('getwindowname', str(window)))
        first = rectangle_shown('before')()
        time.sleep(0.5)
        second = rectangle_shown('before')()
        zoom_now = title_zoom(xdotool('getwindowname', str(window)))
        return second if first and first == second and zoom_then == zoom_now else None

    before = wait_for('red rectangle on the page, the view settled', PAINT_TIMEOUT, settled, program)
    write_png(work / 'before.png', shots['before'])
    left, top, right, bottom = before
    log(f'the rectangle shows at {before}')
    centre_x, centre_y = (left + right) // 2, (top + bottom) // 2

    # Without a window manager the window is made the active one by hand: a click that
    # only brings a window forward changes nothing in the document.
    xdotool('windowfocus', '--sync', str(window))
    xdotool('mousemove', '--window', str(window), str(centre_x), str(centre_y))
    xdotool('click', '1')

    def handles_shown():
        rows = display.capture(window, width, height)
        if rows is None:
            return None
        shots['selected'] = rows
        return changed_near_corners(shots['before'], rows, before) == 4
    try:
        wait_for('scale handles at the four corners', PAINT_TIMEOUT, handles_shown, program)
    finally:
        if 'selected' in shots:
            write_png(work / 'selected.png', shots['selected'])
    log('the click selected the rectangle: handles at its four corners')

    zoom = title_zoom(xdotool('getwindowname', str(window)))
    if zoom is None:
        raise Failure('the window title shows no zoom')
    distance = DRAG_MM * zoom / 100.0 * SCREEN_DPI / 25.4
    # A press soon after the click would make a double click, which hands over to the text tool.
    time.sleep(1.5)
    xdotool('mousemove', '--window', str(window), str(centre_x), str(centre_y))
    xdotool('mousedown', '1')
    for step in range(1, DRAG_STEPS + 1):
        x = centre_x + round(distance * step / DRAG_STEPS)
        xdotool('mousemove', '--window', str(window), str(x), str(centre_y))
    xdotool('mouseup', '1')
    tolerance = 0.005 * DRAG_MM * SCREEN_DPI / 25.4 + 2

    def moved():
        rows = display.capture(window, width, height)
        bounds = red_bounds(rows) if rows else None
        if bounds is None:
            return None
        shots['after'], shots['bounds'] = rows, bounds
        return abs(bounds[0] - left - distance) <= tolerance and abs(bounds[1] - top) <= 2
    try:
        wait_for(f'rectangle moved {distance:.0f} pixels to the right at {zoom} %', PAINT_TIMEOUT, moved,
                    program)
    except Failure as failure:
        raise Failure(f'{failure}: it shows at {shots.get("bounds")}')
    finally:
        if 'after' in shots:
            write_png(work / 'after.png', shots['after'])
    log(f'the drag moved the rectangle from x {left} to x {shots["bounds"][0]} ({distance:.1f} pixels '
        f'are {DRAG_MM:.0f} mm at {zoom} %)')

    # The settled picture after the release, for a look afterwards.
    write_png(work / 'settled.png', still_picture(display, window, 'the window drawn after the drag', program))


class Pointer:
    """The pointer moved over the window by window pixels: xdotool finds where the window
    manager put the window."""

    def __init__(self, window):
        self.window = str(window)

    def move(self, point):
        xdotool('mousemove', '--window', self.window, str(point[0]), str(point[1]))

    def move_slowly(self, start, end, steps=10):
        for step in range(1, steps + 1):
            self.move((start[0] + round((end[0] - start[0]) * step / steps),
                       start[1] + round((end[1] - start[1]) * step / steps)))
            time.sleep(0.03)

    def click(self, point):
        self.move(point)
        time.sleep(0.1)
        xdotool('click', '1')

    def drag(self, start, end):
        self.move(start)
        xdotool('mousedown', '1')
        self.move_slowly(start, end, 12)
        xdotool('mouseup', '1')
