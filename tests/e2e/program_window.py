#!/usr/bin/env python3
"""Runs the desktop program on a generated document under a virtual X server (xvfb-run) and
checks what a user would see: a window titled with the document's name and its zoom showing a
white page on the pasteboard under a ruler with its labels and a marker that follows the mouse,
which Ctrl and the wheel zoom out to the size the title says, and which closes when asked and
lets the program end. A document that cannot be read ends the program with an error naming it. Started without a document on a fresh
settings folder, the program shows the welcome panel, then, once that is closed, the task
chooser, and ends when that is closed. With the start-up action set to a new document, it shows
the new-document sheet, then the document made, and ends when that is closed.

usage: program_window.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshot, the document and the program's output stay in FOLDER for a look afterwards.
Standard library only; the X calls go through libX11 with ctypes (e2e_support).
"""
import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from e2e_support import (  # noqa: E402
    Display,
    EXIT_TIMEOUT,
    Failure,
    PAINT_TIMEOUT,
    SCREEN_DPI,
    WINDOW_TIMEOUT,
    close_until_gone,
    document_window,
    end_program,
    is_white,
    program_environment,
    run_check,
    settings_without_welcome,
    settled,
    title_zoom,
    visible_window_titled,
    wait_for,
    white_bounds,
    write_png,
    xdotool,
)

DOCUMENT_NAME = 'Four Pages.pwd'
A4_RATIO = 210.0 / 297.0
A4_WIDTH_MM = 210.0
RULER_THICKNESS = 18
WHEEL_NOTCHES = 6


def log(message):
    print(f'program_window: {message}', flush=True)


def page_problems(rows):
    """What is wrong with the screenshot as a white page on the pasteboard; empty when nothing."""
    width, height = len(rows[0]) // 3, len(rows)
    bounds = white_bounds(rows)
    if bounds is None:
        return ['no white page shows']
    left, top, right, bottom = bounds
    page_width, page_height = right - left + 1, bottom - top + 1
    problems = []
    if page_height < 0.5 * height:
        problems.append(f'the white area is only {page_height} of {height} pixels high')
    ratio = page_width / page_height
    if abs(ratio - A4_RATIO) > 0.03:
        problems.append(f'the white area is {page_width} x {page_height}, not an A4 page\'s shape')
    white = sum(is_white(rows, x, y) for y in range(top, bottom + 1, 4) for x in range(left, right + 1, 4))
    sampled = len(range(top, bottom + 1, 4)) * len(range(left, right + 1, 4))
    if white < 0.6 * sampled:
        problems.append(f'only {white} of {sampled} sampled pixels of the page are white')
    edge = [rows[y][3 * x: 3 * x + 3] for y in (0, height - 1) for x in range(0, width, 7)]
    edge += [rows[y][3 * x: 3 * x + 3] for x in (0, width - 1) for y in range(0, height, 7)]
    if any(pixel == b'\xff\xff\xff' for pixel in edge):
        problems.append('the page reaches the window\'s edge: no pasteboard around it')
    if any(max(pixel) < 16 for pixel in edge):
        problems.append('the window\'s edge is black: the pasteboard was not drawn')
    return problems


def ruler_band(rows):
    """The rows of the horizontal ruler: the 18 rows above the pasteboard, found by walking up
    from the page's top left corner through the pasteboard's one colour; None when there is no
    such band."""
    bounds = white_bounds(rows)
    if bounds is None:
        return None
    left, top = bounds[0], bounds[1]
    x = left + 2
    pasteboard = rows[top - 2][3 * x: 3 * x + 3]
    y = top - 2
    while y > 0 and rows[y][3 * x: 3 * x + 3] == pasteboard:
        y -= 1
    return rows[max(0, y - RULER_THICKNESS + 1): y + 1] if y > RULER_THICKNESS else None


def ruler_problems(rows):
    """Empty when the horizontal ruler shows ticks and labels along its length."""
    band = ruler_band(rows)
    if band is None:
        return 'no horizontal ruler above the document view'
    width = len(band[0]) // 3
    marked = [x for x in range(width) if any(max(row[3 * x: 3 * x + 3]) < 100 for row in band)]
    # A label every centimetre: at 100 % and more, many dark columns spread along the ruler.
    if len(marked) < 40 or marked[-1] - marked[0] < width // 2:
        return f'the horizontal ruler shows only {len(marked)} marked columns'
    return ''


