#!/usr/bin/env python3
"""Types, copies, pastes and drops in the desktop program under a virtual X server (xvfb-run),
as a user does. With the Box tool chosen from the tool-kit, a drag on the page makes a text
frame; typing Hello shows the word in it and Ctrl+S saves a flow holding "Hello" and its closing
paragraph mark. The word selected by a drag and Ctrl+C put the text on the desktop's clipboard, where xclip reads it;
text that xclip puts there while the other program is in front pastes with Ctrl+V into the
frame at the caret, and so does text put there while the window stays in front; the frame
selected and copied is offered to other programs as PNG and PDF. A picture dragged from another
program (a small Qt program standing for it) and dropped on the page is placed as an image.

usage: type_copy_drop.py --program PAGEWICK --driver PW_DRIVER --drag-source SOURCE --work FOLDER

The screenshots, the documents and the programs' output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

TYPED = 'Hello'
# The grid a new document's page edges snap to.
GRID_MM = 5.0
PASTED = 'Pasted from xclip'
AGAIN = ' and more'


def log(message):
    print(f'type_copy_drop: {message}', flush=True)


def clipboard_targets():
    result = subprocess.run(['xclip', '-selection', 'clipboard', '-o', '-t', 'TARGETS'], capture_output=True, text=True,
                            timeout=30)
    return result.stdout if result.returncode == 0 else ''


def graphic_lines(text):
    return [line for line in text.splitlines() if ': graphic bounds ' in line]


def check_frame_bounds(text, page, box):
    """The saved frame covers the dragged rectangle, each edge on the grid step it snapped to."""
    found = re.search(r'graphic bounds (-?[\d.]+) (-?[\d.]+) ([\d.]+) ([\d.]+)', text)
    if not found:
        raise pw.Failure(f'no graphic in the saved file:\n{text}')
    x, y, width, height = map(float, found.groups())
    per_mm = (page[2] - page[0] + 1) / pw.PAGE_WIDTH_MM
    dragged = {'left': (box[0] - page[0]) / per_mm, 'right': (box[2] - page[0]) / per_mm,
               'top': pw.PAGE_HEIGHT_MM - (box[1] - page[1]) / per_mm,
               'bottom': pw.PAGE_HEIGHT_MM - (box[3] - page[1]) / per_mm}
    saved = {'left': x, 'right': x + width, 'top': y + height, 'bottom': y}
    tolerance = GRID_MM / 2 + 2 / per_mm
    wrong = [f'{edge} {saved[edge]:.2f} mm, dragged to {dragged[edge]:.2f} mm' for edge in saved
             if abs(saved[edge] - dragged[edge]) > tolerance]
    if wrong:
        raise pw.Failure('the saved frame is not where it was dragged: ' + '; '.join(wrong))
    log(f'the saved frame spans {width:.1f} x {height:.1f} mm at ({x:.1f}, {y:.1f}), as dragged')


def check_type_copy_paste_drop(args, work, display):
    document = work / 'Typing.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120)
    with pw.running_program(args, work, [document]) as program:
        window = pw.document_window(program)
        pw.xdotool('windowfocus', '--sync', str(window))
        width, height = pw.window_size(window)
        rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) else None)(display.capture(window, width, height)),
                           program)
        pw.write_png(work / 'start.png', rows)
        page = pw.white_bounds(rows)
        buttons = pw.toolkit_buttons(rows)
        if not buttons:
            raise pw.Failure('no tool-kit of twelve buttons in the window (start.png)')
        origin = pw.window_origin(window)

        def screen(point):
            return origin[0] + point[0], origin[1] + point[1]

        # The Box tool, then a drag on the page's upper left makes the frame.
        before = pw.picture(display, window)
        pw.xdotool('mousemove', *map(str, screen(buttons[pw.BOX_BUTTON])))
        pw.xdotool('click', '1')
        pw.still_picture(display, window, 'the Box tool shown chosen', program, unlike=before)
        box = (page[0] + 60, page[1] + 60, page[0] + 300, page[1] + 140)
        pw.drag(screen(box[:2]), screen(box[2:]))
        try:
            pw.wait_for('the edit mark in the title once the frame is drawn', pw.PAINT_TIMEOUT,
                        lambda: '*' in pw.title(window), program)
        except pw.Failure:
            raise pw.Failure(f'the title shows no edit after the frame was drawn: {pw.title(window)!r}')
        framed = pw.still_picture(display, window, 'the new frame drawn', program)
        pw.write_png(work / 'frame.png', framed)
        ink_before = pw.dark_pixels(framed, box)
        pw.xdotool('type', '--delay', '60', TYPED)

        def typed_shown():
            rows = display.capture(window, width, height)
            if rows and pw.dark_pixels(rows, box) > ink_before + 40:
                pw.write_png(work / 'typed.png', rows)
                return True
            return None
        pw.wait_for(f'"{TYPED}" drawn in the new frame', pw.PAINT_TIMEOUT, typed_shown, program)
        if '*' not in pw.title(window):
            raise pw.Failure(f'the title shows no edit after typing: {pw.title(window)!r}')
        log(f'the Box tool drag and typing show the text in the frame; the title is {pw.title(window)!r}')

        saved = pw.save_and_read(args, window, document, work, program, f'a saved flow holding "{TYPED}¶"',
                              lambda text: f'"{TYPED}¶"' in text)
        if '*' in pw.title(window):
            raise pw.Failure(f'the title still shows an edit after Ctrl+S: {pw.title(window)!r}')
        check_frame_bounds(saved, page, box)
        log(f'Ctrl+S saved the flow "{TYPED}¶"; {len(graphic_lines(saved))} graphic(s) on the page')

        # Copy: a drag along the line selects the word, then Ctrl+C; another program reads it off
        # the clipboard.
        line = box[1] + 7
        before = pw.picture(display, window)
        pw.drag(screen((box[0] + 50, line)), screen((box[0] - 3, line)), steps=20)
        pw.write_png(work / 'selected.png',
                     pw.still_picture(display, window, 'the word shown selected', program, unlike=before))
        pw.press(window, 'ctrl+c')
        copied = pw.wait_for(f'"{TYPED}" on the clipboard', pw.SAVE_TIMEOUT,
                             lambda: (lambda t: t if TYPED in t else None)(pw.clipboard_text()), program)
        log(f'xclip reads {copied!r} after Ctrl+C')

        # Another program comes to the front: the small drag source stands for it.
        picture = work / 'red.png'
        pw.write_red_png(picture)
        _, source_window = pw.drag_source(args, work, program, picture)
        pw.xdotool('windowfocus', '--sync', str(source_window))
        pw.wait_for('the other program in front', pw.WINDOW_TIMEOUT,
                    lambda: pw.xdotool('getwindowfocus') == str(source_window), program)

        # Paste: text the other program put on the clipboard goes into a new frame once the user
        # is back in the program.
        subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=PASTED, text=True, check=True, timeout=30)
        pw.wait_for(f'"{PASTED}" on the clipboard', pw.WINDOW_TIMEOUT, lambda: pw.clipboard_text() == PASTED,
                    program)
        pw.xdotool('windowfocus', '--sync', str(window))
        pw.wait_for('the document window in front', pw.WINDOW_TIMEOUT,
                    lambda: pw.xdotool('getwindowfocus') == str(window), program)
        # A click right of the word puts the caret at its end.
        pw.xdotool('mousemove', *map(str, screen((box[0] + 150, line))))
        pw.xdotool('click', '1')
        before = pw.still_picture(display, window, 'the caret put after the word', program)
        pw.press(window, 'ctrl+v')
        pw.write_png(work / 'after-paste.png',
                     pw.still_picture(display, window, 'the pasted text drawn', program, unlike=before))
        pasted = pw.save_and_read(args, window, document, work, program, f'a saved flow holding "{TYPED}{PASTED}¶"',
                               lambda text: f'"{TYPED}{PASTED}¶"' in text)
        if len(graphic_lines(pasted)) != len(graphic_lines(saved)):
            raise pw.Failure(f'the paste changed the graphics:\n{pasted}')
        log(f'Ctrl+V put "{PASTED}" from xclip into the frame after "{TYPED}"')

        # Text put on the clipboard while the window stays in front pastes at once: Paste
        # follows the clipboard without a change of windows.
        subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=AGAIN, text=True, check=True, timeout=30)
        pw.wait_for(f'"{AGAIN}" on the clipboard', pw.WINDOW_TIMEOUT, lambda: pw.clipboard_text() == AGAIN,
                    program)
        before = pw.picture(display, window)
        pw.press(window, 'ctrl+v')
        pw.still_picture(display, window, 'the text pasted again drawn', program, unlike=before)
        pasted = pw.save_and_read(args, window, document, work, program,
                               f'a saved flow holding "{TYPED}{PASTED}{AGAIN}¶"',
                               lambda text: f'"{TYPED}{PASTED}{AGAIN}¶"' in text)
        log(f'Ctrl+V put "{AGAIN}" from xclip into the frame without leaving the window')

        # The frame, selected with the pointer tool and copied, reaches other programs as a
        # picture in PNG and PDF.
        before = pw.picture(display, window)
        pw.xdotool('mousemove', *map(str, screen(buttons[pw.POINTER_BUTTON])))
        pw.xdotool('click', '1')
        before = pw.still_picture(display, window, 'the pointer tool shown chosen', program, unlike=before)
        pw.xdotool('mousemove', *map(str, screen((box[0] + 20, line))))
        pw.xdotool('click', '1')
        pw.write_png(work / 'frame-selected.png',
                     pw.still_picture(display, window, 'the frame shown selected', program, unlike=before))
        pw.press(window, 'ctrl+c')
        pw.wait_for('a picture of the frame on the clipboard', pw.SAVE_TIMEOUT,
                    lambda: (lambda t: t if 'image/png' in t and 'application/pdf' in t else None)(clipboard_targets()),
                    program)
        for kind, signature in (('image/png', b'\x89PNG'), ('application/pdf', b'%PDF-')):
            data = subprocess.run(['xclip', '-selection', 'clipboard', '-o', '-t', kind], capture_output=True,
                                  timeout=30).stdout
            if not data.startswith(signature):
                raise pw.Failure(f'xclip -t {kind} gives {data[:16]!r} after the frame was copied')
        log('the copied frame is on the clipboard as PNG and PDF for other programs')

        # A picture dragged from the other program and dropped on the page.
        source_origin = pw.window_origin(source_window)
        target = screen(((page[0] + page[2]) // 2, (page[1] + page[3]) // 2 + 100))
        pw.drag((source_origin[0] + 40, source_origin[1] + 40), target, steps=30)
        dropped = pw.save_and_read(args, window, document, work, program, 'a saved image graphic',
                                lambda text: any(line.endswith(' image') for line in graphic_lines(text)))
        if len(graphic_lines(dropped)) != len(graphic_lines(pasted)) + 1:
            raise pw.Failure(f'the drop did not add one graphic:\n{dropped}')
        # Beside the drop point: the picture stays selected, and a selected graphic's centre
        # carries its mark.
        beside = ((page[0] + page[2]) // 2 - 16, (page[1] + page[3]) // 2 + 100 - 8)
        last = {}

        def red_at_drop_point():
            # A busy machine may still be taking the drop's feedback off the screen.
            rows = pw.shot(display, window, work, 'dropped')
            last['red'] = tuple(rows[beside[1]][3 * beside[0]: 3 * beside[0] + 3])
            red = last['red']
            return red[0] > 200 and red[1] < 80 and red[2] < 80
        try:
            pw.wait_for('the dropped picture at the drop point', 10, red_at_drop_point, program)
        except pw.Failure:
            raise pw.Failure(f'the dropped picture does not show at the drop point (dropped.png): {last.get("red")}')
        log('a picture dragged from another program was placed as an image where it was dropped')

        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_type_copy_paste_drop, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('xclip',), options=('drag-source',))


if __name__ == '__main__':
    sys.exit(main())
