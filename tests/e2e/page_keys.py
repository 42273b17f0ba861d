#!/usr/bin/env python3
"""Page Up and Page Down in the desktop program under a window manager (openbox on a virtual X
server), as a user presses them in a long book: every press of Page Down shows the next screenful
at once, and every press of Page Up the one before, after a click on the page as after a click on
the shape library beside it; Ctrl+Page Down goes to the next page, as the page bar then says.

usage: page_keys.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)
import spread_gallery as sg  # noqa: E402  (the page bar's picture)

PAGES = 20
PRESSES = 5


def log(message):
    print(f'page_keys: {message}', flush=True)


def geometry(window):
    found = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(found['WIDTH']), int(found['HEIGHT'])


def view_picture(display, window):
    """The middle of the window, where the page view shows the book (the bars left out)."""
    width, height = geometry(window)
    return display.capture(window, width // 2, height // 2, width // 3, height // 4)


def press_and_see(program, display, window, key, work, name):
    """Presses the key once and waits until the view shows something else; the picture after."""
    before = view_picture(display, window)
    pw.xdotool('key', '--clearmodifiers', key)
    after = pw.wait_for(f'move of the view by {key} ({name})', pw.PAINT_TIMEOUT,
                        lambda: (lambda rows: rows if rows is not None and rows != before else None)(
                            view_picture(display, window)), program)
    pw.write_png(work / f'{name}.png', after)
    return after


def check(args, work, display):
    book = work / 'Book.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', str(PAGES), str(book)], check=True, timeout=300)
    with pw.running_program(args, work, [book]) as program:
        window = pw.document_window(program)
        pw.xdotool('windowfocus', '--sync', str(window))
        width, height = geometry(window)
        pw.wait_for('the book drawn', pw.PAINT_TIMEOUT, lambda: view_picture(display, window), program)
        # Where the user was last: on the page, then in the shape library's empty foot.
        for where, point in (('the page', (width * 2 // 3, height // 2)), ('the shape library', (40, height * 3 // 4))):
            pw.xdotool('mousemove', '--window', str(window), str(point[0]), str(point[1]))
            pw.xdotool('click', '1')
            for press in range(PRESSES):
                press_and_see(program, display, window, 'Next', work, f'down-{press + 1}-after-{where.split()[-1]}')
            for press in range(PRESSES):
                press_and_see(program, display, window, 'Prior', work, f'up-{press + 1}-after-{where.split()[-1]}')
            log(f'after a click on {where} each of {PRESSES} presses of Page Down and of Page Up moved the view')
        bar = sg.page_bar(display, window, work, 'page-bar-first')
        pw.xdotool('key', '--clearmodifiers', 'ctrl+Next')
        pw.wait_for('the page bar on the next page', pw.PAINT_TIMEOUT,
                    lambda: sg.page_bar(display, window, work, 'page-bar-next') != bar, program)
        log('Ctrl+Page Down went to the next page, as the page bar says (page-bar-next.png)')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
