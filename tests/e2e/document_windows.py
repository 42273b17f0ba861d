#!/usr/bin/env python3
"""Two windows on one document in the desktop program under a virtual X server (xvfb-run), as a
user works with them: Window > New Window opens a second window titled "View 2"; the red
rectangle dragged in the second window shows moved in the first, and both titles carry the
unsaved-changes star; Ctrl+S in the first window saves the one document once (the file has the
rectangle moved) and clears both stars; after a further edit, closing the second window asks
nothing and leaves the first, and closing the first asks the save question once.

usage: document_windows.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

SAVE_TIMEOUT = 60
# How long a question that should not come is given to come.
QUIET_SECONDS = 2.0


def log(message):
    print(f'document_windows: {message}', flush=True)


def red_in(display, program, window):
    """The red rectangle's bounds in the window, raised first: without a window manager the
    windows overlap and a covered part has no picture."""
    pw.xdotool('windowraise', str(window))
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    width, height = int(geometry['WIDTH']), int(geometry['HEIGHT'])

    def probe():
        rows = display.capture(window, width, height)
        return pw.red_bounds(rows) if rows else None
    return pw.wait_for('the red rectangle', pw.PAINT_TIMEOUT, probe, program)


def check_two_windows(args, work, display):
    document = pw.make_rectangle_document(args, work)
    left = pw.graphic_left(args, document, work)
    with pw.running_program(args, work, [document]) as program:
        first = pw.document_window(program)
        if ': View 1 @ ' not in pw.title(first):
            raise pw.Failure(f'the first window is titled {pw.title(first)!r}')
        first_before = red_in(display, program, first)

        # Window > New Window through the menu bar's keys.
        shown = pw.visible_windows(program)
        pw.press(first, 'alt+w')
        pw.more_windows(program, shown, 'the Window menu')
        pw.screen_shot(display, work, 'window-menu')
        pw.xdotool('key', 'n')
        second = int(pw.wait_for('a second window titled View 2', pw.WINDOW_TIMEOUT,
                                 lambda: pw.visible_window_titled(program, ': View 2 @ '), program))
        log(f'Window > New Window opened {pw.title(second)!r} beside {pw.title(first)!r}')
        pw.shot(display, second, work, 'second-window')

        pw.drag_rectangle(display, program, second, work, log)
        moved = pw.wait_for('the rectangle moved in the first window', pw.PAINT_TIMEOUT,
                            lambda: (lambda bounds: bounds if bounds[0] > first_before[0] + 10 else None)(
                                red_in(display, program, first)), program)
        log(f'the first window shows the rectangle moved from {first_before} to {moved}')
        pw.shot(display, first, work, 'first-after-drag')
        starred = [pw.title(window) for window in (first, second)]
        if not all('*' in text for text in starred):
            raise pw.Failure(f'the titles do not both show unsaved changes: {starred}')

        before_save = document.stat()
        pw.press(first, 'ctrl+s')
        expected = left + pw.DRAG_MM
        pw.wait_for(f'the saved rectangle at x {expected:.1f} mm', SAVE_TIMEOUT,
                    lambda: document.stat().st_mtime_ns != before_save.st_mtime_ns and
                    abs(pw.graphic_left(args, document, work) - expected) <= pw.POSITION_TOLERANCE_MM, program)
        saved = document.stat()
        pw.stays('Ctrl+S wrote the document more than once', QUIET_SECONDS,
                 lambda: (lambda again: (again.st_mtime_ns, again.st_ino) != (saved.st_mtime_ns, saved.st_ino))(
                     document.stat()), program)
        if pw.visible_window_titled(program, 'Save As'):
            raise pw.Failure('Ctrl+S on a document with a file asked for a name')
        clean = pw.wait_for('both titles without the star', pw.PAINT_TIMEOUT,
                            lambda: (lambda texts: texts if not any('*' in t for t in texts) else None)(
                                [pw.title(first), pw.title(second)]), program)
        log(f'Ctrl+S in the first window saved the document once; titles now {clean}')

        # A further edit, in the first window: Ctrl+Z there undoes the drag made in the second.
        pw.press(first, 'ctrl+z')
        pw.wait_for('the star after the undo', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(second), program)

        display.ask_to_close(second)
        pw.wait_for('the second window to close', pw.WINDOW_TIMEOUT,
                    lambda: pw.visible_window_titled(program, ': View 2 @ ') is None, program)
        pw.stays('closing a window while another shows the document asked to save', QUIET_SECONDS,
                 lambda: pw.visible_window_titled(program, 'Save Changes'), program)
        if pw.visible_window_titled(program, ': View 1 @ ') != first:
            raise pw.Failure('the first window went with the second')
        log('closing the second window asked nothing and left the first')

        display.ask_to_close(first)
        review = int(pw.wait_for('the save question', pw.WINDOW_TIMEOUT,
                                 lambda: pw.visible_window_titled(program, 'Save Changes'), program))
        pw.shot(display, review, work, 'save-question')
        pw.xdotool('windowfocus', '--sync', str(review))
        pw.xdotool('key', '--window', str(review), 'alt+n')
        pw.wait_for('the question answered', pw.WINDOW_TIMEOUT,
                    lambda: pw.visible_window_titled(program, 'Save Changes') is None, program)
        pw.stays('the save question came a second time', QUIET_SECONDS,
                 lambda: pw.visible_window_titled(program, 'Save Changes'))
        log('closing the last window asked once')
        if abs(pw.graphic_left(args, document, work) - expected) > pw.POSITION_TOLERANCE_MM:
            raise pw.Failure("Don't Save changed the saved file")
        pw.end_program(program, display, [])


def inside_display(args):
    return pw.check_on_display(args, check_two_windows, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
