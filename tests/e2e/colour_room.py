#!/usr/bin/env python3
"""View > Show Colours in the desktop program under a window manager (openbox) on a virtual
screen 1,000 pixels high, with the inspector's Shape, Stroke and Fill palettes open as in a real
job: the colour panel makes room for itself as View > Arrange Windows > "Document, Inspectors and
Colours" does, the inspector shortened to end above it, so that no well the panel serves lies
under it; the panel's frame lies wholly on the screen, its basic swatches in view without a
scroll, and a click in the inspector leaves it in view. Hidden again, it gives the inspector its
height back.

usage: colour_room.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import ctypes
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from colour_panel import BANNER_EDGES, BANNER_HEIGHT, banner_rows, overlap, settled_frame  # noqa: E402

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1000
SCREEN = f'-screen 0 {SCREEN_WIDTH}x{SCREEN_HEIGHT}x24 -ardelay 100000'
PANEL_TITLE = 'Colours'
INSPECTOR_TITLE = 'Inspector'
# The inspector's palettes in their order; the ones a real job keeps open.
SHAPE, STROKE, FILL = 2, 4, 5
OPEN = (SHAPE, STROKE, FILL)


def log(message):
    print(f'colour_room: {message}', flush=True)


def root_window(display):
    display.x.XDefaultRootWindow.restype = ctypes.c_ulong
    display.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    return display.x.XDefaultRootWindow(display.display)


def swatch_rows(rows):
    """The rows of a picture that cross a grid of swatches: at least six runs of one saturated
    colour, each a dozen pixels long and each of another colour. The chooser's colour field
    changes its hue every pixel or two, its luminance strip and its sample are one run each."""
    found = []
    for y, row in enumerate(rows):
        colours = set()
        x, width = 0, len(row) // 3
        while x < width:
            pixel = row[3 * x: 3 * x + 3]
            start = x
            while x < width and row[3 * x: 3 * x + 3] == pixel:
                x += 1
            if x - start >= 12 and max(pixel) - min(pixel) > 60:
                colours.add(pixel)
        if len(colours) >= 6:
            found.append(y)
    return found


def open_palettes(display, inspector, program, work):
    """Leaves the Shape, Stroke and Fill palettes open and the ones above them closed, lowest
    first, so that the banners above keep their places."""
    for index in reversed(range(FILL + 1)):
        rows = pw.still_picture(display, inspector, 'the inspector settled', program)
        banners = banner_rows(rows)
        if len(banners) <= FILL:
            pw.write_png(work / 'inspector-banners.png', rows)
            raise pw.Failure(f'the inspector shows {len(banners)} palette banners, not {FILL + 1} '
                             '(inspector-banners.png)')
        is_open = rows[banners[index]][15:18] == BANNER_EDGES[1]
        if is_open == (index in OPEN):
            continue
        pw.xdotool('mousemove', '--window', str(inspector), '40', str(banners[index] - BANNER_HEIGHT // 2))
        pw.xdotool('click', '1')
        pw.still_picture(display, inspector, f'palette {index} opened or closed', program, unlike=rows)
    return pw.still_picture(display, inspector, 'the inspector with three palettes open', program)


def check(args, work, display):
    document = pw.make_rectangle_document(args, work)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, work, [document], config) as program:
        inspector = int(pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT,
                                    lambda: pw.visible_window_titled(program, INSPECTOR_TITLE), program))
        window = pw.document_window(program)
        column = settled_frame(inspector, program, 'the inspector')
        log(f'document window {settled_frame(window, program, "the document window")}, inspector {column}')

        # The rectangle selected: the inspector's palettes show it; Shape, Stroke and Fill opened.
        rows = pw.still_picture(display, window, 'the document drawn', program)
        bounds = pw.red_bounds(rows)
        if bounds is None:
            raise pw.Failure('the red rectangle does not show in the document window')
        pw.work_in(window)
        pw.Pointer(window).click(((bounds[0] + bounds[2]) // 2, (bounds[1] + bounds[3]) // 2))
        open_palettes(display, inspector, program, work)
        pw.screen_shot(display, work, 'palettes-open', (SCREEN_WIDTH, SCREEN_HEIGHT))

        pw.press(window, 'ctrl+shift+c')
        panel = int(pw.wait_for('the colour panel', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, PANEL_TITLE), program))
        panel_frame = settled_frame(panel, program, 'the colour panel')
        shortened = settled_frame(inspector, program, 'the inspector beside the colour panel')
        screen = pw.screen_shot(display, work, 'colours-shown', (SCREEN_WIDTH, SCREEN_HEIGHT))
        log(f'colour panel {panel_frame}, inspector {shortened}')
        # The window manager's one-point border may lie past the edge, as the inspector's does.
        x, y, width, height = panel_frame
        if x < -1 or y < 0 or x + width > SCREEN_WIDTH + 1 or y + height > SCREEN_HEIGHT + 1:
            raise pw.Failure(f'the colour panel\'s frame {panel_frame} reaches off the {SCREEN_WIDTH} x '
                             f'{SCREEN_HEIGHT} screen (colours-shown.png)')
        shared = overlap(panel_frame, shortened)
        if shared:
            raise pw.Failure(f'the colour panel {panel_frame} lies over {shared} of the inspector {shortened} '
                             '(colours-shown.png)')
        # The inspector's wells show on the screen: the fill's red among them.
        inspector_part = [row[3 * max(shortened[0], 0): 3 * (shortened[0] + shortened[2])]
                          for row in screen[max(shortened[1], 0): shortened[1] + shortened[3]]]
        if pw.red_bounds(inspector_part) is None:
            raise pw.Failure('the Fill palette\'s red well does not show in the inspector (colours-shown.png)')
        panel_part = [row[3 * max(x, 0): 3 * (x + width)] for row in screen[max(y, 0): y + height]]
        if not swatch_rows(panel_part):
            raise pw.Failure('the colour panel shows no basic swatches without a scroll (colours-shown.png)')
        log('the colour panel opened below the shortened inspector, wholly on the screen, its swatches in view, '
            'the Fill well beside it (colours-shown.png)')

        # A click in the inspector (on its lowest part, clear of any control) leaves the panel
        # in view.
        pw.xdotool('mousemove', '--window', str(inspector), str(shortened[2] // 2), str(pw.window_size(inspector)[1] - 3))
        pw.xdotool('click', '1')
        root = root_window(display)

        def panel_in_view():
            rows = display.capture(root, width - 2, height - 2, max(x, 0) + 1, max(y, 0) + 1)
            return rows if rows and swatch_rows(rows) else None
        pw.stays('the colour panel hidden by a click in the inspector', 1.0, lambda: not panel_in_view(), program)
        pw.screen_shot(display, work, 'inspector-clicked', (SCREEN_WIDTH, SCREEN_HEIGHT))
        log('a click in the inspector left the colour panel in view (inspector-clicked.png)')

        # Hidden, the panel gives the inspector its height back.
        pw.press(window, 'ctrl+shift+c')
        pw.wait_for('the colour panel hidden', pw.WINDOW_TIMEOUT,
                    lambda: pw.visible_window_titled(program, PANEL_TITLE) is None, program)
        pw.wait_for('the inspector at its height again', pw.WINDOW_TIMEOUT,
                    lambda: settled_frame(inspector, program, 'the inspector') == column, program)
        log('hidden, the colour panel gave the inspector its height back')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def inside_display(args):
    pw.check_on_display(args, check, log, with_window_manager=True)
    log('Show Colours made room below the inspector on a screen 1,000 pixels high')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, screen=SCREEN)


if __name__ == '__main__':
    sys.exit(main())
