#!/usr/bin/env python3
"""The appearance switched while the program runs, under a virtual X server (xvfb-run) and a
small window manager: started light on a document with the inspector panel shown, the program
is switched to dark and back to light from View > Appearance. After each switch the document
window and the inspector look as they do when the program is started in that appearance: no
bar, palette or label keeps a colour of the appearance it was made in.

usage: appearance_switch.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots (started-light, switched-dark, switched-light, started-dark, and where a
switched look differs from the started one, a picture of the differences), the document and the
program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)

PANEL_TITLE = 'Inspector'
LIGHT, DARK = 1, 2
# The items of View > Appearance from its first: Follow the Desktop, Light, Dark.
ITEM_STEPS = {LIGHT: 1, DARK: 2}
SETTLE_SECONDS = 1.0
# In the document window, right of the side bar and the vertical ruler, below the horizontal one,
# left of the page.
PASTEBOARD = (205, 145)
# A channel that differs by less is the same colour drawn a hair differently (antialiasing).
CHANNEL_TOLERANCE = 24
# A label of a few letters in a stale colour differs in a hundred pixels or more.
MOST_DIFFERENT_PIXELS = 40


def log(message):
    print(f'appearance_switch: {message}', flush=True)


def geometry(window):
    values = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])


def capture(display, window, work, name):
    _, _, width, height = geometry(window)
    rows = display.capture(window, width, height)
    if rows is None:
        raise pw.Failure(f'the pixels of window {window} cannot be read')
    pw.write_png(work / f'{name}.png', rows)
    return rows


def settled(display, window, work, name, program):
    """The window's pixels once two captures a moment apart agree."""
    def probe():
        first = capture(display, window, work, name)
        time.sleep(SETTLE_SECONDS)
        second = capture(display, window, work, name)
        return second if first == second else None
    return pw.wait_for(f'the {name} picture settled', pw.PAINT_TIMEOUT, probe, program)


def settings(args, work, appearance, name):
    """A settings folder of its own for each run: a window placed where an earlier run left it
    would not be where a first start puts it."""
    config = pw.settings_without_welcome(args, work, name=f'settings-{name}')
    ini = config / 'pagewick' / 'pagewick.ini'
    ini.write_text(ini.read_text() + f'AppAppearance={appearance}\n')
    return config


def windows_of(program):
    window = pw.document_window(program)
    panel = int(pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT,
                            lambda: pw.visible_window_titled(program, PANEL_TITLE), program))
    pw.xdotool('windowfocus', '--sync', str(window))
    # The zoom a document opens at fits the window as the window manager framed it, which may
    # settle a moment earlier or later: the pictures compared are taken at one zoom, with the
    # first page brought into the view as going to a page brings it.
    pw.xdotool('key', '--clearmodifiers', 'ctrl+0')
    pw.xdotool('key', '--clearmodifiers', 'ctrl+Next')
    pw.xdotool('key', '--clearmodifiers', 'ctrl+Prior')
    point_at_pasteboard(window)
    return window, panel


def point_at_pasteboard(window):
    """The pointer on the pasteboard left of the page, at one place in every run, no key held:
    the rulers' marker and the tool's hints in the information bar follow what the pointer is
    over and the modifier keys (a tap of Shift tells the tool that the menu's Alt is up again)."""
    pw.xdotool('key', '--clearmodifiers', 'shift')
    pw.xdotool('mousemove', '--window', str(window), str(PASTEBOARD[0] + 5), str(PASTEBOARD[1] + 5))
    time.sleep(0.2)
    pw.xdotool('mousemove', '--window', str(window), *map(str, PASTEBOARD))


def looks(display, work, program, windows, name):
    window, panel = windows
    return {'window': settled(display, window, work, f'{name}-window', program),
            'inspector': settled(display, panel, work, f'{name}-inspector', program)}


def choose_appearance(window, appearance):
    """View > Appearance > Light or Dark, from the keyboard as a user without a mouse goes."""
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('key', '--clearmodifiers', 'alt+v')
    time.sleep(0.3)
    pw.xdotool('key', 'p')
    time.sleep(0.3)
    for _ in range(ITEM_STEPS[appearance]):
        pw.xdotool('key', 'Down')
    pw.xdotool('key', 'Return')


def setting(config, key):
    for line in (config / 'pagewick' / 'pagewick.ini').read_text().splitlines():
        if line.startswith(f'{key}='):
            return line.split('=', 1)[1]
    return None


def differences(seen, wanted, work, name):
    """The pixels in which two pictures of one window differ; a picture of them (red on the
    seen picture, greyed) is left in the work folder when there are any."""
    if len(seen) != len(wanted) or len(seen[0]) != len(wanted[0]):
        raise pw.Failure(f'{name}: the window is {len(seen[0]) // 3} x {len(seen)} after the switch but '
                         f'{len(wanted[0]) // 3} x {len(wanted)} when started so')
    count = 0
    box = None
    marked = []
    for y, (a, b) in enumerate(zip(seen, wanted)):
        row = bytearray(a)
        for x in range(0, len(a), 3):
            if max(abs(a[x + i] - b[x + i]) for i in range(3)) > CHANNEL_TOLERANCE:
                count += 1
                row[x:x + 3] = b'\xff\x00\x00'
                px = x // 3
                box = (px, y, px, y) if box is None else (min(box[0], px), min(box[1], y), max(box[2], px),
                                                          max(box[3], y))
            else:
                grey = sum(row[x:x + 3]) // 6 + 64
                row[x:x + 3] = bytes((grey, grey, grey))
        marked.append(bytes(row))
    if count:
        pw.write_png(work / f'{name}-differences.png', marked)
    return count, box


def compare(switched, started, work, what):
    for part in ('window', 'inspector'):
        count, box = differences(switched[part], started[part], work, f'{what}-{part}')
        log(f'{what}: the {part} differs from a start in that appearance in {count} pixels'
            + (f' within {box}' if box else ''))
        if count > MOST_DIFFERENT_PIXELS:
            raise pw.Failure(f'{what}: the {part} differs from a start in that appearance in {count} pixels '
                             f'within {box} (see {what}-{part}-differences.png)')


def check(args, work, display):
    document = work / 'Four Pages.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', '4', str(document)], check=True, timeout=120)
    started = {}
    for appearance, name in ((LIGHT, 'light'), (DARK, 'dark')):
        with pw.running_program(args, work, [document], settings(args, work, appearance, f'started-{name}'),
                                name=f'pagewick-{name}.log') as program:
            windows = windows_of(program)
            started[appearance] = looks(display, work, program, windows, f'started-{name}')
            pw.end_program(program, display, [windows[0]], 'its document window closing')
    log('the program started light and dark on the document')

    config = settings(args, work, LIGHT, 'switched')
    with pw.running_program(args, work, [document], config, name='pagewick.log') as program:
        windows = windows_of(program)
        for appearance, name in ((DARK, 'dark'), (LIGHT, 'light')):
            choose_appearance(windows[0], appearance)
            pw.wait_for(f'AppAppearance={appearance} kept', pw.WINDOW_TIMEOUT,
                        lambda: setting(config, 'AppAppearance') == str(appearance), program)
            point_at_pasteboard(windows[0])
            switched = looks(display, work, program, windows, f'switched-{name}')
            compare(switched, started[appearance], work, f'switched-{name}')
        pw.end_program(program, display, [windows[0]], 'its document window closing')


def inside_display(args):
    pw.check_on_display(args, check, log, with_window_manager=True)
    log('switched to dark and back to light, the window and the inspector look as when started so')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
