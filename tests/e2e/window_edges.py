#!/usr/bin/env python3
"""Edges of the desktop program's windows under a window manager (openbox on a virtual X
server), as a newcomer meets them. A plain drag with the Text tool on an empty part of the page
makes no frame (that takes Ctrl), and the typing after it changes nothing in the document, which
stays unmarked and saves as it was, while the information bar says how to make a text frame. A
web item of the tool bar on a desktop whose opener finds no browser says so only once the opener
gives up, seconds later, and the document window keeps the keyboard: what the user types then
goes into the document. In the task chooser shown once the last document has closed, Open
Recent comes up with the newest document chosen, and Return opens it; Ctrl+Q there ends the
program.

usage: window_edges.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

TEXT_BUTTON = 1
CHOOSER = 'Choose a Task'
# The information bar and the foot row below the view: the lowest pixels of a document window.
FOOT_BARS = 40
# The band of the window that holds the tool bar's icons, below the menu bar.
TOOL_BAR_BAND = (24, 46)


def log(message):
    print(f'window_edges: {message}', flush=True)


def active_window():
    found = pw.xdotool('getactivewindow')
    return int(found) if found else None


def page_and_tools(display, window, program):
    """The page's white bounds and the tool-kit's buttons, once the window shows both."""
    width, height = pw.window_size(window)

    def drawn():
        rows = display.capture(window, width, height)
        return rows if rows and pw.white_bounds(rows) and pw.toolkit_buttons(rows) else None
    rows = pw.wait_for('the page and the tool-kit drawn', pw.PAINT_TIMEOUT, drawn, program)
    return pw.white_bounds(rows), pw.toolkit_buttons(rows)


def foot_bars(display, window, program, what, unlike=None):
    """The window's information bar and foot row, settled (and unlike that picture, when given)."""
    _, _, width, height = pw.window_frame(window)
    return pw.still_picture(display, window, what, program, box=(0, height - FOOT_BARS, width, FOOT_BARS), allowed=0,
                            unlike=unlike)


