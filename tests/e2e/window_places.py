#!/usr/bin/env python3
"""The program's windows keep their places from one run to the next under a window manager
(openbox on a virtual X server), as a user meets them: the welcome panel and the task chooser of
a start without documents, then a document window with the inspector panel beside it. Each run
shows every window where the run before left it, with its title bar (the frame's top) on the
screen, and clear of the inspector where it shows; a new document's window and the inspector show
theirs the first time too; and a run
that ends by closing its last document leaves the inspector switched on for the next.

usage: window_places.py --program PAGEWICK --driver PW_DRIVER --work FOLDER
"""
import pathlib
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
RUNS = 3
# The window manager frames a window a moment after it is mapped; its place is read once two
# readings this far apart agree.
SETTLE_SECONDS = 0.5


def log(message):
    print(f'window_places: {message}', flush=True)


def frame_of(window):
    """The window's frame as the window manager drew it (title bar included): x, y, width,
    height; None before the window manager has framed it. xwininfo names the inside of a window
    given by its id, whatever its -frame option says, so the frame is the inside grown by the
    extents the window manager states."""
    inside = subprocess.run(['xwininfo', '-id', str(window)], capture_output=True, text=True, timeout=30)
    extents = subprocess.run(['xprop', '-id', str(window), '_NET_FRAME_EXTENTS'], capture_output=True, text=True,
                             timeout=30)
    if inside.returncode != 0 or extents.returncode != 0:
        return None
    values = {}
    for key, pattern in (('x', r'Absolute upper-left X:\s+(-?\d+)'), ('y', r'Absolute upper-left Y:\s+(-?\d+)'),
                         ('width', r'Width:\s+(\d+)'), ('height', r'Height:\s+(\d+)')):
        found = re.search(pattern, inside.stdout)
        if not found:
            return None
        values[key] = int(found.group(1))
    stated = re.search(r'=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)', extents.stdout)
    if not stated:
        return None
    left, right, top, bottom = (int(value) for value in stated.groups())
    return (values['x'] - left, values['y'] - top, values['width'] + left + right,
            values['height'] + top + bottom)


def inside_of(window):
    values = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(values['X']), int(values['Y'])


def settled_place(window, program):
    """The frame and the inside's top once two readings agree and the window is framed."""
    def probe():
        first = frame_of(window)
        time.sleep(SETTLE_SECONDS)
        second = frame_of(window)
        if first is None or first != second:
            return None
        inside_y = inside_of(window)[1]
        if inside_y <= second[1]:
            return None  # not framed yet
        return second, inside_y
    return pw.wait_for(f'window {window} framed and still', pw.WINDOW_TIMEOUT, probe, program)


def check_on_screen(name, place):
    (x, y, width, _), inside_y = place
    if y < 0 or inside_y > SCREEN_HEIGHT or x + width < 40 or x > SCREEN_WIDTH - 40:
        raise pw.Failure(f'the {name} has its title bar off the {SCREEN_WIDTH} x {SCREEN_HEIGHT} screen: frame at '
                         f'({x}, {y}), inside from y {inside_y}')


def check_clear_of_inspector(name, place, program):
    """The inspector floats above the start panels: one that reached under it had its buttons
    hidden there."""
    inspector = pw.visible_window_titled(program, 'Inspector')
    if inspector is None:
        return
    (x, y, width, height), _ = place
    spot = settled_place(inspector, program)[0]
    if x < spot[0] + spot[2] and spot[0] < x + width and y < spot[1] + spot[3] and spot[1] < y + height:
        raise pw.Failure(f'the {name} at {place[0]} reaches under the inspector at {spot} (frame x, y, width, height)')


def start_window_manager():
    if not shutil.which('openbox'):
        raise pw.Failure('openbox not found: install it with tools/install-deps.sh')
    manager = subprocess.Popen(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Openbox names itself on the root window once it manages the screen.
    def managing():
        if manager.poll() is not None:
            raise pw.Failure(f'openbox ended with status {manager.returncode}')
        result = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], capture_output=True, text=True)
        return 'window id' in result.stdout or None
    pw.wait_for('openbox managing the screen', pw.WINDOW_TIMEOUT, managing)
    return manager


def run_start_panels(args, work, display, config, run):
    """A start without documents: the welcome panel, then the task chooser; their places."""
    output = open(work / f'pagewick-panels-{run}.log', 'w')
    program = subprocess.Popen([args.program], stdout=output, stderr=subprocess.STDOUT,
                               env=pw.program_environment(config))
    places = {}
    try:
        for words, name in (('Welcome', 'welcome panel'), ('Choose a Task', 'task chooser')):
            window = pw.wait_for(f'window titled {words!r}', pw.WINDOW_TIMEOUT,
                                 lambda: pw.visible_window_titled(program, words), program)
            places[name] = settled_place(window, program)
            check_on_screen(name, places[name])
            check_clear_of_inspector(name, places[name], program)
            display.ask_to_close(window)
            pw.wait_for(f'the {name} closed', pw.WINDOW_TIMEOUT,
                        lambda: pw.visible_window_titled(program, words) is None or None, program)
        pw.ended(program, 'its windows closed')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()
    return places


