#!/usr/bin/env python3
"""Edits and saves a document in the desktop program under a virtual X server (xvfb-run), as a
user does: a click selects the red rectangle, a drag moves it 20 mm to the right, and Ctrl+S
saves it there (the saved file has it 20 mm further); Ctrl+Z and Ctrl+S again give back the
original file byte for byte. File > Export as PDF, chosen with the keyboard through the menu bar,
writes a PDF that qpdf accepts. File > Insert Image from File puts the chosen PNG in the selected rectangle.

usage: window_commands.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)


def log(message):
    print(f'window_commands: {message}', flush=True)


def image_count(args, document, work):
    """How many of the document's graphics hold an image."""
    return len(re.findall(r'graphic bounds .* image$', pw.driver_dump(args, document, work), re.MULTILINE))


def check_edit_save_undo_export(args, work, display):
    document = pw.make_rectangle_document(args, work)
    original = document.read_bytes()
    left = pw.graphic_left(args, document, work)
    with pw.running_program(args, work, [document]) as program:
        window = pw.document_window(program)
        pw.drag_rectangle(display, program, window, work, log)

        pw.press(window, 'ctrl+s')
        expected = left + pw.DRAG_MM

        def saved_moved():
            data = document.read_bytes()
            if data == original:
                return None
            moved = pw.graphic_left(args, document, work)
            return moved if abs(moved - expected) <= pw.POSITION_TOLERANCE_MM else None
        try:
            moved = pw.wait_for(f'the saved rectangle at x {expected:.1f} mm', pw.SAVE_TIMEOUT, saved_moved, program)
        except pw.Failure as failure:
            raise pw.Failure(f'{failure}: the file has it at {pw.graphic_left(args, document, work):.3f} mm')
        log(f'Ctrl+S saved the rectangle at x {moved:.3f} mm (it was at {left:.3f} mm)')
        pw.shot(display, window, work, 'saved')

        moved_picture = pw.picture(display, window)
        pw.press(window, 'ctrl+z')
        pw.still_picture(display, window, 'the rectangle drawn back in its place after Ctrl+Z', program,
                         unlike=moved_picture)
        pw.press(window, 'ctrl+s')
        try:
            pw.wait_for('the file as it was before the drag', pw.SAVE_TIMEOUT,
                        lambda: document.read_bytes() == original, program)
        finally:
            (work / 'after-undo.pwd').write_bytes(document.read_bytes())
        log('Ctrl+Z, Ctrl+S: the file is byte for byte the original')
        pw.shot(display, window, work, 'undone')

        # File > Export as PDF through the keyboard: the menu, its item, then the file dialog.
        pdf = work / 'exported.pdf'
        shown = pw.visible_windows(program)
        pw.press(window, 'alt+f')
        pw.more_windows(program, shown, 'the File menu')
        pw.screen_shot(display, work, 'file-menu')
        pw.xdotool('key', 'e')
        dialog = pw.window_titled(program, 'Export as PDF', 'the export chooser')
        pw.write_png(work / 'export-dialog.png', pw.still_picture(display, dialog, 'the export chooser drawn', program))
        pw.choose_file(display, program, 'Export as PDF', pdf)
        pw.wait_for('the exported PDF', pw.SAVE_TIMEOUT, lambda: pdf.exists() and pdf.stat().st_size > 0, program)
        checked = {}

        def accepted():
            # The file may still be being written: qpdf is asked until the export is whole.
            checked['run'] = subprocess.run(['qpdf', '--check', str(pdf)], capture_output=True, text=True, timeout=120)
            return checked['run'].returncode == 0
        try:
            pw.wait_for('an exported PDF that qpdf accepts', pw.SAVE_TIMEOUT, accepted, program)
        except pw.Failure:
            raise pw.Failure(f'qpdf refuses the exported PDF:\n{checked["run"].stdout}{checked["run"].stderr}')
        log(f'File > Export as PDF wrote {pdf.name}, which qpdf accepts')

        # File > Insert Image from File: the image chosen in the window's own file dialog fills
        # the selected rectangle (the dialog once took the window's document away, and the image
        # went nowhere), and Ctrl+S saves it.
        picture = work / 'picture.png'
        pw.write_png(picture, [bytes(v for x in range(60) for v in (4 * x, 4 * y, 128)) for y in range(40)])
        images_before = image_count(args, document, work)
        shown = pw.visible_windows(program)
        pw.press(window, 'alt+f')
        pw.more_windows(program, shown, 'the File menu')
        pw.xdotool('key', 'm')
        chooser = pw.window_titled(program, 'Choose Image', 'the image chooser')
        pw.write_png(work / 'image-chooser.png', pw.still_picture(display, chooser, 'the image chooser drawn', program))
        before_image = pw.picture(display, window)
        # The picture's whole path typed, in a folder whose path may be long, and Return.
        pw.choose_file(display, program, 'Choose Image', picture)
        pw.window_gone(program, 'Choose Image', 'the image chooser gone')
        pw.write_png(work / 'image-inserted.png',
                     pw.still_picture(display, window, 'the image drawn in the rectangle', program, unlike=before_image))
        pw.press(window, 'ctrl+s')
        pw.wait_for('the saved document with the inserted image', pw.SAVE_TIMEOUT,
                    lambda: image_count(args, document, work) == images_before + 1, program)
        log('File > Insert Image from File put the chosen image in the selected rectangle; Ctrl+S saved it')

        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_edit_save_undo_export, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('qpdf',), options=())


if __name__ == '__main__':
    sys.exit(main())
