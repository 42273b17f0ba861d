#!/usr/bin/env python3
"""The document window's dialogs under a window manager (openbox on a virtual X server), as a user
meets them. Print and every export dialog (the three PDF forms, the text as RTF and as EPUB), each
opened ten times in a row by its keys (Print and Export as PDF from the inspector), comes up with
the keyboard: Escape, pressed wherever the keyboard is, closes it. With two windows on one document, Export as PDF asked in View 2 and again
in View 1 after a click on View 1 shows one dialog, brought to the front; Ctrl+Q in View 1 with
that dialog behind View 1 brings the dialog to the front with the keyboard, and View 1's title
says what the quit waits for; once the dialog is answered the quit goes on.

usage: window_dialogs.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

OPENINGS = 10
# Each dialog by its title, the keys that open it and whether they are typed in the inspector:
# the window's own keys work there too, and a dialog opened from a panel in front of its window
# once lost the keyboard to that window. File menu items without keys of their own are reached by
# the menu's access keys in the document window.
DIALOGS = (
    ('Print', ('ctrl+p',), True),
    ('Export as PDF', ('ctrl+e',), True),
    ('Export Reader Spreads as PDF', ('alt+f', 'd'), False),
    ('Export Booklet as PDF', ('alt+f', 'b'), False),
    ('Choose RTF Filename', ('alt+f', 'r'), False),
    ('Choose ePub Filename', ('alt+f', 'u'), False),
)
# How long a dialog just shown is given to take the keyboard on a loaded machine.
KEYBOARD_TIMEOUT = 30
# How long a second dialog that must not come is given to come.
QUIET_SECONDS = 2.0


def log(message):
    print(f'window_dialogs: {message}', flush=True)


def focused():
    """The window that has the keyboard (the X input focus), as a top-level window's id."""
    found = pw.xdotool('getwindowfocus')
    return int(found) if found.isdigit() else None


def windows_titled(program, title):
    return [window for window in pw.visible_windows(program) if pw.title(window) == title]


def dialog_titled(program, title):
    """Waits for the program's one visible window of exactly that title."""
    return int(pw.wait_for(f'the {title!r} dialog', pw.WINDOW_TIMEOUT,
                           lambda: (lambda found: found[0] if len(found) == 1 else None)(windows_titled(program, title)),
                           program))


def with_keyboard(program, window, what):
    """Waits for the window to have the keyboard, without giving it: a dialog takes it itself."""
    pw.wait_for(f'keyboard focus on {what}', KEYBOARD_TIMEOUT, lambda: focused() == window, program)


def open_by_keys(program, window, keys):
    """Presses the keys in the document window once it has the keyboard back, as a user types on."""
    with_keyboard(program, window, 'the document window')
    for key in keys:
        pw.xdotool('key', '--clearmodifiers', key)


def check_dialogs_take_the_keyboard(display, program, window, work):
    inspector = pw.window_titled(program, 'Inspector', 'the inspector panel')
    for title, keys, in_the_inspector in DIALOGS:
        started = time.monotonic()
        for opening in range(1, OPENINGS + 1):
            if in_the_inspector:
                # As a click on it does: the window manager gives the panel the keyboard.
                with_keyboard(program, window, 'the document window')
                pw.xdotool('windowactivate', '--sync', str(inspector))
            open_by_keys(program, inspector if in_the_inspector else window, keys)
            dialog = dialog_titled(program, title)
            try:
                with_keyboard(program, dialog, f'{title!r}, opening {opening}')
            except pw.Failure:
                pw.screen_shot(display, work, f'without-keyboard-{title.split()[-1].lower()}')
                raise
            # Escape goes wherever the keyboard is, as the user's does.
            pw.xdotool('key', '--clearmodifiers', 'Escape')
            pw.wait_for(f'{title!r} closed by Escape, opening {opening}', pw.WINDOW_TIMEOUT,
                        lambda: not windows_titled(program, title), program)
        where = 'the inspector' if in_the_inspector else 'the document window'
        log(f'{title!r}, opened from {where}, had the keyboard at each of {OPENINGS} openings and Escape closed '
            f'it ({time.monotonic() - started:.1f} s)')


