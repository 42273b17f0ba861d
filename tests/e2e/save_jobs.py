#!/usr/bin/env python3
"""A save is a job of its document, in the real program under a window manager (xvfb-run and
openbox). Two edited documents A and B; A's Ctrl+S held in its commit (a disk that lags, played by
a small library loaded into the program that holds the save's rename) and A moved again meanwhile.
Then, in each order and for each pair of answers, Ctrl+Q, Ctrl+W in B, the window manager's close
on B and Close All, each asked again while the save is held: at no time do two "Save Changes"
questions stand over one document, each document is asked exactly once, the program ends without a crash
once both are answered, and each file holds what its answer said. "hello" typed into A while its
commit is held, then a click into B: the word is in A, A keeps its edit mark, B never gets it.
Ctrl+S pressed during a drag held for more than 30 s writes nothing until the drop, with the title
saying so, and then the place dropped at.

usage: save_jobs.py --program PAGEWICK --driver PW_DRIVER --commit-hold LIBRARY --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_keeps_input import (CommitHold, caret_at_body_start, check_body_starts, red_rectangle,  # noqa: E402
                              saved_after)

QUESTION = 'Save Changes'
# Longer than any time limit a save once had for waiting for the button.
LONG_DRAG_SECONDS = 35


def log(message):
    print(f'save_jobs: {message}', flush=True)


def questions(program):
    """The program's visible "Save Changes" questions."""
    return [window for window in pw.visible_windows(program) if QUESTION in pw.title(window)]


def asked_over(question):
    """The window the question is asked over (its transient parent), as the window manager knows it."""
    found = subprocess.run(['xprop', '-id', str(question), 'WM_TRANSIENT_FOR'], capture_output=True, text=True,
                           timeout=30).stdout
    return int(found.split()[-1], 16) if 'window id' in found else None


def two_for_one_document(program):
    """Whether two "Save Changes" questions stand over the same window."""
    over = [asked_over(question) for question in questions(program)]
    return len(over) != len(set(over))


def never_two_questions(program, seconds, what):
    pw.stays(f'two "Save Changes" questions about one document were shown at once {what}', seconds,
             lambda: two_for_one_document(program), program)


def rectangle_centre(display, program, window):
    bounds = red_rectangle(display, program, window)
    return (bounds[0] + bounds[2]) // 2, (bounds[1] + bounds[3]) // 2


def nudge(display, program, window):
    """Selects the rectangle and moves it one step right with the arrow key: an edit."""
    pw.xdotool('windowactivate', '--sync', str(window))
    pw.xdotool('windowraise', str(window))
    pw.Pointer(window).click(rectangle_centre(display, program, window))
    pw.press(window, 'Right')
    pw.wait_for('the edit mark after the arrow key', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window), program)


def close_all(window):
    """File > Close All, by its menu's keys."""
    pw.press(window, 'alt+f')
    time.sleep(0.3)
    pw.xdotool('key', 'l')


def two_documents(args, work, folder):
    folder.mkdir(parents=True, exist_ok=True)
    source = pw.make_rectangle_document(args, work)
    a, b = folder / 'A.pwd', folder / 'B.pwd'
    shutil.copyfile(source, a)
    shutil.copyfile(source, b)
    return a, b


def windows_of(program, a, b):
    def both():
        found = {}
        for window in pw.document_windows(program):
            for document in (a, b):
                if pw.title(window).startswith(document.name):
                    found[document.name] = window
        return found if len(found) == 2 else None
    found = pw.wait_for('the windows of A and B', pw.WINDOW_TIMEOUT, both, program)
    return pw.settled(found[a.name], program), pw.settled(found[b.name], program)


TRIGGERS = {
    'Ctrl+Q': lambda display, a, b: pw.press(a, 'ctrl+q'),
    'Ctrl+W in B': lambda display, a, b: pw.press(b, 'ctrl+w'),
    "the window manager's close on B": lambda display, a, b: display.ask_to_close(b),
    'Close All': lambda display, a, b: close_all(b),
}
ANSWERS = {'Save': 'alt+s', "Don't Save": 'alt+n'}


