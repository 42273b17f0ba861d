#!/usr/bin/env python3
"""The wheel over the inspector in the desktop program under a window manager (openbox on a
virtual X server), as a user meets it: a stroked rectangle selected, the Stroke palette opened and
the inspector shortened so that it scrolls; the wheel turned with the pointer resting on the Stroke
palette's Style pop-up scrolls the palettes past it and changes nothing: the pop-ups, the fields and
the slider the panel carries under the pointer keep their values and the title shows no edit. Once
clicked into, the Stroke palette's Width field takes the wheel: each notch is a step of its arrows.

usage: inspector_wheel.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

# In the inspector as a new user finds it (Page & Spread open): the Stroke palette's banner, and
# once it is open its Style pop-up.
STROKE_BANNER = (30, 325)
STYLE_POPUP = (170, 377)
WIDTH_FIELD = (200, 456)
INSPECTOR_WIDTH, SHORT_HEIGHT = 300, 400
WHEEL_NOTCHES = 6


def log(message):
    print(f'inspector_wheel: {message}', flush=True)


def stroke_points(dump):
    """The stroke width of the first graphic style in a driver dump, in points; 0 for none."""
    found = re.search(r'stroke_width="([0-9.]+)"', dump)
    return float(found.group(1)) * 72.0 / 25.4 if found else 0.0


def stroked_rectangle_document(args, work):
    """A one-page document holding a red rectangle with a solid stroke 2 points wide."""
    empty = work / 'empty.pwd'
    subprocess.run([args.driver, 'new', str(empty)], check=True, timeout=120)
    steps = work / 'steps.txt'
    steps.write_text('append-shape rectangle 60 150 50 40\nfill.flat #FF0000\nstroke.on\nstroke.solid\n'
                     'stroke.width 2\n')
    document = work / 'Stroked.pwd'
    subprocess.run([args.driver, 'script', str(empty), str(steps), '--save', str(document)], check=True, timeout=120)
    return document


def check(args, work, display):
    document = stroked_rectangle_document(args, work)
    with pw.running_program(args, work, [document]) as program:
        window = pw.settled(pw.document_window(program), program)
        inspector = pw.settled(pw.window_titled(program, 'Inspector'), program)
        pw.xdotool('windowactivate', '--sync', str(window))
        rows = pw.still_picture(display, window, 'the document window drawn', program)
        bounds = pw.red_bounds(rows)
        if bounds is None:
            pw.write_png(work / 'window.png', rows)
            raise pw.Failure('no red rectangle in the window (window.png)')
        pw.Pointer(window).click(((bounds[0] + bounds[2]) // 2, (bounds[1] + bounds[3]) // 2))
        before = pw.still_picture(display, inspector, 'the inspector drawn for the selected rectangle', program)
        panel = pw.Pointer(inspector)
        panel.click(STROKE_BANNER)
        pw.write_png(work / 'stroke-open.png', pw.still_picture(display, inspector, 'the Stroke palette opened',
                                                                program, unlike=before))
        tall = pw.window_size(inspector)
        pw.xdotool('windowsize', '--sync', str(inspector), str(INSPECTOR_WIDTH), str(SHORT_HEIGHT))
        pw.wait_for('the inspector shortened', pw.WINDOW_TIMEOUT,
                    lambda: pw.window_size(inspector)[1] == SHORT_HEIGHT, program)
        short = pw.still_picture(display, inspector, 'the shortened inspector drawn', program)
        pw.write_png(work / 'shortened.png', short)
        if '*' in pw.title(window):
            raise pw.Failure(f'the document shows an edit before the wheel: {pw.title(window)!r}')

        # The keyboard is with the document window, as after the click on the rectangle; the
        # pointer rests on the Style pop-up while the wheel turns.
        pw.xdotool('windowactivate', '--sync', str(window))
        panel.move(STYLE_POPUP)
        for _ in range(WHEEL_NOTCHES):
            pw.xdotool('click', '5')
        scrolled = pw.still_picture(display, inspector, 'the palettes scrolled by the wheel', program, unlike=short)
        pw.write_png(work / 'scrolled.png', scrolled)
        pw.stays('an edit mark in the title after the wheel', 2 * pw.SETTLE_SECONDS, lambda: '*' in pw.title(window),
                 program)
        log(f'{WHEEL_NOTCHES} notches over the Style pop-up scrolled the inspector; the title stays '
            f'{pw.title(window)!r}')

        # Given its height back, the inspector shows the Stroke palette where it first was; the
        # Width field clicked into takes the wheel, a step a notch, and the stroke widens.
        pw.xdotool('windowsize', '--sync', str(inspector), str(tall[0]), str(tall[1]))
        pw.wait_for('the inspector tall again', pw.WINDOW_TIMEOUT, lambda: pw.window_size(inspector) == tall, program)
        pw.still_picture(display, inspector, 'the tall inspector drawn', program)
        panel.click(WIDTH_FIELD)
        pw.wait_for('the keyboard with the inspector after the click', pw.WINDOW_TIMEOUT,
                    lambda: pw.xdotool('getwindowfocus') == str(inspector), program)
        for _ in range(2):
            pw.xdotool('click', '4')
        pw.wait_for('the edit mark once the wheel stepped the Width field', pw.PAINT_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
        pw.write_png(work / 'width-stepped.png',
                     pw.still_picture(display, inspector, 'the inspector after the wheel on the Width field', program))
        # Steps of a point each (the X server may take the first notch of a turn as where the
        # wheel starts): wider than 2 pt, never more than the notches turned.
        saved = pw.save_and_read(args, window, document, work, program, 'a wider stroke saved',
                                 lambda text: 2.5 < stroke_points(text) <= 4.01)
        log(f'two notches over the Width field clicked into stepped it from 2 pt to {stroke_points(saved):.0f} pt')

        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