def stacked_above(upper, lower):
    """Whether the window manager stacks `upper` above `lower` (_NET_CLIENT_LIST_STACKING, bottom
    to top)."""
    found = subprocess.run(['xprop', '-root', '_NET_CLIENT_LIST_STACKING'], capture_output=True, text=True,
                           timeout=30).stdout
    order = [int(word.strip(','), 16) for word in found.split('#', 1)[-1].split()] if '#' in found else []
    return upper in order and lower in order and order.index(upper) > order.index(lower)


def check_one_export_dialog_and_the_held_quit(display, program, first, work):
    # Window > New Window: View 2 on the same document, cascaded over View 1.
    shown = pw.visible_windows(program)
    open_by_keys(program, first, ('alt+w',))
    pw.more_windows(program, shown, 'the Window menu')
    pw.xdotool('key', 'n')
    second = pw.settled(pw.window_titled(program, ': View 2 @ ', 'the second window'), program)

    open_by_keys(program, second, ('ctrl+e',))
    dialog = dialog_titled(program, 'Export as PDF')
    with_keyboard(program, dialog, 'the export dialog of View 2')
    # A click on View 1 puts it in front of View 2 and its dialog.
    pw.xdotool('windowactivate', '--sync', str(first))
    with_keyboard(program, first, 'View 1 after the click')
    pw.wait_for('View 1 stacked above the export dialog', pw.WINDOW_TIMEOUT, lambda: stacked_above(first, dialog),
                program)
    pw.xdotool('key', '--clearmodifiers', 'ctrl+e')
    with_keyboard(program, dialog, 'the export dialog brought forward by Export as PDF in View 1')
    pw.stays('a second Export as PDF dialog came up for the same document', QUIET_SECONDS,
             lambda: len(windows_titled(program, 'Export as PDF')) > 1, program)
    log('Export as PDF asked in View 1 brought forward the dialog View 2 had open: one dialog')

    pw.xdotool('windowactivate', '--sync', str(first))
    with_keyboard(program, first, 'View 1 after the second click')
    pw.wait_for('View 1 stacked above the export dialog again', pw.WINDOW_TIMEOUT,
                lambda: stacked_above(first, dialog), program)
    pw.xdotool('key', '--clearmodifiers', 'ctrl+q')
    with_keyboard(program, dialog, 'the export dialog holding the quit')
    pw.wait_for('the export dialog stacked above View 1', pw.WINDOW_TIMEOUT, lambda: stacked_above(dialog, first),
                program)
    waiting = pw.wait_for("View 1's title saying what the quit waits for", pw.WINDOW_TIMEOUT,
                          lambda: (lambda text: text if 'Waiting for \u201cExport as PDF\u201d' in text else None)(
                              pw.title(first)), program)
    pw.screen_shot(display, work, 'quit-held-by-the-export-dialog')
    log(f'Ctrl+Q in View 1 brought the export dialog to the front; View 1 reads {waiting!r}')

    # Answered, the dialog lets the quit go on: the document's question, then the end.
    pw.xdotool('key', '--clearmodifiers', 'Escape')
    review = pw.window_titled(program, 'Save Changes', 'the save question once the dialog was answered')
    with_keyboard(program, review, 'the save question')
    pw.xdotool('key', '--clearmodifiers', 'alt+n')
    if pw.ended(program, "Don't Save after the held quit") != 0:
        raise pw.Failure('the program did not end cleanly')
    log("the quit went on once the dialog was answered: Don't Save ended the program")


def check(args, work, display):
    document = work / 'Dialogs.pwd'
    subprocess.run([args.driver, 'new', '--pages', '2', str(document)], check=True, timeout=120)
    with pw.running_program(args, work, [document]) as program:
        window = pw.settled(pw.document_window(program), program)
        # A text frame with a caret in it: the text exports need a story to export.
        pw.edit(display, program, window, work, 'Story')
        check_dialogs_take_the_keyboard(display, program, window, work)
        check_one_export_dialog_and_the_held_quit(display, program, window, work)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
