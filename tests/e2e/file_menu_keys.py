#!/usr/bin/env python3
"""The standard keys under a plain window manager (openbox on a virtual X server, no desktop
named), whose key scheme leaves Save As without keys: the File menu shows keys beside Save As,
longer than those of Save (Ctrl+Shift+S beside Ctrl+S), and Ctrl+Shift+S in the document window
opens the Save As dialog, which saves the document under the name chosen.

usage: file_menu_keys.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

# The File menu's items from the top: New, Open, Open Recent, then past a line Save and Save As.
SAVE, SAVE_AS = 3, 4
# Where the keys column starts, as a share of the menu's width: the menu is as wide as its longest
# title ("Insert PDF or EPS Graphic from File...") and the keys beside it.
KEYS_COLUMN = 0.6


def log(message):
    print(f'file_menu_keys: {message}', flush=True)


def differs(pixel, background):
    return max(abs(a - b) for a, b in zip(pixel, background)) > 60


def item_bands(rows, background):
    """The rows [top, bottom) of each item's text, top to bottom: runs of rows holding pixels
    unlike the menu's ground, leaving out the lines between groups (a row or two crossing the
    whole menu)."""
    width = len(rows[0]) // 3
    inked = [any(differs(row[3 * x: 3 * x + 3], background) for x in range(8, width - 8)) for row in rows]
    bands, y = [], 0
    while y < len(rows):
        if not inked[y]:
            y += 1
            continue
        top = y
        while y < len(rows) and inked[y]:
            y += 1
        if y - top > 3:
            bands.append((top, y))
    return bands


def keys_width(rows, band, background):
    """How wide the ink of the keys column is in the item's rows; 0 for an item without keys."""
    width = len(rows[0]) // 3
    xs = [x for y in range(*band) for x in range(int(width * KEYS_COLUMN), width - 8)
          if differs(rows[y][3 * x: 3 * x + 3], background)]
    return max(xs) - min(xs) + 1 if xs else 0


def check_menu(display, program, window, work):
    pw.xdotool('windowactivate', '--sync', str(window))
    shown = pw.visible_windows(program)
    pw.press(window, 'alt+f')
    menu = [w for w in pw.more_windows(program, shown, 'the File menu') if w not in shown][0]
    rows = pw.still_picture(display, menu, 'the File menu drawn', program)
    pw.write_png(work / 'file-menu.png', rows)
    width = len(rows[0]) // 3
    background = rows[len(rows) // 2][3 * (width - 4): 3 * (width - 3)]
    bands = item_bands(rows, background)
    if len(bands) <= SAVE_AS:
        raise pw.Failure(f'{len(bands)} items found in the File menu (file-menu.png)')
    save, save_as = keys_width(rows, bands[SAVE], background), keys_width(rows, bands[SAVE_AS], background)
    if save == 0:
        raise pw.Failure('the File menu shows no keys beside Save (file-menu.png)')
    if save_as < save * 1.5:
        raise pw.Failure(f'the File menu shows keys {save_as} pixels wide beside Save As, against {save} beside '
                         'Save: not Ctrl+Shift+S (file-menu.png)')
    pw.press(menu, 'Escape')
    pw.wait_for('the File menu closed', pw.WINDOW_TIMEOUT, lambda: menu not in pw.visible_windows(program), program)
    log(f'the File menu shows keys beside Save As ({save_as} pixels wide; {save} beside Save)')


def check(args, work, display):
    document = work / 'Keys.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120)
    renamed = work / 'Saved As.pwd'
    with pw.running_program(args, work, [document]) as program:
        window = pw.settled(pw.document_window(program), program)
        check_menu(display, program, window, work)
        pw.press(window, 'ctrl+shift+s')
        pw.choose_file(display, program, 'Save As', renamed)
        pw.wait_for('the document saved under the new name', pw.SAVE_TIMEOUT,
                    lambda: renamed.exists() and renamed.stat().st_size > 0, program)
        pw.wait_for('the new name in the title', pw.WINDOW_TIMEOUT, lambda: renamed.name in pw.title(window), program)
        log(f'Ctrl+Shift+S opened the Save As dialog, which saved the document as {renamed.name!r}')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
