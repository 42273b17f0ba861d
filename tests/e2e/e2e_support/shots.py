"""Screenshots: a window's or the screen's pixels read through libX11 with ctypes, written as
PNG files with the standard library for a look afterwards, and what the checks look for in them."""
import ctypes
import os
import struct
import zlib

import time

from .program import PAINT_TIMEOUT, SCREEN_HEIGHT, SCREEN_WIDTH, Failure, wait_for
from .windows import window_frame, window_size

# How long a picture must stay the same to count as settled.
SETTLE_SECONDS = 1.0
# Pixels two pictures of a settled window may differ by: a text field's blinking caret.
CARET_PIXELS = 40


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
        # No key of this display ever repeats. A key can stay down in the server: `xdotool key
        # --window` sends the release to the window alone when it is no longer the focus, as when
        # the key closed it. Once the server's repeat delay had passed, minutes later, that key
        # repeated into whatever window had the keyboard: a stray Escape dismissed a later start's
        # welcome panel and task chooser, and the program, rightly, ended.
        x.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        x.XAutoRepeatOff(self.display)
        x.XSync(self.display, 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def keys_down(self):
        """The key codes the server holds down now."""
        keys = (ctypes.c_char * 32)()
        self.x.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        self.x.XQueryKeymap(self.display, keys)
        return [index * 8 + bit for index, byte in enumerate(bytes(keys)) for bit in range(8) if byte & (1 << bit)]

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


def write_red_png(path, width=60, height=40):
    """A red picture, written with the standard library."""
    raw = b''.join(b'\0' + b'\xff\0\0' * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    path.write_bytes(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                     chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def shot(display, window, work, name):
    """The window's pixels, written to work/name.png, once they can be read."""
    width, height = window_size(window)
    rows = wait_for(f'a picture of {name}', PAINT_TIMEOUT, lambda: display.capture(window, width, height))
    write_png(work / f'{name}.png', rows)
    return rows


def differing_pixels(first, second):
    """How many pixels differ between two pictures of one size."""
    count = 0
    for a, b in zip(first, second):
        if a != b:
            count += sum(1 for x in range(0, len(a), 3) if a[x: x + 3] != b[x: x + 3])
    return count


def still_picture(display, window, what, program=None, box=None, allowed=CARET_PIXELS, unlike=None):
    """The window's pixels (or those of box: x, y, width, height) once two pictures
    SETTLE_SECONDS apart agree but for a blinking caret, and, when given, differ from `unlike`
    by more than that: the window has done what it was asked, however long a busy machine
    takes. `what` says what is waited for."""
    def picture():
        if box is not None:
            return display.capture(window, box[2], box[3], box[0], box[1])
        width, height = window_size(window)
        return display.capture(window, width, height)

    def probe():
        first = picture()
        time.sleep(SETTLE_SECONDS)
        second = picture()
        if first is None or second is None or len(first) != len(second):
            return None
        if differing_pixels(first, second) > allowed:
            return None
        if unlike is not None and len(unlike) == len(second) and differing_pixels(unlike, second) <= allowed:
            return None
        return second
    return wait_for(what, PAINT_TIMEOUT, probe, program)


def picture(display, window):
    """The window's pixels now, for still_picture's `unlike`; None when they cannot be read."""
    width, height = window_size(window)
    return display.capture(window, width, height)


# The height of a document window's bottom bar, which holds the page bar.
BOTTOM_BAR = 34


def page_bar(display, window, work, name, unlike=None):
    """The bottom bar of the document window (its page bar says which page is shown), settled
    (and, when given, unlike that picture of it); written to work/name.png."""
    _, _, width, height = window_frame(window)
    rows = still_picture(display, window, f'the page bar settled ({name})', box=(0, height - BOTTOM_BAR, width, BOTTOM_BAR),
                         allowed=0, unlike=unlike)
    write_png(work / f'{name}.png', rows)
    return rows


def screen_shot(display, work, name, size=(SCREEN_WIDTH, SCREEN_HEIGHT)):
    """The whole screen (of that width and height, when not the usual one), menus included
    (they are windows of their own), written to work/name.png."""
    display.x.XDefaultRootWindow.restype = ctypes.c_ulong
    display.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    root = display.x.XDefaultRootWindow(display.display)
    rows = wait_for(f'a picture of {name}', PAINT_TIMEOUT,
                    lambda: display.capture(root, *size))
    write_png(work / f'{name}.png', rows)
    return rows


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


def dark_pixels(rows, box):
    """How many pixels of the box (left, top, right, bottom; right and bottom outside) are dark."""
    left, top, right, bottom = box
    count = 0
    for y in range(top, bottom):
        row = rows[y]
        for x in range(left, right):
            if sum(row[3 * x: 3 * x + 3]) < 3 * 100:
                count += 1
    return count


TOOLKIT_BUTTONS = 12
POINTER_BUTTON = 0
BOX_BUTTON = 3
# The tool-kit's buttons are framed in this grey; the frame's top edge is one run per button.
FRAME_GREY = range(150, 200)


def is_frame(rows, x, y):
    r, g, b = rows[y][3 * x: 3 * x + 3]
    return r == g == b and r in FRAME_GREY


def toolkit_buttons(rows):
    """The centres of the tool-kit's buttons, left to right: the first row from the top that
    shows exactly TOOLKIT_BUTTONS runs of frame grey at least 20 pixels long holds their top
    edges."""
    width = len(rows[0]) // 3
    for y in range(len(rows) // 4):
        runs, x = [], 0
        while x < width:
            if is_frame(rows, x, y):
                start = x
                while x < width and is_frame(rows, x, y):
                    x += 1
                if x - start >= 20:
                    runs.append((start, x))
            x += 1
        if len(runs) == TOOLKIT_BUTTONS:
            bottom = y + 1
            while bottom < len(rows) and not is_frame(rows, runs[0][0] + 5, bottom):
                bottom += 1
            return [((a + b) // 2, (y + bottom) // 2) for a, b in runs]
    return None
