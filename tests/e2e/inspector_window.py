#!/usr/bin/env python3
"""The inspector panel in the desktop program under a virtual X server (xvfb-run), as a user
meets it: started on two documents with the panel switched on, the program shows it against the
screen's right edge, as tall as the screen, beside the document windows rather than over them;
what it shows follows the document window worked in (and comes back the same when the first
window is worked in again). Closed with its close button, it stays closed at the next start,
the program ending with its last document window all the same; View > Show Inspectors brings
it back and the setting with it, and its Page & Spread palette's Add puts a page into the
saved document (Ctrl+Z takes it out again).

usage: inspector_window.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
PANEL_TITLE = 'Inspector'
SETTLE_SECONDS = 1.0
# The Page & Spread palette's Add button in the panel, with the Document banner closed above it.
ADD_BUTTON = (47, 126)


def log(message):
    print(f'inspector_window: {message}', flush=True)


def panel(program):
    return pw.visible_window_titled(program, PANEL_TITLE)


def settled_panel(display, window, work, name, unlike=None):
    """The panel's pixels once two captures a moment apart agree (and, when given, differ from
    `unlike`): the palettes follow a change of window on the next turn of the event loop."""
    def probe():
        first = pw.shot(display, window, work, name)
        time.sleep(SETTLE_SECONDS)
        second = pw.shot(display, window, work, name)
        if first != second or (unlike is not None and second == unlike):
            return None
        return second
    return pw.wait_for(f'the inspector settled ({name})', pw.PAINT_TIMEOUT, probe)


def page_count(args, document, work):
    """The number of pages of the document as the driver reads its file; None while unreadable."""
    steps = work / 'nothing.txt'
    steps.write_text('')
    result = subprocess.run([args.driver, 'script', str(document), str(steps), '--dump'], capture_output=True,
                            text=True, timeout=120)
    found = re.search(r'^document pages (\d+)', result.stdout, re.M)
    return int(found.group(1)) if found else None


def end(program, display, windows):
    try:
        pw.end_program(program, display, windows, 'its document windows closing')
    except pw.Failure:
        program.kill()
        raise


def check_panel_follows(args, work, display, config, documents):
    program = pw.start(args, work, config, documents, 'pagewick.log')
    try:
        inspector = int(pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT, lambda: panel(program), program))
        windows = pw.wait_for('two document windows', pw.WINDOW_TIMEOUT,
                              lambda: (lambda found: found if len(found) == 2 else None)(pw.document_windows(program)),
                              program)
        x, y, width, height = pw.window_frame(inspector)
        log(f'inspector at ({x}, {y}) {width} x {height}')
        if x + width != SCREEN_WIDTH or y != 0 or height != SCREEN_HEIGHT:
            raise pw.Failure(f'the inspector is at ({x}, {y}) {width} x {height}, not against the right edge '
                             f'of the {SCREEN_WIDTH} x {SCREEN_HEIGHT} screen at its full height')
        for window in windows:
            wx, _, wwidth, _ = pw.window_frame(window)
            if wx + wwidth > x:
                raise pw.Failure(f'document window {window} reaches x {wx + wwidth}, under the inspector at x {x}')
        log('the inspector stands at the right edge, full height, beside the document windows')

        first, second = windows
        pw.work_in(first)
        seen_first = settled_panel(display, inspector, work, 'inspector-first')
        pw.work_in(second)
        seen_second = settled_panel(display, inspector, work, 'inspector-second', unlike=seen_first)
        pw.work_in(first)
        again = settled_panel(display, inspector, work, 'inspector-first-again', unlike=seen_second)
        # A slow program (built with the sanitizers) may hold still between two captures while
        # its palettes are still being filled: only a picture that stays different fails.
        deadline = time.monotonic() + pw.PAINT_TIMEOUT
        while again != seen_first and time.monotonic() < deadline:
            time.sleep(0.5)
            again = settled_panel(display, inspector, work, 'inspector-first-again')
        if again != seen_first:
            raise pw.Failure('the inspector shows the first document differently the second time it is worked in')
        log('the inspector follows the window worked in')
        display.ask_to_close(inspector)
        pw.wait_for('the inspector closed', pw.WINDOW_TIMEOUT, lambda: panel(program) is None, program)
        pw.wait_for('InspectorsVisible switched off', pw.WINDOW_TIMEOUT,
                    lambda: pw.setting(config, 'InspectorsVisible') == 'false', program)
        log('closing the inspector switched InspectorsVisible off')
        end(program, display, windows)
        log('the program ended with its last document window')
    finally:
        if program.poll() is None:
            program.kill()


def check_panel_comes_back(args, work, display, config, documents):
    program = pw.start(args, work, config, documents[:1], 'pagewick-again.log')
    try:
        window = pw.document_window(program)
        pw.stays('the inspector came back although it was closed when the program last ran', 2 * SETTLE_SECONDS,
                 lambda: panel(program) is not None, program)
        log('started again, the program leaves the inspector closed')
        pw.work_in(window)
        shown = pw.visible_windows(program)
        pw.xdotool('key', '--clearmodifiers', 'alt+v')
        pw.more_windows(program, shown, 'the View menu')
        pw.screen_shot(display, work, 'view-menu')
        pw.xdotool('key', 'n')
        inspector = int(pw.wait_for('the inspector shown from the View menu', pw.WINDOW_TIMEOUT,
                                    lambda: panel(program), program))
        pw.wait_for('InspectorsVisible switched on', pw.WINDOW_TIMEOUT,
                    lambda: pw.setting(config, 'InspectorsVisible') == 'true', program)
        pw.shot(display, inspector, work, 'inspector-from-menu')
        log('View > Show Inspectors showed it and switched InspectorsVisible on')

        # The Page & Spread palette (open at first, under the closed Document banner) adds a
        # page after the current one to the document of the window worked in.
        document = documents[0]
        pw.xdotool('mousemove', '--window', str(inspector), *map(str, ADD_BUTTON))
        pw.xdotool('click', '1')
        pw.wait_for('the edit mark in the title after Add', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window), program)
        pw.write_png(work / 'inspector-after-add.png',
                     pw.still_picture(display, inspector, 'the inspector drawn after Add', program))
        pw.work_in(window)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+s')
        pw.wait_for('the saved document with the added page', pw.PAINT_TIMEOUT,
                    lambda: page_count(args, document, work) == 5, program)
        pw.work_in(window)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+z')
        pw.wait_for('the edit mark in the title after Ctrl+Z', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window),
                    program)
        pw.xdotool('key', '--clearmodifiers', 'ctrl+s')
        pw.wait_for('the saved document without it again', pw.PAINT_TIMEOUT,
                    lambda: page_count(args, document, work) == 4, program)
        log("the palette's Add put a fifth page into the saved document, and Ctrl+Z took it out")
        end(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()


def check(args, work, display):
    documents = [work / 'Four Pages.pwd', work / 'Nine Pages.pwd']
    for document, pages in zip(documents, (4, 9)):
        subprocess.run([args.driver, 'gen-book', '--pages', str(pages), str(document)], check=True, timeout=120)
    config = pw.settings_without_welcome(args, work)
    if pw.setting(config, 'InspectorsVisible') is not None:
        raise pw.Failure('the settings start with InspectorsVisible set: the registered default is not tried')
    check_panel_follows(args, work, display, config, documents)
    check_panel_comes_back(args, work, display, config, documents)


def inside_display(args):
    pw.check_on_display(args, check, log)
    log('the inspector opened beside the document windows, followed the one worked in, stayed closed once '
        'closed and came back from the View menu')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
