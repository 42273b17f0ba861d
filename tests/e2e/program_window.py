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
Standard library only; the X calls go through libX11 with ctypes.
"""
import argparse
import contextlib
import ctypes
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

# Generous limits: a loaded two-core machine may take long to start the program and draw.
WINDOW_TIMEOUT = 120
PAINT_TIMEOUT = 60
EXIT_TIMEOUT = 60
# The server never repeats a key on its own: on a busy machine xdotool's release of a key can
# come late enough for a repeat, and a stray Return then answers the next dialog.
SCREEN = '-screen 0 1280x1024x24 -ardelay 100000'
DOCUMENT_NAME = 'Four Pages.pwd'
A4_RATIO = 210.0 / 297.0
A4_WIDTH_MM = 210.0
RULER_THICKNESS = 18
# A program built with the sanitizers (PW_SANITIZED_PROGRAM=1, set by the build) runs a few
# times slower than the one a user gets: a check of how long the window may pause allows it
# that much more, and still finds a window that freezes.
SANITIZER_SLOWDOWN = 3 if os.environ.get('PW_SANITIZED_PROGRAM') == '1' else 1
# The logical resolution the program is told to use, so that 100 % is a known size.
SCREEN_DPI = 96
WHEEL_NOTCHES = 6


class Failure(Exception):
    pass


def log(message):
    print(f'program_window: {message}', flush=True)


# ----------------------------------------------------------------------------------------
# X11 through ctypes: reading a window's pixels and asking it to close as a window manager does.

class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong),
                ('message_type', ctypes.c_ulong), ('format', ctypes.c_int),
                ('data', ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [('xclient', XClientMessageEvent), ('pad', ctypes.c_long * 24)]


class XErrorEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('display', ctypes.c_void_p), ('resourceid', ctypes.c_ulong),
                ('serial', ctypes.c_ulong), ('error_code', ctypes.c_ubyte),
                ('request_code', ctypes.c_ubyte), ('minor_code', ctypes.c_ubyte)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XErrorEvent))
CLIENT_MESSAGE = 33
Z_PIXMAP = 2


class Display:
    def __init__(self):
        try:
            self.x = ctypes.cdll.LoadLibrary('libX11.so.6')
        except OSError as error:
            raise Failure(f'libX11 cannot be loaded ({error}): install libx11-6')
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(XEvent)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
        # A window that goes away between two calls is an error to report, not a reason to exit.
        self.errors = []
        self.handler = X_ERROR_HANDLER(lambda _d, event: self.errors.append(event.contents.error_code) or 0)
        x.XSetErrorHandler(self.handler)
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise Failure(f'cannot open the X display {os.environ.get("DISPLAY")!r}')

    def close(self):
        self.x.XCloseDisplay(self.display)

    def capture(self, window, width, height, x=0, y=0):
        """The pixels of the window's rectangle at (x, y) as rows of (red, green, blue) bytes;
        None when they cannot be read."""
        image = self.x.XGetImage(self.display, window, x, y, width, height, 0xFFFFFFFF, Z_PIXMAP)
        self.x.XSync(self.display, 0)
        if not image:
            return None
        # The image's pixels are Xlib's, not Python's: a check that polls for minutes would
        # otherwise keep every picture it took.
        try:
            img = image.contents
            if img.bits_per_pixel != 32 or img.red_mask != 0xFF0000 or img.blue_mask != 0xFF:
                raise Failure(f'unexpected pixel format: {img.bits_per_pixel} bits, masks '
                              f'{img.red_mask:x} {img.green_mask:x} {img.blue_mask:x}')
            raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            rows_count, row_bytes, columns = img.height, img.bytes_per_line, img.width
        finally:
            self.x.XDestroyImage(image)
        rows = []
        for y in range(rows_count):
            line = raw[y * row_bytes: y * row_bytes + 4 * columns]
            rgb = bytearray(3 * columns)
            rgb[0::3] = line[2::4]
            rgb[1::3] = line[1::4]
            rgb[2::3] = line[0::4]
            rows.append(bytes(rgb))
        return rows

    def ask_to_close(self, window):
        """WM_DELETE_WINDOW, as a window manager sends it when the user closes the window."""
        protocols = self.x.XInternAtom(self.display, b'WM_PROTOCOLS', 0)
        delete = self.x.XInternAtom(self.display, b'WM_DELETE_WINDOW', 0)
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = delete
        event.xclient.data[1] = 0
        if not self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event)):
            raise Failure('the close request could not be sent')
        self.x.XSync(self.display, 0)


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    width, height = len(rows[0]) // 3, len(rows)
    raw = b''.join(b'\0' + row for row in rows)
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))
    path.write_bytes(png)


# ----------------------------------------------------------------------------------------
# What the screenshot must show.

def is_white(rows, x, y):
    return rows[y][3 * x: 3 * x + 3] == b'\xff\xff\xff'


def white_bounds(rows, least_run=100):
    """(left, top, right, bottom) of the white pixels of the rows that hold a white run at least
    least_run pixels long (the page, not the white of a text field in a bar), inclusive; None
    when there is none."""
    width = len(rows[0]) // 3
    xs, ys = [], []
    for y, row in enumerate(rows):
        white = [x for x in range(width) if row[3 * x: 3 * x + 3] == b'\xff\xff\xff']
        if not white:
            continue
        run, longest = 1, 1
        for previous, x in zip(white, white[1:]):
            run = run + 1 if x == previous + 1 else 1
            longest = max(longest, run)
        if longest >= least_run:
            ys.append(y)
            xs.extend((white[0], white[-1]))
    if not ys:
        return None
    return min(xs), min(ys), max(xs), max(ys)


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
    for x in (left + (right - left) // 3, left + 2 * (right - left) // 3):
        xdotool('mousemove', '--window', str(window), str(x), str(y))
        time.sleep(0.5)
        band = wait_for('ruler band', PAINT_TIMEOUT, lambda: ruler_band(display.capture(window, width, height)),
                        program)
        bands.append((x, band))
    (x1, first), (x2, second) = bands
    changed = [x for x in range(width)
               if any(a[3 * x: 3 * x + 3] != b[3 * x: 3 * x + 3] for a, b in zip(first, second))]
    stray = [x for x in changed if min(abs(x - x1), abs(x - x2)) > 3]
    if not changed or stray:
        raise Failure(f'moving the mouse from x {x1} to {x2} changed the ruler at {changed[:12]}')
    log(f'the ruler marker moved with the mouse from x {x1} to {x2}')


def title_zoom(title):
    match = re.search(r'@ (\d+)%', title)
    return int(match.group(1)) if match else None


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


# ----------------------------------------------------------------------------------------

def wait_for(what, timeout, probe, program=None):
    """Calls probe until it returns something true, failing after timeout seconds or as soon
    as the program has ended."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if program is not None and program.poll() is not None:
            raise Failure(f'the program ended (status {program.returncode}) while waiting for {what}')
        if time.monotonic() > deadline:
            raise Failure(f'no {what} after {timeout} s')
        time.sleep(0.2)