def run_document(args, work, display, config, document, run):
    """A start on a document with the inspector switched on; their places. The run ends by
    closing the document window."""
    output = open(work / f'pagewick-document-{run}.log', 'w')
    program = subprocess.Popen([args.program, str(document)], stdout=output, stderr=subprocess.STDOUT,
                               env=pw.program_environment(config))
    places = {}
    try:
        inspector = pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, 'Inspector'), program)
        window = pw.document_window(program)
        places['inspector'] = settled_place(inspector, program)
        places['document window'] = settled_place(window, program)
        for name, place in places.items():
            check_on_screen(name, place)
        pw.end_program(program, display, [window], 'its last document window closing')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()
    if pw.setting(config, 'InspectorsVisible') == 'false':
        raise pw.Failure('closing the last document window stored the inspector as closed by the user')
    return places


def run_new_document(args, work, display):
    """A start that asks for a new document: the new, untitled document's window and the
    inspector each show their title bars on the screen, their first time too (the window
    manager frames them around the place they asked for, which filled the screen's height)."""
    config = pw.settings_without_welcome(args, work, 'settings-new-document', 2)
    output = open(work / 'pagewick-new-document.log', 'w')
    program = subprocess.Popen([args.program], stdout=output, stderr=subprocess.STDOUT,
                               env=pw.program_environment(config))
    try:
        sheet = pw.wait_for("window titled 'New Document'", pw.WINDOW_TIMEOUT,
                            lambda: pw.visible_window_titled(program, 'New Document'), program)
        pw.xdotool('key', '--window', str(sheet), 'Return')
        window = pw.wait_for("window titled 'Untitled-1'", pw.WINDOW_TIMEOUT,
                             lambda: pw.visible_window_titled(program, 'Untitled-1'), program)
        inspector = pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, 'Inspector'), program)
        places = {'new document window': settled_place(window, program),
                  'inspector': settled_place(inspector, program)}
        for name, place in places.items():
            check_on_screen(name, place)
        log('new document: ' + ', '.join(f'{name} frame at {place[0]}' for name, place in places.items()))
        pw.end_program(program, display, [window], 'the new document closing')
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def stored_places(config):
    """The windows' places as the settings keep them, for a failure to show what was read."""
    settings = config / 'pagewick' / 'pagewick.ini'
    lines = settings.read_text().splitlines() if settings.exists() else []
    return '; '.join(line for line in lines if line.startswith('WindowFrame')) or '(none)'


def compare(before, after, run):
    for name, place in after.items():
        if name not in before:
            continue
        # A window manager may round a frame held against the screen's edge by a pixel; the
        # creep this guards against was a title bar's height each run.
        moved = max(abs(a - b) for a, b in zip(place[0][:2], before[name][0][:2]))
        if moved > 1 or place[0][2:] != before[name][0][2:]:
            raise pw.Failure(f'run {run}: the {name} came back at {place[0]}, not where run {run - 1} left it, '
                             f'{before[name][0]} (frame x, y, width, height)')


def check(args, work, display):
    manager = start_window_manager()
    try:
        config = work / 'settings'
        shutil.rmtree(config, ignore_errors=True)
        previous = None
        for run in range(1, RUNS + 1):
            places = run_start_panels(args, work, display, config, run)
            if previous is not None:
                compare(previous, places, run)
            log(f'run {run}: ' + ', '.join(f'{name} frame at {place[0]}' for name, place in places.items()))
            log(f'run {run} left the places: {stored_places(config)}')
            previous = places

        run_new_document(args, work, display)

        document = work / 'Places.pwd'
        subprocess.run([args.driver, 'new', '--pages', '2', str(document)], check=True, timeout=120)
        config = pw.settings_without_welcome(args, work, 'settings-document')
        previous = None
        for run in range(1, RUNS + 1):
            places = run_document(args, work, display, config, document, run)
            if previous is not None:
                compare(previous, places, run)
            log(f'run {run}: ' + ', '.join(f'{name} frame at {place[0]}' for name, place in places.items()))
            previous = places
    finally:
        manager.terminate()
        manager.wait(timeout=30)


def inside_display(args):
    pw.check_on_display(args, check, log)
    log(f'{RUNS} runs showed the welcome panel, the task chooser, the document window and the inspector each '
        'where the run before left it, title bars on the screen, and the inspector stayed switched on')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox', 'xwininfo', 'xprop'))


if __name__ == '__main__':
    sys.exit(main())