def check_round(args, work, display, first, answer_a, answer_b, index):
    """One round of the table: `first` asked while A's save is held, then every other one too."""
    folder = work / f'round-{index}'
    a, b = two_documents(args, work, folder)
    left = pw.graphic_left(args, a, work)
    hold = CommitHold(args.commit_hold, folder, a.name)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, folder, [a, b], config=config, environment=hold.environment,
                            name=f'pagewick-{index}.log') as program:
        window_a, window_b = windows_of(program, a, b)
        nudge(display, program, window_a)
        nudge(display, program, window_b)
        hold.close()
        pw.press(window_a, 'ctrl+s')
        hold.wait_held(program)
        if 'Saving' not in pw.title(window_a):
            raise pw.Failure(f'the title of A does not say that it saves: {pw.title(window_a)!r}')
        # A change made while the file is committed: not in the file, so A is asked about it.
        nudge(display, program, window_a)
        TRIGGERS[first](display, window_a, window_b)
        never_two_questions(program, 1, f'after {first}')
        for name, trigger in TRIGGERS.items():
            if name != first and pw.visible_window_titled(program, ': View ') and program.poll() is None:
                trigger(display, window_a, window_b)
        never_two_questions(program, 1.5, 'with every close asked for again')
        pw.screen_shot(display, folder, 'asked-while-held')
        hold.open(program)


        asked = {a.name: 0, b.name: 0}
        answers = {window_a: (a.name, answer_a), window_b: (b.name, answer_b)}
        deadline = time.monotonic() + pw.SAVE_TIMEOUT * 2
        while program.poll() is None:
            if time.monotonic() > deadline:
                raise pw.Failure(f'the program still runs {pw.SAVE_TIMEOUT * 2} s after the held save was let go; '
                                 f'it shows {[pw.title(w) for w in pw.visible_windows(program)]}')
            shown = questions(program)
            if two_for_one_document(program):
                raise pw.Failure('two "Save Changes" questions about one document shown at once')
            if shown:
                over = asked_over(shown[0])
                if over not in answers:
                    raise pw.Failure(f'a "Save Changes" question over an unknown window ({over})')
                name, answer = answers[over]
                asked[name] += 1
                if asked[name] > 1:
                    raise pw.Failure(f'{name} was asked a second time')
                pw.shot(display, shown[0], folder, f'question-{name}')
                pw.xdotool('windowfocus', '--sync', str(shown[0]))
                pw.xdotool('key', '--window', str(shown[0]), ANSWERS[answer])
                pw.wait_for('the question gone once answered', pw.WINDOW_TIMEOUT,
                            lambda: shown[0] not in questions(program), program)
                continue
            chooser = pw.visible_window_titled(program, 'Choose a Task')
            if chooser:
                display.ask_to_close(chooser)
            time.sleep(0.2)
        if program.returncode != 0:
            raise pw.Failure(f'the program ended with status {program.returncode}')
    if asked != {a.name: 1, b.name: 1}:
        raise pw.Failure(f'each document should be asked once: {asked}')
    step = pw.graphic_left(args, b, work) - left if answer_b == 'Save' else None
    if answer_b == 'Save' and step <= 0.1:
        raise pw.Failure(f'B answered Save: its file should hold the moved rectangle, it holds it at {left + step} mm')
    if answer_b != 'Save' and abs(pw.graphic_left(args, b, work) - left) > pw.POSITION_TOLERANCE_MM:
        raise pw.Failure("B answered Don't Save: its file should be as it was")
    moved = pw.graphic_left(args, a, work) - left
    # One step in the held save, a second one made while it was held.
    steps = 2 if answer_a == 'Save' else 1
    if step is not None and abs(moved - steps * step) > pw.POSITION_TOLERANCE_MM:
        raise pw.Failure(f'A answered {answer_a}: its file should hold the rectangle {steps} steps on, '
                         f'it holds it {moved:.2f} mm on (a step is {step:.2f} mm)')
    if step is None and moved <= 0.1:
        raise pw.Failure('A\'s held save did not write the rectangle moved')
    log(f'{first}, then every other close, while A\'s save was held; A {answer_a}, B {answer_b}: one question '
        'each, the files as answered, status 0')


def check_table(args, work, display):
    index = 0
    for first in TRIGGERS:
        for answer_a in ANSWERS:
            for answer_b in ANSWERS:
                index += 1
                check_round(args, work, display, first, answer_a, answer_b, index)