def xdotool(*arguments):
    result = subprocess.run(['xdotool', *arguments], capture_output=True, text=True, timeout=30)
    return result.stdout.strip() if result.returncode == 0 else ''


def program_environment(config=None):
    environment = dict(os.environ)
    environment['QT_QPA_PLATFORM'] = 'xcb'
    environment['QT_FONT_DPI'] = str(SCREEN_DPI)
    if config is not None:
        environment['XDG_CONFIG_HOME'] = str(config)
    return environment


def settings_without_welcome(args, work, name='settings-no-welcome', startup_action=None):
    """A settings folder of its own in which the welcome panel has been switched off (and the
    start-up action set, when given)."""
    config = work / name
    dump = subprocess.run([args.program, '--dump-defaults'], capture_output=True, text=True, timeout=120,
                          env=program_environment(config), check=True).stdout
    keys = [line.split('=', 1)[0] for line in dump.splitlines() if line.startswith('ShowWelcomeScreenAtStartup')]
    if len(keys) != 1:
        raise Failure(f'the registered defaults name {len(keys)} welcome switches')
    settings = f'[General]\n{keys[0]}=false\n'
    if startup_action is not None:
        if not any(line.startswith('StartupAction=') for line in dump.splitlines()):
            raise Failure('the registered defaults have no StartupAction')
        settings += f'StartupAction={startup_action}\n'
    (config / 'pagewick').mkdir(parents=True, exist_ok=True)
    (config / 'pagewick' / 'pagewick.ini').write_text(settings)
    return config