def check_mouse_marker(program, window, width, height, display):
    """The ruler's marker follows the mouse across the page: between two places of the mouse
    the ruler changes only at those two places."""
    rows = display.capture(window, width, height)
    left, top, right, bottom = white_bounds(rows)
    y = (top + bottom) // 2
    bands = []
    previous = wait_for('the ruler band', PAINT_TIMEOUT, lambda: ruler_band(display.capture(window, width, height)),
                        program)
    for x in (left + (right - left) // 3, left + 2 * (right - left) // 3):
        xdotool('mousemove', '--window', str(window), str(x), str(y))
        # The band once its marker has left the place it had before the move.
        band = wait_for(f'the ruler band with its marker at x {x}', PAINT_TIMEOUT,
                        lambda: (lambda b: b if b and b != previous else None)(
                            ruler_band(display.capture(window, width, height))), program)
        bands.append((x, band))
        previous = band
    (x1, first), (x2, second) = bands
    changed = [x for x in range(width)
               if any(a[3 * x: 3 * x + 3] != b[3 * x: 3 * x + 3] for a, b in zip(first, second))]
    stray = [x for x in changed if min(abs(x - x1), abs(x - x2)) > 3]
    if not changed or stray:
        raise Failure(f'moving the mouse from x {x1} to {x2} changed the ruler at {changed[:12]}')
    log(f'the ruler marker moved with the mouse from x {x1} to {x2}')


def check_wheel_zoom(program, window, width, height, display, work):
    """Ctrl with the wheel turned towards the user zooms out about the mouse: the title shows
    the new zoom, and the page is as wide as that share of its real width on this screen."""
    before = title_zoom(xdotool('getwindowname', str(window)))
    xdotool('mousemove', '--window', str(window), str(width // 2), str(height // 2))
    xdotool('keydown', 'ctrl')
    for _ in range(WHEEL_NOTCHES):
        xdotool('click', '5')
    xdotool('keyup', 'ctrl')

    def zoomed():
        zoom = title_zoom(xdotool('getwindowname', str(window)))
        return zoom if zoom is not None and zoom != before else None

    wait_for('zoom change in the title', PAINT_TIMEOUT, zoomed, program)
    last = {}

    def painted():
        # A busy machine may still be taking the later notches in: the title read with the
        # picture says which zoom the picture is meant to show.
        zoom = title_zoom(xdotool('getwindowname', str(window)))
        rows = display.capture(window, width, height)
        bounds = white_bounds(rows) if rows else None
        if bounds is None or zoom is None or title_zoom(xdotool('getwindowname', str(window))) != zoom:
            return None
        # The page at that zoom: its real width times the zoom at the screen's logical resolution.
        expected = A4_WIDTH_MM * zoom / 100.0 * SCREEN_DPI / 25.4
        last['rows'], last['width'], last['zoom'] = rows, bounds[2] - bounds[0] + 1, zoom
        # The title's zoom is rounded to a whole per cent.
        return abs(last['width'] - expected) <= 0.005 * A4_WIDTH_MM * SCREEN_DPI / 25.4 + 2
    try:
        wait_for('the page as wide as the zoom in the title says', PAINT_TIMEOUT, painted, program)
    finally:
        if 'rows' in last:
            write_png(work / 'zoomed.png', last['rows'])
    log(f'Ctrl+wheel zoomed from {before} % to {last["zoom"]} %: the page is {last["width"]} pixels wide')


def check_first_start(args, work, display):
    config = work / 'settings-fresh'
    shutil.rmtree(config, ignore_errors=True)
    output = open(work / 'pagewick-first-start.log', 'w')
    program = subprocess.Popen([args.program], stdout=output, stderr=subprocess.STDOUT,
                               env=program_environment(config))
    try:
        for words, shot in (('Welcome', 'welcome.png'), ('Choose a Task', 'task-chooser.png')):
            window = wait_for(f'window titled {words!r}', WINDOW_TIMEOUT,
                              lambda: visible_window_titled(program, words), program)
            geometry = dict(line.split('=', 1) for line in xdotool('getwindowgeometry', '--shell', str(window)).split())
            rows = wait_for(f'picture of the {words!r} window', PAINT_TIMEOUT,
                            lambda: display.capture(window, int(geometry['WIDTH']), int(geometry['HEIGHT'])), program)
            write_png(work / shot, rows)
            log(f'{xdotool("getwindowname", str(window))!r} showed; screenshot in {work / shot}')
            close_until_gone(display, program, words, f'the {words!r} window closed')
        try:
            status = program.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f'the program did not end within {EXIT_TIMEOUT} s of the task chooser closing')
        if status != 0:
            raise Failure(f'the program ended with status {status} after the task chooser closed')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def check_new_document_sheet(args, work, display):
    """Start-up action 2 without a document asks for the new document's settings; confirming
    them shows the new document's window, and closing that ends the program."""
    output = open(work / 'pagewick-new-document.log', 'w')
    program = subprocess.Popen([args.program], stdout=output, stderr=subprocess.STDOUT,
                               env=program_environment(settings_without_welcome(args, work, 'settings-new', 2)))
    try:
        window = wait_for("window titled 'New Document'", WINDOW_TIMEOUT,
                          lambda: visible_window_titled(program, 'New Document'), program)
        log(f'{xdotool("getwindowname", str(window))!r} showed')
        settled(window, program)
        xdotool('key', '--window', str(window), 'Return')
        document = wait_for("window titled 'Untitled-1'", WINDOW_TIMEOUT,
                            lambda: visible_window_titled(program, 'Untitled-1'), program)
        log(f'{xdotool("getwindowname", str(document))!r} showed')
        status = end_program(program, display, [document], 'the new document closing')
        if status != 0:
            raise Failure(f'the program ended with status {status} after the new document closed')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def check_document_window(args, work, display):
    document = work / DOCUMENT_NAME
    subprocess.run([args.driver, 'gen-book', '--pages', '4', str(document)], check=True, timeout=120)
    output = open(work / 'pagewick.log', 'w')
    program = subprocess.Popen([args.program, str(document)], stdout=output, stderr=subprocess.STDOUT,
                               env=program_environment(settings_without_welcome(args, work)))
    try:
        window = document_window(program)
        title = xdotool('getwindowname', str(window))
        log(f'window {window} titled {title!r}')
        if DOCUMENT_NAME not in title:
            raise Failure(f'the window title {title!r} does not name the document {DOCUMENT_NAME!r}')

        geometry = dict(line.split('=', 1) for line in xdotool('getwindowgeometry', '--shell', str(window)).split())
        width, height = int(geometry['WIDTH']), int(geometry['HEIGHT'])
        last = {}

        def painted():
            rows = display.capture(window, width, height)
            if rows is None:
                return None
            last['rows'] = rows
            return rows if not page_problems(rows) else None

        try:
            wait_for('white page on the pasteboard', PAINT_TIMEOUT, painted, program)
        except Failure as failure:
            if 'rows' not in last:
                raise Failure(f'{failure}: the window could not be read')
            raise Failure(f'{failure}: ' + '; '.join(page_problems(last['rows'])))
        finally:
            if 'rows' in last:
                write_png(work / 'screenshot.png', last['rows'])
                log(f'screenshot of {width} x {height} in {work / "screenshot.png"}')
        if '@ ' not in title:
            raise Failure(f'the window title {title!r} does not show the zoom')
        ruler_problem = ruler_problems(last['rows'])
        if ruler_problem:
            raise Failure(ruler_problem)
        check_mouse_marker(program, window, width, height, display)
        check_wheel_zoom(program, window, width, height, display, work)

        status = end_program(program, display, [window])
        if status != 0:
            raise Failure(f'the program ended with status {status} after its window closed')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def check_unreadable_document(args, work, display):
    """A missing document named on the command line is named in an alert; once the alert is
    dismissed the program, with nothing to show, ends with status 0."""
    missing = work / 'no such document.pwd'
    errors = work / 'pagewick-missing.log'
    with open(errors, 'w') as output:
        program = subprocess.Popen([args.program, str(missing)], stdout=subprocess.DEVNULL, stderr=output,
                                   env=program_environment(settings_without_welcome(args, work)))
    try:
        wait_for('the alert for the missing document', WINDOW_TIMEOUT,
                 lambda: visible_window_titled(program, 'could not be opened'), program)
        try:
            close_until_gone(display, program, 'could not be opened', 'the alert for the missing document closed')
            status = program.wait(timeout=EXIT_TIMEOUT)
        except (Failure, subprocess.TimeoutExpired):
            raise Failure('the program kept running after the alert for a document it could not read')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    if status != 0 or f'pagewick: {missing}: ' not in errors.read_text():
        raise Failure(f'a missing document gave status {status} and {errors.read_text()!r}')


def inside_display(args):
    work = pathlib.Path(args.work)
    # Autosaves of the runs stay in the work folder: none of another run is offered for recovery.
    os.environ['XDG_DATA_HOME'] = str(work / 'data')
    display = Display()
    try:
        check_document_window(args, work, display)
        check_unreadable_document(args, work, display)
        check_first_start(args, work, display)
        check_new_document_sheet(args, work, display)
    except Failure:
        for name in ('pagewick.log', 'pagewick-first-start.log', 'pagewick-new-document.log'):
            output = (work / name).read_text(errors='replace') if (work / name).exists() else ''
            log(f'the program wrote ({name}):\n' + (output or '(nothing)'))
        raise
    finally:
        display.close()
    log('the window showed the document with its rulers and their marker, zoomed with Ctrl and the wheel, and closed; a missing document was refused in an alert; '
        'a first start showed the welcome panel, then the task chooser; start-up action 2 showed the '
        'new-document sheet, and confirming it the new document')
    return 0


def main():
    return run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())


if __name__ == '__main__':
    sys.exit(main())
