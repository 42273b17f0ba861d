#!/usr/bin/env python3
"""The program ends cleanly after converted PostScript and PDF pictures, checked in the real
program under a virtual X server (xvfb-run) and a small window manager. Each case starts the
program on a new document and drops a picture from another program (a small Qt program standing
for it); once it shows converted, the dropped case quits at once, the pasted case first selects
it, copies it, drops a PNG elsewhere on the page (so that only the copy holds the converted
picture), and pastes the copy. Ctrl+Q, answered Don't Save: the program ends with status 0 and
says nothing of a double free, a crash or a sanitizer's report.

usage: exit_after_pictures.py --program PAGEWICK --driver PW_DRIVER --drag-source SOURCE --work FOLDER
"""
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

# A black box that Ghostscript converts at once.
BOX_EPS = ('%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n'
           '0 0 200 100 rectfill showpage\n%%EOF\n')
CONVERSION_TIMEOUT = 90 * pw.SANITIZER_SLOWDOWN
# What the end of a program that took its pictures apart after their libraries says.
FAULT_WORDS = ('double free', 'corrupted', 'free(): invalid', 'Segmentation fault', 'AddressSanitizer',
               'LeakSanitizer', 'runtime error:', 'terminate called', 'Aborted')
# A pasted copy lies a few millimetres from its original: it uncovers at least this many more
# black pixels in a window that shows the page whole.
LEAST_PASTED_INK = 100

# (case, picture, paste): each run of the program holds the converted picture in one place at
# its end: the last drag only, or the copy on the clipboard after another drag.
CASES = (
    ('dropped EPS', 'box.eps', False),
    ('pasted EPS', 'box.eps', True),
    ('dropped PDF', 'box.pdf', False),
    ('pasted PDF', 'box.pdf', True),
)


def log(message):
    print(f'exit_after_pictures: {message}', flush=True)


def make_pictures(work):
    eps = work / 'box.eps'
    eps.write_text(BOX_EPS)
    subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-dEPSCrop', '-sDEVICE=pdfwrite',
                    f'-sOutputFile={work / "box.pdf"}', str(eps)], check=True, timeout=120, capture_output=True)
    pw.write_red_png(work / 'red.png')


def is_black(rows, x, y):
    row = rows[y]
    return max(row[3 * x], row[3 * x + 1], row[3 * x + 2]) < 40


def black_pixels(rows, box=None):
    if not rows:
        return 0
    left, top, right, bottom = box if box else (0, 0, len(rows[0]) // 3, len(rows))
    return sum(1 for y in range(top, bottom) for x in range(left, right) if is_black(rows, x, y))


def quit_program(program, window):
    """Ctrl+Q in the window; every save review that comes up is answered Don't Save (Alt+N).
    Returns the program's exit status."""
    pw.press(window, 'ctrl+q')
    deadline = time.monotonic() + pw.EXIT_TIMEOUT * pw.SANITIZER_SLOWDOWN
    while program.poll() is None:
        if time.monotonic() > deadline:
            raise pw.Failure(f'the program did not end within {pw.EXIT_TIMEOUT} s of Ctrl+Q; '
                             f'it shows {[pw.title(shown) for shown in pw.visible_windows(program)]}')
        review = pw.visible_window_titled(program, 'Save Changes')
        if review:
            pw.xdotool('windowfocus', '--sync', str(review))
            pw.xdotool('key', '--window', str(review), 'alt+n')
        time.sleep(0.2)
    return program.returncode


def paste_a_copy(args, work, display, program, window, page, middle):
    """Selects the converted picture at middle with a click of the pointer tool (the window's
    tool from the start), copies it, drops a PNG on the upper part of the page, and pastes the
    copy."""
    origin = pw.window_origin(window)
    pw.xdotool('mousemove', str(origin[0] + middle[0]), str(origin[1] + middle[1]))
    pw.xdotool('click', '1')
    # The drop may have left the picture selected already, so the window need not change.
    pw.still_picture(display, window, 'the picture shown selected', program)
    pw.press(window, 'ctrl+c')
    # Another drag replaces what the last one carried: from here on only the copy holds the
    # converted picture.
    _, png_window = pw.drag_source(args, work, program, work / 'red.png', name='drag-source-png')
    pw.still_picture(display, png_window, 'the PNG drag source drawn', program)
    pw.drop(window, png_window, page, -(page[3] - page[1]) // 4)
    pw.wait_for('the dropped PNG on the page', pw.PAINT_TIMEOUT,
                lambda: pw.red_bounds(pw.picture(display, window)), program)
    pw.xdotool('windowactivate', '--sync', str(window))
    before = pw.still_picture(display, window, 'the window with the PNG dropped', program)
    ink = black_pixels(before, page)
    pw.press(window, 'ctrl+v')
    pw.wait_for('the pasted copy of the picture', pw.PAINT_TIMEOUT,
                lambda: black_pixels(pw.picture(display, window), page) >= ink + LEAST_PASTED_INK, program)


def check_case(args, work, display, case, picture, paste):
    folder = work / case.replace(' ', '-')
    folder.mkdir()
    document = folder / 'Pictures.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
    log_name = f'{case.replace(" ", "-")}.log'
    with pw.running_program(args, work, [document], name=log_name) as program:
        window = pw.document_window(program)
        pw.xdotool('windowfocus', '--sync', str(window))
        rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) else None)(pw.picture(display, window)),
                           program)
        page = pw.white_bounds(rows)
        _, source_window = pw.drag_source(args, work, program, work / picture)
        pw.still_picture(display, source_window, 'the drag source drawn', program)
        lower = (page[3] - page[1]) // 4
        pw.drop(window, source_window, page, lower)
        middle = ((page[0] + page[2]) // 2, (page[1] + page[3]) // 2 + lower)
        box = (middle[0] - 20, middle[1] - 10, middle[0] + 20, middle[1] + 10)
        pw.wait_for(f'the converted {picture} on the page', CONVERSION_TIMEOUT,
                    lambda: black_pixels(pw.picture(display, window), box) > 0.9 * 40 * 20, program)
        if paste:
            paste_a_copy(args, work, display, program, window, page, middle)
        pw.screen_shot(display, work, case.replace(' ', '-'))
        status = quit_program(program, window)
    said = (work / log_name).read_text(errors='replace')
    faults = [word for word in FAULT_WORDS if word in said]
    if status != 0 or faults:
        raise pw.Failure(f'{case}: the program ended with status {status} after Ctrl+Q'
                         + (f', saying {faults}' if faults else '') + f':\n{said[-3000:]}')
    log(f'{case}: Ctrl+Q ended the program with status 0')


def check_exits(args, work, display):
    make_pictures(work)
    failures = []
    for case, picture, paste in CASES:
        try:
            check_case(args, work, display, case, picture, paste)
        except pw.Failure as failure:
            log(f'FAILED: {failure}')
            failures.append(case)
    if failures:
        raise pw.Failure(f'the program did not end cleanly after: {", ".join(failures)}')


def inside_display(args):
    return pw.check_on_display(args, check_exits, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('gs',),
                        options=('drag-source',))


if __name__ == '__main__':
    sys.exit(main())
