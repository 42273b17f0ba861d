#!/usr/bin/env python3
"""Links a graphic in the desktop program under a virtual X server (xvfb-run), as a user does: a
click selects the red rectangle near the top of the page, Edit > Add Link... opens the link editor
beside it, not at the mirrored place near the page's foot (a screenshot of the screen shows it), the address typed and Return add the link, and Ctrl+S saves a file
whose rectangle links to that address.

usage: link_popover.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import ctypes
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)
import pointer_drag as pd  # noqa: E402  (the rectangle document)

SAVE_TIMEOUT = 60
ADDRESS = 'www.example.org/linked-from-e2e'
EXPECTED = 'http://' + ADDRESS


def log(message):
    print(f'link_popover: {message}', flush=True)


def press(window, *keys):
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('key', '--clearmodifiers', *keys)


def screen_rows(display):
    """The whole screen: the editor is a window of its own over the document window."""
    root_of = display.x.XDefaultRootWindow
    root_of.restype = ctypes.c_ulong
    root_of.argtypes = [ctypes.c_void_p]
    width, height = (int(v) for v in pw.xdotool('getdisplaygeometry').split())
    return display.capture(root_of(display.display), width, height)


def saved_link(args, document, work):
    steps = work / 'nothing.txt'
    steps.write_text('')
    dump = subprocess.run([args.driver, 'script', str(document), str(steps), '--dump'], check=True,
                          capture_output=True, text=True, timeout=120).stdout
    return dump


def select_rectangle(display, program, window, work):
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    width, height = int(geometry['WIDTH']), int(geometry['HEIGHT'])
    shots = {}

    def shown():
        rows = display.capture(window, width, height)
        if rows is None:
            return None
        shots['before'] = rows
        return pd.red_bounds(rows)
    bounds = pw.wait_for('red rectangle on the page', pw.PAINT_TIMEOUT, shown, program)
    left, top, right, bottom = bounds
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('mousemove', '--window', str(window), str((left + right) // 2), str((top + bottom) // 2))
    pw.xdotool('click', '1')

    def selected():
        rows = display.capture(window, width, height)
        return rows is not None and pd.changed_near_corners(shots['before'], rows, bounds) == 4
    pw.wait_for('scale handles at the four corners', pw.PAINT_TIMEOUT, selected, program)
    log(f'the click selected the rectangle at {bounds}')
    x, y = pw.window_origin(window)
    return left + x, top + y, right + x, bottom + y


def make_document(args, work):
    """A page with the red rectangle near its top, where an editor put at the mirrored place
    would show near the page's foot."""
    empty = work / 'empty.pwd'
    subprocess.run([args.driver, 'new', str(empty)], check=True, timeout=120)
    steps = work / 'steps.txt'
    steps.write_text('append-shape rectangle 60 240 50 40\nfill.flat #FF0000\nstroke.off\n')
    document = work / pd.DOCUMENT_NAME
    subprocess.run([args.driver, 'script', str(empty), str(steps), '--save', str(document)], check=True,
                   timeout=120)
    return document


def visible_windows(program):
    return set(pw.xdotool('search', '--onlyvisible', '--pid', str(program.pid)).split())


def screen_geometry(window):
    found = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(found['X']), int(found['Y']), int(found['WIDTH']), int(found['HEIGHT'])


def check_beside(editor, rectangle):
    """The editor (x, y, width, height) beside the rectangle (left, top, right, bottom), both on
    the screen: sharing its rows and clear of it on the left or right, or sharing its columns
    and clear of it above or below, a few pixels away."""
    x, y, width, height = editor
    left, top, right, bottom = rectangle
    near = 40
    rows = y <= bottom and y + height >= top
    columns = x <= right and x + width >= left
    side = 0 <= x - right <= near or 0 <= left - (x + width) <= near
    stacked = 0 <= y - bottom <= near or 0 <= top - (y + height) <= near
    if not ((rows and side) or (columns and stacked)):
        raise pw.Failure(f'the link editor at {editor} (x, y, width, height) is not beside the rectangle at '
                         f'{rectangle} (left, top, right, bottom); see link-popover.png')


def check_link_popover(args, work, display):
    document = make_document(args, work)
    output = open(work / 'pagewick.log', 'w')
    program = subprocess.Popen([args.program, str(document)], stdout=output, stderr=subprocess.STDOUT,
                               env=pw.program_environment(pw.settings_without_welcome(args, work)))
    try:
        window = pw.document_window(program)
        rectangle = select_rectangle(display, program, window, work)
        before = screen_rows(display)
        windows_before = visible_windows(program)

        # Edit > Add Link...: the menu opens on its first item; the link item is third from the
        # bottom, above the Spelling submenu and Preferences.
        press(window, 'alt+e')
        time.sleep(0.5)
        pw.write_png(work / 'edit-menu.png', screen_rows(display))
        for _ in range(3):
            pw.xdotool('key', 'Up')
            time.sleep(0.2)
        pw.xdotool('key', 'Return')

        def editor_shown():
            rows = screen_rows(display)
            return rows if rows is not None and rows != before else None
        time.sleep(1.0)
        pw.wait_for('the link editor on the screen', pw.PAINT_TIMEOUT, editor_shown, program)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+a')
        pw.xdotool('type', '--delay', '20', ADDRESS)
        time.sleep(0.5)
        pw.write_png(work / 'link-popover.png', screen_rows(display))
        editors = visible_windows(program) - windows_before
        if len(editors) != 1:
            raise pw.Failure(f'{len(editors)} new windows while the link editor is open')
        editor = screen_geometry(editors.pop())
        check_beside(editor, rectangle)
        log(f'the link editor opened at {editor} beside the rectangle at {rectangle} (link-popover.png)')
        pw.xdotool('key', 'Return')
        time.sleep(1.0)
        pw.write_png(work / 'after-link.png', screen_rows(display))

        original = document.read_bytes()
        press(window, 'ctrl+s')
        pw.wait_for('the saved file', SAVE_TIMEOUT, lambda: document.read_bytes() != original, program)
        dump = pw.wait_for(f'the link {EXPECTED} in the saved file', SAVE_TIMEOUT,
                           lambda: (lambda d: d if EXPECTED in d else None)(saved_link(args, document, work)),
                           program)
        line = next(l for l in dump.splitlines() if EXPECTED in l)
        log(f'Ctrl+S saved the rectangle with its link: {line.strip()}')
        if not re.search(r'link', line):
            raise pw.Failure(f'the dump names no link: {line}')
        pw.end_program(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def inside_display(args):
    return pw.check_on_display(args, check_link_popover, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, options=())


if __name__ == '__main__':
    sys.exit(main())
