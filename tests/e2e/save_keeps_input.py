#!/usr/bin/env python3
"""A save never costs an edit, in the real program under a window manager (xvfb-run and openbox),
as a user meets it. Characters typed into the 200-page book's body while it autosaves every second
all reach the saved file, in order; so do those typed while a Ctrl+S is held in its commit (a disk
that lags, played by a small library loaded into the program that holds the save's rename): the
file holds what was there when Ctrl+S was pressed, the title keeps its edit mark, and the next
Ctrl+S writes the rest. Ctrl+S pressed during a pointer drag saves once the graphic is dropped, where
it was dropped. A drag made and let go while a save is held moves the graphic after the save: the
file keeps the old place, the title its mark, Ctrl+W asks, and the next autosave holds the new
place. So does a wheel turned over the Fill palette's opacity slider, clicked while a save is held.

usage: save_keeps_input.py --program PAGEWICK --driver PW_DRIVER --commit-hold LIBRARY --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

BOOK_PAGES = 200
TYPED_WHILE_AUTOSAVING = 300
TYPED_WHILE_HELD = 60
TEXT_BUTTON = 1
# In the inspector with its palettes as a new user finds them: the Fill palette's banner, and once
# it is open the opacity slider of its flat colour.
FILL_BANNER = (30, 345)
FLAT_OPACITY_SLIDER = (150, 420)
WHEEL_NOTCHES = 5
# How the benchmark book's body story starts.
BODY_START = 'General condition'
KEY_DELAY_MS = 40


def log(message):
    print(f'save_keeps_input: {message}', flush=True)


def numbered_text(length, letter):
    """Text of that length whose every four characters name their place ("k000k001..."), so that
    a lost or moved key shows where."""
    text = ''
    while len(text) < length:
        text += f'{letter}{len(text) // 4:03d}'
    return text[:length]


class CommitHold:
    """The library that holds a save's rename while the check's gate file exists."""

    def __init__(self, library, work, match):
        self.gate = work / 'hold'
        self.held = work / 'hold.held'
        self.gate.unlink(missing_ok=True)
        self.environment = {'LD_PRELOAD': str(library), 'PW_HOLD_MATCH': match, 'PW_HOLD_FILE': str(self.gate)}
        if os.environ.get('PW_SANITIZED_PROGRAM') == '1':
            # The sanitizers' runtime wants to come first; this library only wraps rename.
            options = os.environ.get('ASAN_OPTIONS', '')
            self.environment['ASAN_OPTIONS'] = f'{options}:verify_asan_link_order=0'.lstrip(':')

    def close(self):
        self.gate.touch()

    def wait_held(self, program):
        pw.wait_for('the save held in its commit', pw.SAVE_TIMEOUT, self.held.exists, program)

    def open(self, program):
        self.gate.unlink(missing_ok=True)
        pw.wait_for('the held commit let go', pw.SAVE_TIMEOUT, lambda: not self.held.exists(), program)


def wait_for_autosave(args, work, program, what, holds):
    """Waits for an autosave whose file `holds` (given its path) says yes to."""
    def found():
        for path in pw.autosaves(work):
            try:
                if holds(path):
                    return path
            except (pw.Failure, subprocess.SubprocessError):
                continue
        return None
    return pw.wait_for(what, pw.SAVE_TIMEOUT, found, program)


def red_rectangle(display, program, window):
    """The red rectangle's bounds in the window once it is drawn."""
    width, height = pw.window_size(window)
    rows = pw.wait_for('the red rectangle drawn', pw.PAINT_TIMEOUT,
                       lambda: (lambda r: r if r and pw.red_bounds(r) else None)(display.capture(window, width, height)),
                       program)
    return pw.red_bounds(rows)


def body_text(args, document, work):
    """The start of the document's body story, as the driver reads its file."""
    found = re.search(r'^body flow 0 "([^"\n]*)', pw.driver_dump(args, document, work), re.MULTILINE)
    if not found:
        raise pw.Failure(f'the driver finds no body story in {document.name}')
    return found.group(1)


def saved_after(document, before, program, what):
    pw.wait_for(what, pw.SAVE_TIMEOUT, lambda: document.stat().st_mtime_ns != before, program)


def check_body_starts(args, document, work, expected, what):
    found = body_text(args, document, work)
    if not found.startswith(expected + BODY_START):
        raise pw.Failure(f'{what}: the body story should start "{expected}{BODY_START}"; it starts '
                         f'"{found[:len(expected) + 40]}"')


