#!/usr/bin/env python3
"""Keys, right-click and printing in the desktop program under a virtual X server (xvfb-run), as
a user does. In a text frame made with the Box tool and typed into, Ctrl+Home and Ctrl+End take
the caret to the story's start and end: a letter typed at each lands there in the saved file.
Ctrl+Shift+> (the ">" of a US keyboard) makes the selected text bigger. Right-click on the
selected frame opens a menu beside the pointer (a screenshot of it stays in the work folder).
Ctrl+P opens the print dialog on the PDF file's name: a name typed at once and Return write
a PDF of that name beside the document, with the document's page count, titled after the
document's file. With the Text tool a triple-click selects the paragraph, which
a typed letter then replaces. Ctrl+= and Ctrl++ zoom in.

usage: window_input.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

SAVE_TIMEOUT = 60
POINTER_BUTTON = 0
TEXT_BUTTON = 1
PAGES = 3
TYPED = 'Middle'
DOCUMENT = 'Annual report.pwd'


def log(message):
    print(f'window_input: {message}', flush=True)


def visible_windows(program):
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(program.pid)], capture_output=True,
                           text=True, timeout=30).stdout
    return {int(line) for line in found.split()}


def printer_queues():
    """The system's printer queues (none where CUPS is not running)."""
    try:
        found = subprocess.run(['lpstat', '-e'], capture_output=True, text=True, timeout=30)
    except FileNotFoundError:
        return []
    return found.stdout.split() if found.returncode == 0 else []


def pdf_info(path):
    return subprocess.run(['pdfinfo', str(path)], capture_output=True, text=True, timeout=60).stdout