def check_keys_stay_in_their_window(args, work, display):
    folder = work / 'typing'
    folder.mkdir(parents=True, exist_ok=True)
    a = folder / 'A.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', '1', str(a)], check=True, timeout=300)
    b = folder / 'B.pwd'
    shutil.copyfile(pw.make_rectangle_document(args, work), b)
    hold = CommitHold(args.commit_hold, folder, a.name)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, folder, [a, b], config=config, environment=hold.environment,
                            name='pagewick-typing.log') as program:
        window_a, window_b = windows_of(program, a, b)
        pw.xdotool('windowactivate', '--sync', str(window_a))
        pw.xdotool('windowraise', str(window_a))
        caret_at_body_start(display, program, window_a, folder)
        pw.xdotool('type', '--delay', '40', 'First')
        pw.wait_for('the edit mark in A', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window_a), program)
        hold.close()
        pw.press(window_a, 'ctrl+s')
        hold.wait_held(program)
        pw.xdotool('type', '--delay', '40', 'hello')
        pw.xdotool('windowactivate', '--sync', str(window_b))
        pw.xdotool('windowraise', str(window_b))
        centre_b = rectangle_centre(display, program, window_b)
        pw.Pointer(window_b).click((centre_b[0], centre_b[1] + 200))
        pw.shot(display, window_a, folder, 'hello-typed-while-held')
        hold.open(program)
        pw.wait_for('the save of A written', pw.SAVE_TIMEOUT, lambda: 'Saving' not in pw.title(window_a), program)
        if '*' not in pw.title(window_a):
            raise pw.Failure(f'A lost its edit mark for "hello": {pw.title(window_a)!r}')
        if '*' in pw.title(window_b):
            raise pw.Failure(f'B was changed by the keys typed into A: {pw.title(window_b)!r}')
        check_body_starts(args, a, folder, 'First', 'the held save of A')
        before = a.stat().st_mtime_ns
        pw.press(window_a, 'ctrl+s')
        saved_after(a, before, program, 'A saved again')
        check_body_starts(args, a, folder, 'Firsthello', 'A saved after the held save')
        if pw.end_program(program, display, [window_a, window_b]) != 0:
            raise pw.Failure('the program did not end cleanly')
    log('"hello" typed into A while its save was held, then a click into B: in A, which kept its mark')


def check_long_drag(args, work, display):
    folder = work / 'long-drag'
    folder.mkdir(parents=True, exist_ok=True)
    document = folder / 'Dragged.pwd'
    shutil.copyfile(pw.make_rectangle_document(args, work), document)
    left = pw.graphic_left(args, document, work)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, folder, [document], config=config, name='pagewick-drag.log') as program:
        window = pw.document_window(program)
        centre = rectangle_centre(display, program, window)
        zoom = pw.title_zoom(pw.title(window))
        distance = round(pw.DRAG_MM * zoom / 100.0 * pw.SCREEN_DPI / 25.4)
        pointer = pw.Pointer(window)
        pw.xdotool('windowactivate', '--sync', str(window))
        pointer.click(centre)
        time.sleep(1.5)  # a press soon after the click would make a double click
        before = document.stat().st_mtime_ns
        pointer.move(centre)
        pw.xdotool('mousedown', '1')
        pointer.move_slowly(centre, (centre[0] + distance // 2, centre[1]), 6)
        pw.xdotool('key', 'ctrl+s')
        pw.wait_for('the title saying the save waits for the drag', pw.PAINT_TIMEOUT,
                    lambda: 'after the drag' in pw.title(window), program)
        pointer.move_slowly((centre[0] + distance // 2, centre[1]), (centre[0] + distance, centre[1]), 6)
        pw.shot(display, window, folder, 'saving-after-the-drag')
        pw.stays(f'the file was written during a drag held for {LONG_DRAG_SECONDS} s', LONG_DRAG_SECONDS,
                 lambda: document.stat().st_mtime_ns != before, program)
        pw.xdotool('mouseup', '1')
        pw.wait_for('the save written at the drop', pw.SAVE_TIMEOUT,
                    lambda: document.stat().st_mtime_ns != before, program)
        dropped = pw.graphic_left(args, document, work)
        if abs(dropped - left - pw.DRAG_MM) > 1.0:
            raise pw.Failure(f'the file holds the rectangle at {dropped} mm, not where it was dropped '
                             f'({left + pw.DRAG_MM} mm)')
        pw.wait_for('the title clean once the drop is saved', pw.SAVE_TIMEOUT,
                    lambda: '*' not in pw.title(window) and 'Saving' not in pw.title(window), program)
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')
    log(f'Ctrl+S during a drag held for {LONG_DRAG_SECONDS} s wrote nothing until the drop, then the place dropped at')


def check(args, work, display):
    # SAVE_JOBS_ONLY=typing, drag or table runs one part alone, for a look at it.
    only = os.environ.get('SAVE_JOBS_ONLY')
    if only in (None, 'typing'):
        check_keys_stay_in_their_window(args, work, display)
    if only in (None, 'drag'):
        check_long_drag(args, work, display)
    if only in (None, 'table'):
        check_table(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('commit-hold',))


if __name__ == '__main__':
    sys.exit(main())