def caret_at_body_start(display, program, window, work):
    """The Text tool chosen from the tool-kit, a click in the body text, and Ctrl+Home."""
    pw.xdotool('windowfocus', '--sync', str(window))
    width, height = pw.window_size(window)
    rows = pw.wait_for('the book drawn with its tool-kit', pw.PAINT_TIMEOUT,
                       lambda: (lambda r: r if r and pw.toolkit_buttons(r) else None)(display.capture(window, width,
                                                                                                   height)),
                       program)
    buttons = pw.toolkit_buttons(rows)
    page = pw.white_bounds(rows)
    pointer = pw.Pointer(window)
    before = pw.picture(display, window)
    pointer.click(buttons[TEXT_BUTTON])
    pw.still_picture(display, window, 'the Text tool shown chosen', program, unlike=before)
    # The body text fills the page within its margins: the page's middle is in it.
    pointer.click(((page[0] + page[2]) // 2, (page[1] + page[3]) // 2))
    pw.xdotool('key', '--clearmodifiers', 'ctrl+Home')
    pw.still_picture(display, window, 'the caret at the body text\'s start', program)


def check_typing(args, work, display):
    book = work / 'Book.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', str(BOOK_PAGES), str(book)], check=True, timeout=300)
    hold = CommitHold(args.commit_hold, work, book.name)
    config = pw.settings_with(args, work, 'settings-typing', 'AutosaveDelay=1\n')
    with pw.running_program(args, work, [book], config=config, environment=hold.environment) as program:
        window = pw.document_window(program)
        pw.settled(window, program)
        caret_at_body_start(display, program, window, work)

        # Typed at a steady pace while the book is autosaved every second.
        typed = numbered_text(TYPED_WHILE_AUTOSAVING, 'k')
        written = set()
        typing = subprocess.Popen(['xdotool', 'type', '--delay', str(KEY_DELAY_MS), typed])
        while typing.poll() is None:
            written.update(path.stat().st_mtime_ns for path in pw.autosaves(work) if path.exists())
            time.sleep(0.1)
        if typing.returncode != 0:
            raise pw.Failure('xdotool could not type')
        if len(written) < 2:
            raise pw.Failure(f'only {len(written)} autosaves were written while typing for '
                             f'{TYPED_WHILE_AUTOSAVING * KEY_DELAY_MS / 1000:.0f} s')
        log(f'{len(written)} autosaves were written while {TYPED_WHILE_AUTOSAVING} characters were typed')
        pw.shot(display, window, work, 'typed-through-autosaves')
        before = book.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        saved_after(book, before, program, 'the book saved after the typing')
        check_body_starts(args, book, work, typed, 'typed through the autosaves')
        log(f'all {TYPED_WHILE_AUTOSAVING} characters typed through the autosaves are in the saved book, in order')

        # Typed while Ctrl+S is held in its commit: kept, and typed after what the file holds.
        hold.close()
        before = book.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        hold.wait_held(program)
        more = numbered_text(TYPED_WHILE_HELD, 'q')
        pw.xdotool('type', '--delay', str(KEY_DELAY_MS), more)
        pw.shot(display, window, work, 'typed-while-held')
        hold.open(program)
        saved_after(book, before, program, 'the held save written')
        pw.wait_for('the edit mark kept for the keys typed while the save was written', pw.SAVE_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
        check_body_starts(args, book, work, typed, 'the save held while typing')
        before = book.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        saved_after(book, before, program, 'the book saved again')
        pw.wait_for('the title clean once everything is saved', pw.SAVE_TIMEOUT,
                    lambda: '*' not in pw.title(window), program)
        check_body_starts(args, book, work, typed + more, 'typed while the save was held')
        log(f'the {TYPED_WHILE_HELD} characters typed while Ctrl+S was held came after it, all of them')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def check_drag(args, work, display):
    document = pw.make_rectangle_document(args, work)
    left = pw.graphic_left(args, document, work)
    hold = CommitHold(args.commit_hold, work, document.name)
    config = pw.settings_with(args, work, 'settings-drag', 'AutosaveDelay=1\n')
    with pw.running_program(args, work, [document], config=config, environment=hold.environment,
                            name='pagewick-drag.log') as program:
        window = pw.document_window(program)
        pw.settled(window, program)
        bounds = red_rectangle(display, program, window)
        centre = ((bounds[0] + bounds[2]) // 2, (bounds[1] + bounds[3]) // 2)
        zoom = pw.title_zoom(pw.title(window))
        if zoom is None:
            raise pw.Failure('the window title shows no zoom')
        distance = round(pw.DRAG_MM * zoom / 100.0 * pw.SCREEN_DPI / 25.4)
        pointer = pw.Pointer(window)
        pw.xdotool('windowfocus', '--sync', str(window))
        pointer.click(centre)
        steps = 12

        def drag_from(start, towards, keys_halfway=None):
            # A press soon after a click would make a double click, which hands over to the text tool.
            time.sleep(1.5)
            pointer.move(start)
            pw.xdotool('mousedown', '1')
            for step in range(1, steps + 1):
                pointer.move((start[0] + round(towards * step / steps), start[1]))
                if step == steps // 2 and keys_halfway:
                    keys_halfway()
            pw.xdotool('mouseup', '1')

        # Ctrl+S with the button held: the drag's step is recorded when the button is let go, and
        # the file gets the graphic where it was dropped.
        before = document.stat().st_mtime_ns
        drag_from(centre, distance, lambda: pw.xdotool('key', 'ctrl+s'))
        saved_after(document, before, program, 'the save asked for during the drag written')
        pw.wait_for('the title clean after the save that waited for the drop', pw.SAVE_TIMEOUT,
                    lambda: '*' not in pw.title(window), program)
        moved_left = pw.graphic_left(args, document, work)
        if abs(moved_left - left - pw.DRAG_MM) > 1.0:
            raise pw.Failure(f'Ctrl+S during the drag wrote the rectangle at {moved_left} mm, not where it was '
                             f'dropped ({left + pw.DRAG_MM} mm)')
        log('Ctrl+S pressed during a drag saved once the graphic was dropped, where it was dropped')

        # A drag made and let go while a save is held in its commit: done after it.
        hold.close()
        before = document.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        hold.wait_held(program)
        drag_from((centre[0] + distance, centre[1]), -distance)
        hold.open(program)
        saved_after(document, before, program, 'the held save written')
        pw.wait_for('the edit mark kept for the drag released while the save was written', pw.SAVE_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
        pw.shot(display, window, work, 'dragged-while-held')
        saved_left = pw.graphic_left(args, document, work)
        if abs(saved_left - moved_left) > pw.POSITION_TOLERANCE_MM:
            raise pw.Failure(f'the file holds the rectangle at {saved_left} mm, not at {moved_left} mm where it '
                             'was when Ctrl+S was pressed')

        wait_for_autosave(args, work, program, 'an autosave holding the rectangle in its new place',
                          lambda path: abs(pw.graphic_left(args, path, work) - left) <= 1.0)
        log('the drag made while the save was held moved the rectangle after it: the file keeps the place it '
            'had, the title its edit mark, the next autosave the new place')

        pw.press(window, 'ctrl+w')
        review = pw.window_titled(program, 'Save Changes', 'the save review at Ctrl+W')
        pw.shot(display, review, work, 'review-after-held-save')
        pw.press(review, 'Escape')
        pw.window_gone(program, 'Save Changes', 'the save review gone after Cancel')
        before = document.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        saved_after(document, before, program, 'the moved rectangle saved')
        saved_left = pw.graphic_left(args, document, work)
        if abs(saved_left - left) > 1.0:
            raise pw.Failure(f'the next save holds the rectangle at {saved_left} mm, not {left} mm')
        log('Ctrl+W asked about it, and the next Ctrl+S wrote the new place')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def graphic_style(args, document, work):
    found = re.search(r'^\s*style (.*)$', pw.driver_dump(args, document, work), re.MULTILINE)
    if not found:
        raise pw.Failure(f'the driver finds no graphic style in {document.name}')
    return found.group(1)


def check_wheel(args, work, display):
    document = pw.make_rectangle_document(args, work)
    style = graphic_style(args, document, work)
    hold = CommitHold(args.commit_hold, work, document.name)
    config = pw.settings_with(args, work, 'settings-wheel', 'AutosaveDelay=1\n')
    with pw.running_program(args, work, [document], config=config, environment=hold.environment,
                            name='pagewick-wheel.log') as program:
        window = pw.document_window(program)
        pw.settled(window, program)
        inspector = int(pw.wait_for('the inspector', pw.WINDOW_TIMEOUT,
                                    lambda: pw.visible_window_titled(program, 'Inspector'), program))
        bounds = red_rectangle(display, program, window)
        pw.xdotool('windowfocus', '--sync', str(window))
        pw.Pointer(window).click(((bounds[0] + bounds[2]) // 2, (bounds[1] + bounds[3]) // 2))
        before = pw.still_picture(display, inspector, 'the inspector drawn for the selected rectangle', program)
        panel = pw.Pointer(inspector)
        panel.click(FILL_BANNER)
        pw.write_png(work / 'fill-palette.png', pw.still_picture(display, inspector, 'the Fill palette opened',
                                                                 program, unlike=before))
        hold.close()
        saved = document.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        hold.wait_held(program)
        # The wheel changes a slider only once a click has given it the keyboard.
        panel.click(FLAT_OPACITY_SLIDER)
        pw.wait_for('the inspector given the keyboard by the click', pw.WINDOW_TIMEOUT,
                    lambda: pw.xdotool('getactivewindow') == str(inspector), program)
        for _ in range(WHEEL_NOTCHES):
            pw.xdotool('click', '5')
        hold.open(program)
        saved_after(document, saved, program, 'the held save written')
        pw.wait_for('the edit mark kept for the wheel turned while the save was written', pw.SAVE_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
        pw.write_png(work / 'wheel-turned.png', pw.still_picture(display, inspector, 'the opacity turned down',
                                                                 program))
        if graphic_style(args, document, work) != style:
            raise pw.Failure('the file holds the fill as the wheel left it, not as it was when Ctrl+S was pressed')

        wait_for_autosave(args, work, program, 'an autosave holding the opacity the wheel set',
                          lambda path: graphic_style(args, path, work) != style)
        log('the wheel turned over the Fill palette\'s opacity while the save was held changed the fill after it: the file '
            'keeps the old fill, the title its edit mark, the next autosave the new fill')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def check(args, work, display):
    check_typing(args, work, display)
    check_drag(args, work, display)
    check_wheel(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('commit-hold',))


if __name__ == '__main__':
    sys.exit(main())