def document_window(program):
    """Waits for the program's visible document window (its title reads "name: View n @ z%"),
    passing over the inspector panel and any other window the program shows, and for it to
    stand still."""
    window = int(wait_for('visible document window of the program', WINDOW_TIMEOUT,
                          lambda: visible_window_titled(program, ': View '), program))
    return settled(window, program)


def window_manager_running():
    result = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], capture_output=True, text=True,
                            timeout=30)
    return 'window id' in result.stdout


def settled(window, program):
    """The window once it stands still. Under a window manager that is once it is framed and
    its place and size stay the same for half a second: the program moves a window whose frame
    put its title bar off the screen, and shortens one the frame made taller than the screen, as
    soon as it learns the frame, so a size read before that would no longer fit the window."""
    managed = window_manager_running()

    def still():
        first = xdotool('getwindowgeometry', '--shell', str(window))
        if managed:
            extents = subprocess.run(['xprop', '-id', str(window), '_NET_FRAME_EXTENTS'], capture_output=True,
                                     text=True, timeout=30)
            if '=' not in extents.stdout:
                return None
        time.sleep(0.5)
        return bool(first) and first == xdotool('getwindowgeometry', '--shell', str(window))
    wait_for(f'window {window} framed and still', WINDOW_TIMEOUT, still, program)
    return window


def visible_window_titled(program, words):
    """The program's visible window whose title holds `words`; None while there is none."""
    for window in xdotool('search', '--onlyvisible', '--pid', str(program.pid)).split():
        if words in xdotool('getwindowname', window):
            return int(window)
    return None


def end_program(program, display, windows, what='its windows closing'):
    """Closes the document windows as a user does and waits for the program to end: a save
    review that comes up is answered Don't Save (Alt+N), and the task chooser shown once the
    last document has closed is closed too. Returns the exit status."""
    for window in windows:
        display.ask_to_close(window)
    deadline = time.monotonic() + EXIT_TIMEOUT
    while program.poll() is None:
        if time.monotonic() > deadline:
            raise Failure(f'the program did not end within {EXIT_TIMEOUT} s of {what}')
        review = visible_window_titled(program, 'Save Changes')
        if review:
            xdotool('windowfocus', '--sync', str(review))
            xdotool('key', '--window', str(review), 'alt+n')
        chooser = visible_window_titled(program, 'Choose a Task')
        if chooser:
            display.ask_to_close(chooser)
        time.sleep(0.2)
    return program.returncode


def stop(process):
    """Kills a process of the check that is still running and waits for it."""
    if process is not None and process.poll() is None:
        process.kill()
        process.wait()


@contextlib.contextmanager
def running_program(args, work, files=(), config=None, environment=None, name='pagewick.log', mode='w'):
    """The program started on files, its output in work/name (mode 'a' adds to it), with the
    settings folder config (by default one without the welcome panel) and the further environment
    variables given. Whatever is still running when the block ends, the program and the helper
    programs started for it (drag_source), is killed, and the output file closed."""
    if config is None:
        config = settings_without_welcome(args, work)
    output = open(work / name, mode)
    environment_of_program = program_environment(config)
    environment_of_program.update(environment or {})
    try:
        program = subprocess.Popen([args.program, *map(str, files)], stdout=output, stderr=subprocess.STDOUT,
                                   env=environment_of_program)
    except BaseException:
        output.close()
        raise
    program.log = output
    program.helpers = []
    try:
        yield program
    finally:
        for process in (program, *program.helpers):
            stop(process)
        for helper in program.helpers:
            helper.log.close()
        output.close()


def drag_source(args, work, program, picture, name='drag-source'):
    """Starts the small drag-source program (another program to drag from) on picture, its output
    in work/name.log, and waits for its window; it is stopped with the program. Returns the
    drag source and its window."""
    output = open(work / f'{name}.log', 'w')
    source = subprocess.Popen([args.drag_source, str(picture)], stdout=output, stderr=subprocess.STDOUT,
                              env=program_environment())
    source.log = output
    program.helpers.append(source)
    window = int(wait_for('the drag source window', WINDOW_TIMEOUT,
                          lambda: xdotool('search', '--onlyvisible', '--pid', str(source.pid)).split('\n')[0],
                          source))
    return source, window