def check_typing_without_a_frame(args, work, display):
    """Text tool, a plain drag on the empty page, typing: nothing changes but the hint."""
    document = pw.make_rectangle_document(args, work)
    before_dump = pw.driver_dump(args, document, work)
    with pw.running_program(args, work, [document], name='pagewick-typing.log') as program:
        window = pw.document_window(program)
        pw.work_in(window)
        page, buttons = page_and_tools(display, window, program)
        pointer = pw.Pointer(window)
        pointer.click(buttons[TEXT_BUTTON])
        # Below the rectangle (which stands in the page's upper half): the page is empty there.
        left, top, right, bottom = page
        start = (left + (right - left) // 4, top + (bottom - top) * 3 // 4)
        end = (left + (right - left) * 3 // 4, top + (bottom - top) * 7 // 8)
        origin = pw.window_origin(window)
        quiet = foot_bars(display, window, program, 'the information bar after the drag')
        pw.write_png(work / 'info-bar-before-typing.png', quiet)
        pw.drag((origin[0] + start[0], origin[1] + start[1]), (origin[0] + end[0], origin[1] + end[1]))
        quiet = foot_bars(display, window, program, 'the information bar after the drag')
        title = pw.title(window)
        pw.xdotool('type', '--delay', '40', 'Hello')
        told = foot_bars(display, window, program, 'the information bar saying how to make a text frame',
                         unlike=quiet)
        pw.write_png(work / 'info-bar-after-typing.png', told)
        pw.shot(display, window, work, 'typed-without-a-frame')
        if pw.title(window) != title or '*' in pw.title(window):
            raise pw.Failure(f'the typing marked the document edited: {pw.title(window)!r} (was {title!r})')
        # Saved, the file holds what it held.
        before = document.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        pw.wait_for('the document saved', pw.SAVE_TIMEOUT, lambda: document.stat().st_mtime_ns != before, program)
        after_dump = pw.driver_dump(args, document, work)
        if after_dump != before_dump:
            raise pw.Failure(f'the typing changed the document:\nbefore\n{before_dump}\nafter\n{after_dump}')
        log('typing after a plain Text tool drag changed nothing and the information bar told how to make a frame '
            '(info-bar-after-typing.png)')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def last_tool_bar_item(display, window):
    """The middle of the tool bar's last icon (the "Website" web item, at the bar's right end);
    None before it is drawn."""
    width, _ = pw.window_size(window)
    top, bottom = TOOL_BAR_BAND
    rows = display.capture(window, width, bottom - top, 0, top)
    if not rows:
        return None
    # The rightmost pixels of the band unlike the bar's background, short of the window's edge.
    background = rows[0][3 * (width - 3): 3 * (width - 2)]
    drawn = [(x, y) for y, row in enumerate(rows) for x in range(width - 4)
             if sum(abs(a - b) for a, b in zip(row[3 * x: 3 * x + 3], background)) > 90]
    if not drawn:
        return None
    right = max(x for x, _ in drawn)
    icon = [(x, y) for x, y in drawn if x > right - 20]
    return (sum(x for x, _ in icon) // len(icon), top + sum(y for _, y in icon) // len(icon))


def failing_opener(work):
    """A stand-in for xdg-open on a desktop without a browser: it tries (until the check says it
    is done trying, as the real one tries its browsers for seconds) and then gives up."""
    folder = work / 'no-browser'
    folder.mkdir(exist_ok=True)
    given_up = work / 'opener-gives-up'
    started = work / 'opener-started'
    opener = folder / 'xdg-open'
    opener.write_text(f'#!/bin/sh\ntouch "{started}"\nwhile [ ! -e "{given_up}" ]; do sleep 0.1; done\nexit 3\n')
    opener.chmod(0o755)
    return folder, started, given_up


def check_web_item_keeps_the_keyboard(args, work, display):
    document = pw.make_rectangle_document(args, work)
    folder, started, given_up = failing_opener(work)
    path = f'{folder}{os.pathsep}{os.environ.get("PATH", "")}'
    # The tool bar's icons alone, no inspector, and the window as wide as the screen: the web
    # items stand at the bar's right end, in view rather than in its overflow menu.
    config = pw.settings_with(args, work, 'settings-web', 'InspectorsVisible=false\nToolbarDisplayMode=1\n')
    with pw.running_program(args, work, [document], config, environment={'PATH': path},
                            name='pagewick-web.log') as program:
        window = pw.document_window(program)
        def widened():
            x, _, width, _ = pw.window_frame(window)
            if x <= 10 and width >= pw.SCREEN_WIDTH - 20:
                return True
            pw.xdotool('windowsize', str(window), str(pw.SCREEN_WIDTH - 10), str(pw.SCREEN_HEIGHT - 60))
            pw.xdotool('windowmove', str(window), '0', '0')
            return False
        pw.wait_for('the window as wide as the screen', pw.WINDOW_TIMEOUT, widened, program)
        pw.settled(window, program)
        pw.work_in(window)

        def last_item_still():
            first = last_tool_bar_item(display, window)
            return first if first is not None and first == last_tool_bar_item(display, window) else None
        web_item = pw.wait_for('the tool bar\'s last item drawn', pw.PAINT_TIMEOUT, last_item_still, program)
        pw.shot(display, window, work, 'web-items')
        pw.shot(display, window, work, 'web-items')
        rows = pw.still_picture(display, window, 'the document drawn', program)
        rectangle = pw.red_bounds(rows)
        _, buttons = page_and_tools(display, window, program)
        pointer = pw.Pointer(window)
        # The Text tool, a click in the rectangle: it takes text, with the caret in it; saved,
        # the window is unmarked.
        pointer.click(buttons[TEXT_BUTTON])
        pointer.click(((rectangle[0] + rectangle[2]) // 2, (rectangle[1] + rectangle[3]) // 2))
        pw.press(window, 'ctrl+s')
        pw.wait_for('the window unmarked after the save', pw.SAVE_TIMEOUT, lambda: '*' not in pw.title(window), program)

        pointer.click(web_item)
        pw.wait_for('the desktop\'s opener started', pw.WINDOW_TIMEOUT, started.exists, program)
        # The user goes back to the document while the opener tries its browsers.
        pw.work_in(window)
        given_up.touch()
        alert = int(pw.wait_for('the "could not open" alert', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, 'Could Not Open'), program))
        pw.settled(alert, program)
        pw.screen_shot(display, work, 'web-item-alert')
        if active_window() != window:
            raise pw.Failure(f'the alert took the keyboard from the document window (active: {active_window()}, '
                             f'document window: {window})')
        pw.xdotool('type', '--delay', '40', 'Kept')
        pw.wait_for('the typing marking the document edited', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window),
                    program)
        pw.save_and_read(args, window, document, work, program, 'the typed text in the saved document',
                         lambda text: 'Kept' in text)
        pw.screen_shot(display, work, 'web-item-typed')
        log('the web item\'s alert came up beside the document, which kept the keyboard: the text typed then is in '
            'the saved file (web-item-alert.png)')
        display.ask_to_close(alert)
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def selected_run(row):
    """The longest run of the selection's colour (the desktop's highlight, a strong blue) in a
    row of pixels."""
    longest = run = 0
    for x in range(0, len(row), 3):
        red, green, blue = row[x: x + 3]
        run = run + 1 if blue > 150 and red < 110 and blue - red > 80 else 0
        longest = max(longest, run)
    return longest


def check_task_chooser(args, work, display):
    """Open Recent with the newest document chosen and Return; Ctrl+Q in the chooser."""
    older, newer = work / 'Older.pwd', work / 'Newer.pwd'
    for path in (older, newer):
        subprocess.run([args.driver, 'new', str(path)], check=True, timeout=120)
    config = pw.settings_without_welcome(args, work, 'settings-chooser', 1)
    with pw.running_program(args, work, [older], config, name='pagewick-chooser.log') as program:
        first = pw.document_window(program)
        # The newer document handed over by a later start: it is the newest of the recent ones.
        later = subprocess.run([args.program, str(newer)], env=pw.program_environment(config),
                               timeout=pw.WINDOW_TIMEOUT, capture_output=True, text=True)
        if later.returncode != 0:
            raise pw.Failure(f'the later start ended with {later.returncode}: {later.stderr}')
        second = int(pw.wait_for('the newer document\'s window', pw.WINDOW_TIMEOUT,
                                 lambda: pw.visible_window_titled(program, newer.name), program))
        for window in (second, first):
            pw.press(window, 'ctrl+w')
            pw.wait_for('the window closed', pw.WINDOW_TIMEOUT,
                        lambda w=window: w not in pw.document_windows(program), program)
        chooser = pw.window_titled(program, CHOOSER, 'the task chooser after the last document closed')
        pw.press(chooser, 'alt+r')
        recent = pw.window_titled(program, 'Open Recent', 'the recent documents')
        rows = pw.still_picture(display, recent, 'the recent documents drawn', program)
        pw.write_png(work / 'open-recent.png', rows)
        # A row is chosen: it wears the selection's colour across the list (Open is then
        # enabled, and Return opens what is chosen, not what the focus frame happens to stand on).
        chosen = [y for y, row in enumerate(rows) if selected_run(row) >= 80]
        if not chosen:
            raise pw.Failure('Open Recent came up with no row chosen (open-recent.png)')
        pw.press(recent, 'Return')
        opened = int(pw.wait_for('a document opened by Return in Open Recent', pw.WINDOW_TIMEOUT,
                                 lambda: pw.visible_window_titled(program, ': View '), program))
        if newer.name not in pw.title(opened):
            raise pw.Failure(f'Return in Open Recent opened {pw.title(opened)!r}, not the newest, {newer.name}')
        log(f'Open Recent came up with the newest document chosen; Return opened {newer.name} (open-recent.png)')

        pw.settled(opened, program)
        pw.press(opened, 'ctrl+w')
        chooser = pw.window_titled(program, CHOOSER, 'the task chooser after the document closed again')
        pw.press(chooser, 'ctrl+q')
        status = pw.ended(program, 'Ctrl+Q in the task chooser')
        if status != 0:
            raise pw.Failure(f'Ctrl+Q in the task chooser ended the program with status {status}')
        log('Ctrl+Q in the task chooser ended the program with status 0')


def check(args, work, display):
    check_task_chooser(args, work, display)
    check_typing_without_a_frame(args, work, display)
    check_web_item_keeps_the_keyboard(args, work, display)


def inside_display(args):
    pw.check_on_display(args, check, log, with_window_manager=True)
    log('typing with no frame, a web item without a browser and the task chooser\'s keys all did what a newcomer '
        'expects')
    return 0


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
