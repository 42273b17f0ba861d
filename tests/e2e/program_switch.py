#!/usr/bin/env python3
"""Another program in front and back, in the desktop program under a window manager (openbox on a
virtual X server), as a user meets it: a word typed into a new text frame, another program's
window (xmessage) activated, text put on the clipboard there (xclip), the document window
activated again; what is typed then and Ctrl+V land at the caret, where the typing had stopped:
the saved flow holds the word, the typed text and the pasted text in that order, in the one
frame. While the other program is in front the caret is not drawn; back, it is.

usage: program_switch.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the programs' output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

TYPED = 'Hello'
TYPED_AFTER = ' again'
PASTED = ' and pasted'
# The text caret's blink: on and off every half second.
BLINK_SECONDS = 0.5


def log(message):
    print(f'program_switch: {message}', flush=True)


def active_window():
    return pw.xdotool('getactivewindow')


def another_program(work):
    """xmessage, a small X client of another program, and its window once it shows."""
    output = open(work / 'xmessage.log', 'w')
    other = subprocess.Popen(['xmessage', '-geometry', '+40+40', 'Another program'], stdout=output,
                             stderr=subprocess.STDOUT, env=pw.program_environment())
    other.log = output
    window = int(pw.wait_for('the other program\'s window', pw.WINDOW_TIMEOUT,
                             lambda: pw.xdotool('search', '--onlyvisible', '--class', 'Xmessage').split('\n')[0],
                             other))
    return other, window


def activate(window, what, program):
    pw.xdotool('windowactivate', '--sync', str(window))
    pw.wait_for(what, pw.WINDOW_TIMEOUT, lambda: active_window() == str(window), program)


def frame_picture(display, window, box):
    return display.capture(window, box[2], box[3], box[0], box[1])


def blinking(display, window, box, what, program):
    """Waits for the frame's pixels to change against a picture taken now, as a blinking caret
    changes them."""
    still = frame_picture(display, window, box)
    pw.wait_for(what, pw.PAINT_TIMEOUT, lambda: frame_picture(display, window, box) != still, program)


def type_into_new_frame(display, program, window, work):
    """The Box tool chosen from the tool-kit, a frame dragged on the page and TYPED typed into it
    (pointed at by window pixels: the window manager's frame is not the window); returns the part
    of the window (x, y, width, height) the frame takes."""
    rows = pw.still_picture(display, window, 'the page drawn', program)
    page = pw.white_bounds(rows)
    buttons = pw.toolkit_buttons(rows)
    if not page or not buttons:
        pw.write_png(work / 'start.png', rows)
        raise pw.Failure('no page or no tool-kit in the window (start.png)')
    pointer = pw.Pointer(window)
    pointer.click(buttons[pw.BOX_BUTTON])
    pw.still_picture(display, window, 'the Box tool shown chosen', program, unlike=rows)
    pointer.drag((page[0] + 60, page[1] + 60), (page[0] + 300, page[1] + 140))
    pw.wait_for('the edit mark in the title once the frame is drawn', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window),
                program)
    framed = pw.still_picture(display, window, 'the new frame drawn', program)
    pw.xdotool('type', '--delay', '60', TYPED)
    pw.still_picture(display, window, f'"{TYPED}" drawn in the frame', program, unlike=framed)
    # The frame and a margin round it: the caret blinks there and nothing else moves.
    return page[0] + 50, page[1] + 50, 270, 100


def check(args, work, display):
    document = work / 'Switching.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120)
    with pw.running_program(args, work, [document]) as program:
        window = pw.settled(pw.document_window(program), program)
        activate(window, 'the document window in front', program)
        box = type_into_new_frame(display, program, window, work)
        blinking(display, window, box, 'the caret blinking after the text typed', program)
        pw.write_png(work / 'typed.png', pw.picture(display, window))
        log(f'"{TYPED}" typed into a new frame; its caret blinks')

        other, other_window = another_program(work)
        program.helpers.append(other)
        activate(other_window, 'the other program in front', program)
        subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=PASTED, text=True, check=True, timeout=30)
        pw.wait_for(f'"{PASTED}" on the clipboard', pw.WINDOW_TIMEOUT, lambda: pw.clipboard_text() == PASTED,
                    program)
        rest = pw.still_picture(display, window, 'the frame standing still behind the other program', program,
                                box=box, allowed=0)
        pw.write_png(work / 'behind.png', pw.picture(display, window))
        # A caret blinking twice a second would show within this while.
        pw.stays('the caret blinking behind the other program (behind.png)', 4 * BLINK_SECONDS,
                 lambda: frame_picture(display, window, box) != rest, program)
        log('with the other program in front the caret rests: the frame stands still')

        activate(window, 'the document window in front again', program)
        pw.wait_for('the caret shown again in the frame', pw.PAINT_TIMEOUT,
                    lambda: frame_picture(display, window, box) != rest, program)
        pw.write_png(work / 'back.png', pw.picture(display, window))
        pw.xdotool('type', '--delay', '60', TYPED_AFTER)
        pw.press(window, 'ctrl+v')
        expected = f'"{TYPED}{TYPED_AFTER}{PASTED}¶"'
        saved = pw.save_and_read(args, window, document, work, program, f'a saved flow holding {expected}',
                                 lambda text: expected in text)
        graphics = [line for line in saved.splitlines() if ': graphic bounds ' in line]
        if len(graphics) != 1:
            raise pw.Failure(f'the typing and the paste made {len(graphics)} graphics, not one frame:\n{saved}')
        pw.write_png(work / 'saved.png', pw.still_picture(display, window, 'the window after the save', program))
        log(f'back in the window, typing and Ctrl+V went on at the caret: the saved frame holds {expected}')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('xclip', 'xmessage', 'openbox'))


if __name__ == '__main__':
    sys.exit(main())
