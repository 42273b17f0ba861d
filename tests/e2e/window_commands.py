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
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)
import pointer_drag as pd  # noqa: E402  (the rectangle document and its click and drag)

SAVE_TIMEOUT = 60
POSITION_TOLERANCE_MM = 0.2


def log(message):
    print(f'window_commands: {message}', flush=True)


def driver_dump(args, document, work):
    """The document as the driver reads the file."""
    steps = work / 'nothing.txt'
    steps.write_text('')
    return subprocess.run([args.driver, 'script', str(document), str(steps), '--dump'], check=True,
                          capture_output=True, text=True, timeout=120).stdout


def graphic_left(args, document, work):
    """The left edge (mm) of the first graphic of the document."""
    dump = driver_dump(args, document, work)
    found = re.search(r'graphic bounds (-?[\d.]+) (-?[\d.]+)', dump)
    if not found:
        raise pw.Failure(f'the driver finds no graphic in {document.name}:\n{dump}')
    return float(found.group(1))


def image_count(args, document, work):
    """How many of the document's graphics hold an image."""
    return len(re.findall(r'graphic bounds .* image$', driver_dump(args, document, work), re.MULTILINE))


def press(window, *keys):
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('key', '--clearmodifiers', *keys)


def shot(display, window, work, name):
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    rows = display.capture(window, int(geometry['WIDTH']), int(geometry['HEIGHT']))
    if rows:
        pw.write_png(work / f'{name}.png', rows)


def check_edit_save_undo_export(args, work, display):
    document = pd.make_document(args, work)
    original = document.read_bytes()
    left = graphic_left(args, document, work)
    with pw.running_program(args, work, [document]) as program:
        window = pw.document_window(program)
        pd.drag_rectangle(display, program, window, work)

        press(window, 'ctrl+s')
        expected = left + pd.DRAG_MM

        def saved_moved():
            data = document.read_bytes()
            if data == original:
                return None
            moved = graphic_left(args, document, work)
            return moved if abs(moved - expected) <= POSITION_TOLERANCE_MM else None
        try:
            moved = pw.wait_for(f'the saved rectangle at x {expected:.1f} mm', SAVE_TIMEOUT, saved_moved, program)
        except pw.Failure as failure:
            raise pw.Failure(f'{failure}: the file has it at {graphic_left(args, document, work):.3f} mm')
        log(f'Ctrl+S saved the rectangle at x {moved:.3f} mm (it was at {left:.3f} mm)')
        shot(display, window, work, 'saved')

        press(window, 'ctrl+z')
        time.sleep(0.5)
        press(window, 'ctrl+s')
        try:
            pw.wait_for('the file as it was before the drag', SAVE_TIMEOUT,
                        lambda: document.read_bytes() == original, program)
        finally:
            (work / 'after-undo.pwd').write_bytes(document.read_bytes())
        log('Ctrl+Z, Ctrl+S: the file is byte for byte the original')
        shot(display, window, work, 'undone')

        # File > Export as PDF through the keyboard: the menu, its item, then the file dialog.
        pdf = work / 'exported.pdf'
        press(window, 'alt+f')
        time.sleep(0.5)
        shot(display, window, work, 'file-menu')
        pw.xdotool('key', 'e')
        dialog = int(pw.wait_for('the export dialog', pw.WINDOW_TIMEOUT,
                                 lambda: pw.xdotool('search', '--onlyvisible', '--name', 'Export as PDF').split('\n')[0],
                                 program))
        time.sleep(0.5)
        shot(display, dialog, work, 'export-dialog')
        pw.xdotool('windowfocus', '--sync', str(dialog))
        pw.xdotool('key', '--clearmodifiers', 'ctrl+a')
        pw.xdotool('type', '--delay', '20', str(pdf))
        pw.xdotool('key', 'Return')
        pw.wait_for('the exported PDF', SAVE_TIMEOUT, lambda: pdf.exists() and pdf.stat().st_size > 0, program)
        time.sleep(0.5)
        check = subprocess.run(['qpdf', '--check', str(pdf)], capture_output=True, text=True, timeout=120)
        if check.returncode != 0:
            raise pw.Failure(f'qpdf refuses the exported PDF:\n{check.stdout}{check.stderr}')
        log(f'File > Export as PDF wrote {pdf.name}, which qpdf accepts')

        # File > Insert Image from File: the image chosen in the window's own file dialog fills
        # the selected rectangle (the dialog once took the window's document away, and the image
        # went nowhere), and Ctrl+S saves it.
        picture = work / 'picture.png'
        pw.write_png(picture, [bytes(v for x in range(60) for v in (4 * x, 4 * y, 128)) for y in range(40)])
        images_before = image_count(args, document, work)
        press(window, 'alt+f')
        time.sleep(0.5)
        pw.xdotool('key', 'm')
        chooser = int(pw.wait_for('the image chooser', pw.WINDOW_TIMEOUT,
                                  lambda: pw.xdotool('search', '--onlyvisible', '--name', 'Choose Image').split('\n')[0],
                                  program))
        time.sleep(0.5)
        pw.xdotool('windowfocus', '--sync', str(chooser))
        pw.xdotool('type', '--delay', '20', str(picture))
        pw.xdotool('key', 'Return')
        time.sleep(1.0)
        shot(display, window, work, 'image-inserted')
        press(window, 'ctrl+s')
        pw.wait_for('the saved document with the inserted image', SAVE_TIMEOUT,
                    lambda: image_count(args, document, work) == images_before + 1, program)
        log('File > Insert Image from File put the chosen image in the selected rectangle; Ctrl+S saved it')

        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_edit_save_undo_export, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('qpdf',), options=())


if __name__ == '__main__':
    sys.exit(main())