def window_origin(window):
    """The window's top left corner on the screen."""
    found = dict(line.split('=', 1) for line in xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(found['X']), int(found['Y'])


def drag(start, end, steps=12):
    """A drag with the left button from start to end (screen points) in steps mouse moves."""
    xdotool('mousemove', str(start[0]), str(start[1]))
    xdotool('mousedown', '1')
    for step in range(1, steps + 1):
        x = start[0] + round((end[0] - start[0]) * step / steps)
        y = start[1] + round((end[1] - start[1]) * step / steps)
        xdotool('mousemove', str(x), str(y))
        time.sleep(0.03)
    xdotool('mouseup', '1')


def drop(window, source_window, page, lower=0):
    """Drags from the drag source's window onto the middle of the page (the white bounds in the
    window), or that many pixels below it; returns the screen point dropped on."""
    origin = window_origin(window)
    source = window_origin(source_window)
    target = (origin[0] + (page[0] + page[2]) // 2, origin[1] + (page[1] + page[3]) // 2 + lower)
    drag((source[0] + 40, source[1] + 40), target, steps=30)
    return target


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
            display.ask_to_close(window)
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
        alert = wait_for('the alert for the missing document', WINDOW_TIMEOUT,
                         lambda: visible_window_titled(program, 'could not be opened'), program)
        display.ask_to_close(alert)
        try:
            status = program.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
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


def under_xvfb(args, script=__file__, tools=(), options=()):
    """Runs the script again inside xvfb-run, on a display number of its own (-a); tools are the
    further programs the check needs, options its further command-line options."""
    missing = [tool for tool in ('xvfb-run', 'Xvfb', 'xauth', 'xdotool', 'xprop', *tools) if not shutil.which(tool)]
    if missing:
        raise Failure(f'{", ".join(missing)} not found: install them with tools/install-deps.sh')
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    command = ['xvfb-run', '-a', '-e', str(work / 'xvfb.log'), '-s', SCREEN, sys.executable, str(script),
               '--inside', '--program', args.program, '--driver', args.driver, '--work', args.work]
    for option in options:
        command += [f'--{option}', getattr(args, option.replace('-', '_'))]
    return subprocess.run(command).returncode


def run_check(description, inside_display, script, say, tools=(), options=()):
    """The command line of a check of the program: run under xvfb-run, it runs itself again with
    --inside on the virtual display, where inside_display does the checking."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument('--program', required=True)
    parser.add_argument('--driver', required=True)
    parser.add_argument('--work', required=True)
    for option in options:
        parser.add_argument(f'--{option}', required=True)
    parser.add_argument('--inside', action='store_true', help=argparse.SUPPRESS)
    args = parser.parse_args()
    try:
        return inside_display(args) if args.inside else under_xvfb(args, script, tools, options)
    except (Failure, subprocess.SubprocessError) as failure:
        say(f'FAILED: {failure}')
        return 1


@contextlib.contextmanager
def window_manager(work):
    """A small window manager (openbox) on the virtual display while the block runs: windows get
    frames, are placed and activated as on a desktop, so that what depends on a window's place on
    the screen is checked too. Its output goes to work/openbox.log."""
    if not shutil.which('openbox'):
        raise Failure('openbox not found: install it with tools/install-deps.sh')
    ready = (work / 'openbox-ready').resolve()
    ready.unlink(missing_ok=True)
    output = open(work / 'openbox.log', 'w')
    manager = subprocess.Popen(['openbox', '--sm-disable', '--startup', f'touch "{ready}"'], stdout=output,
                               stderr=subprocess.STDOUT)
    try:
        wait_for('the window manager', WINDOW_TIMEOUT, ready.exists, manager)
        yield manager
    finally:
        manager.terminate()
        try:
            manager.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            manager.kill()
            manager.wait()
        output.close()


def check_on_display(args, check, say, with_window_manager=False):
    """Runs check(args, work, display) on the virtual display with the program's data kept in the
    work folder, under a window manager when asked; on a failure the program's own output is
    shown too."""
    work = pathlib.Path(args.work)
    os.environ['XDG_DATA_HOME'] = str(work / 'data')
    display = Display()
    try:
        if with_window_manager:
            with window_manager(work):
                check(args, work, display)
        else:
            check(args, work, display)
    except Failure:
        output = (work / 'pagewick.log').read_text(errors='replace') if (work / 'pagewick.log').exists() else ''
        say('the program wrote:\n' + (output or '(nothing)'))
        raise
    finally:
        display.close()
    return 0


def main():
    return run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