def check_keys_menu_print(args, work, display):
    document = work / DOCUMENT
    subprocess.run([args.driver, 'new', '--pages', str(PAGES), str(document)], check=True, timeout=120)
    output = open(work / 'pagewick.log', 'w')
    program = subprocess.Popen([args.program, str(document)], stdout=output, stderr=subprocess.STDOUT,
                               env=pw.program_environment(pw.settings_without_welcome(args, work)))
    try:
        window = pw.document_window(program)
        pw.xdotool('windowfocus', '--sync', str(window))
        width, height = pw.window_size(window)
        rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) else None)(display.capture(window, width, height)),
                           program)
        page = pw.white_bounds(rows)
        buttons = pw.toolkit_buttons(rows)
        if not buttons:
            raise pw.Failure('no tool-kit of twelve buttons in the window')
        origin = pw.window_origin(window)

        def screen(point):
            return origin[0] + point[0], origin[1] + point[1]

        # A text frame with a word in it, the caret after the word's third letter.
        before = pw.picture(display, window)
        pw.xdotool('mousemove', *map(str, screen(buttons[pw.BOX_BUTTON])))
        pw.xdotool('click', '1')
        pw.still_picture(display, window, 'the Box tool shown chosen', program, unlike=before)
        box = (page[0] + 60, page[1] + 60, page[0] + 300, page[1] + 140)
        pw.drag(screen(box[:2]), screen(box[2:]))
        pw.wait_for('the edit mark in the title once the frame is drawn', pw.PAINT_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
        before = pw.still_picture(display, window, 'the new frame drawn', program)
        pw.xdotool('type', '--delay', '60', TYPED)
        pw.still_picture(display, window, f'"{TYPED}" drawn in the frame', program, unlike=before)
        for _ in range(3):
            pw.press(window, 'Left')
        # To the story's start and end: the letters land there, and the view stays on this page.
        pw.press(window, 'ctrl+Home')
        pw.xdotool('type', '--delay', '60', 'A')
        pw.press(window, 'ctrl+End')
        pw.xdotool('type', '--delay', '60', 'Z')
        pw.write_png(work / 'typed-at-the-ends.png',
                     pw.still_picture(display, window, 'the letters typed at the ends drawn', program))
        expected = f'"A{TYPED}Z¶"'
        pw.save_and_read(args, window, document, work, program, f'a saved flow holding {expected}',
                          lambda text: expected in text)
        log(f'Ctrl+Home and Ctrl+End put the typed letters at the story\'s ends: {expected}')

        # The whole story selected, then ">" as a US keyboard gives it: Shift and the full stop.
        pw.press(window, 'ctrl+shift+Home')
        pw.press(window, 'ctrl+shift+period')
        pw.save_and_read(args, window, document, work, program, 'the bigger text saved with a style of its own',
                          lambda text: 'runs [0,8) style 0 ' not in text)
        log('Ctrl+Shift+> gave the selected text a bigger size')

        # The pointer tool selects the frame; a right-click on it opens the graphics menu.
        before = pw.picture(display, window)
        pw.xdotool('mousemove', *map(str, screen(buttons[POINTER_BUTTON])))
        pw.xdotool('click', '1')
        before = pw.still_picture(display, window, 'the pointer tool shown chosen', program, unlike=before)
        centre = screen(((box[0] + box[2]) // 2, (box[1] + box[3]) // 2))
        pw.xdotool('mousemove', *map(str, centre))
        pw.xdotool('click', '1')
        pw.still_picture(display, window, 'the frame shown selected', program, unlike=before)
        # The right-click must not come soon enough after the click to count as a double click.
        time.sleep(1.0)
        before = visible_windows(program)
        pw.xdotool('click', '3')
        menus = pw.wait_for('a context menu', pw.WINDOW_TIMEOUT,
                            lambda: (visible_windows(program) - before) or None, program)
        menu = min(menus)
        menu_width, menu_height = pw.window_size(menu)
        picture = pw.still_picture(display, menu, 'the context menu drawn', program)
        pw.write_png(work / 'context-menu.png', picture)
        # A menu of items: tall enough for several rows, and holding text (dark pixels).
        dark = sum(1 for row in picture for i in range(0, len(row), 3) if row[i] < 100)
        if menu_height < 150 or dark < 200:
            raise pw.Failure(f'the context menu is {menu_width} x {menu_height} with {dark} dark pixels')
        log(f'right-click on the frame opened a {menu_width} x {menu_height} menu (context-menu.png)')
        pw.xdotool('key', 'Escape')
        pw.wait_for('the context menu closed', pw.WINDOW_TIMEOUT, lambda: not (visible_windows(program) - before),
                    program)

        # Ctrl+P: the dialog; the last printer entry is a PDF file. Without a printer queue it is
        # the one offered, and the dialog opens on the file's name, selected: a name typed at once
        # and Return print to it, beside the document. With queues the entry is chosen first.
        printed = work / 'printed.pdf'
        pw.press(window, 'ctrl+p')
        dialog = int(pw.wait_for('the print dialog', pw.WINDOW_TIMEOUT,
                                 lambda: pw.xdotool('search', '--onlyvisible', '--name', '^Print$').split('\n')[0],
                                 program))
        pw.still_picture(display, dialog, 'the print dialog drawn', program)
        pw.xdotool('windowfocus', '--sync', str(dialog))
        if printer_queues():
            pw.xdotool('key', '--clearmodifiers', 'End')
            pw.xdotool('key', '--clearmodifiers', 'Tab')
            pw.xdotool('key', '--clearmodifiers', 'ctrl+a')
            pw.xdotool('type', '--delay', '20', str(printed))
        else:
            pw.xdotool('type', '--delay', '20', printed.stem)
        pw.write_png(work / 'print-dialog.png',
                     pw.still_picture(display, dialog, 'the print dialog showing the file name typed', program))
        pw.xdotool('key', 'Return')
        pw.wait_for('the printed PDF', SAVE_TIMEOUT, lambda: printed.exists() and printed.stat().st_size > 0,
                    program)
        # The file may still be being written: it is read until it names its pages.
        info = pw.wait_for('the printed PDF read whole', SAVE_TIMEOUT,
                           lambda: (lambda text: text if re.search(r'^Pages:', text, re.M) else None)(pdf_info(printed)),
                           program)
        pages = re.search(r'^Pages:\s+(\d+)', info, re.M)
        if not pages or int(pages.group(1)) != PAGES:
            raise pw.Failure(f'the printed PDF does not have {PAGES} pages:\n{info}')
        title = re.search(r'^Title:\s+(.*)$', info, re.M)
        if not title or title.group(1).strip() != 'Annual report':
            raise pw.Failure(f'the printed PDF is not titled after the document:\n{info}')
        log(f'Ctrl+P, PDF file: {printed.name} has {PAGES} pages and the title "Annual report"')

        # The Text tool, a triple-click on the first line: the whole paragraph goes for one letter.
        before = pw.picture(display, window)
        pw.xdotool('mousemove', *map(str, screen(buttons[TEXT_BUTTON])))
        pw.xdotool('click', '1')
        before = pw.still_picture(display, window, 'the text tool shown chosen', program, unlike=before)
        pw.xdotool('mousemove', *map(str, screen((box[0] + 12, box[1] + 7))))
        pw.xdotool('click', '--repeat', '3', '--delay', '80', '1')
        pw.still_picture(display, window, 'the paragraph shown selected', program, unlike=before)
        pw.xdotool('type', 'X')
        pw.save_and_read(args, window, document, work, program, 'the paragraph replaced by "X"',
                          lambda text: '"X¶"' in text)
        log('a triple-click selected the paragraph: typing X replaced it')

        # Ctrl+=: the "+" of Zoom In without Shift.
        before = pw.title_zoom(pw.title(window))
        pw.press(window, 'ctrl+equal')
        after = pw.wait_for('a larger zoom in the title', pw.PAINT_TIMEOUT,
                            lambda: (lambda z: z if z and before and z > before else None)(pw.title_zoom(pw.title(window))),
                            program)
        log(f'Ctrl+= zoomed in from {before} % to {after} %')
        # Ctrl++ as the menu shows it: Shift and "=" on a US keyboard.
        pw.press(window, 'ctrl+plus')
        larger = pw.wait_for('a larger zoom in the title after Ctrl++', pw.PAINT_TIMEOUT,
                             lambda: (lambda z: z if z and z > after else None)(pw.title_zoom(pw.title(window))),
                             program)
        log(f'Ctrl++ zoomed in from {after} % to {larger} %')

        pw.end_program(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        output.close()


def inside_display(args):
    return pw.check_on_display(args, check_keys_menu_print, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('pdfinfo',), options=())


if __name__ == '__main__':
    sys.exit(main())
