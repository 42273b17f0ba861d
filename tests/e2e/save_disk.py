#!/usr/bin/env python3
"""A save when the disk does not answer, or another program writes the file, in the real program
under a window manager (xvfb-run and openbox), with a small library loaded into the program that
holds or slows a save's rename. A Ctrl+S held in its commit for good, with AutosaveDelay=1: the
text typed after it reaches an autosave within a few seconds, which a kill leaves in place. Two
programs (two settings folders) with the same book open, each given a word, Ctrl+S in one and in
the other right after, with slow and with ordinary commits: the file holds one of the words, the
other program asks about the file, and no window says saved for what is not in the file. (A save
beside an autosave held for good is save_share's.)

usage: save_disk.py --program PAGEWICK --driver PW_DRIVER --commit-hold LIBRARY --work FOLDER

The screenshots, the documents and the programs' output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_keeps_input import (BODY_START, CommitHold, body_text, caret_at_body_start,  # noqa: E402
                              wait_for_autosave)

QUESTION = 'Changed by Another Program'
# Longer than the autosave's wait for a stuck commit and its next turn, with room for a busy
# machine; the failure this guards against is an autosave that never comes.
BESIDE_TIMEOUT = 30
SLOW_COMMIT_MS = 700


def log(message):
    print(f'save_disk: {message}', flush=True)


def new_book(args, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([args.driver, 'gen-book', '--pages', '1', str(path)], check=True, timeout=300)
    return path


def type_at_body_start(display, program, window, work, text):
    pw.xdotool('windowactivate', '--sync', str(window))
    caret_at_body_start(display, program, window, work)
    pw.xdotool('type', '--delay', '40', text)
    pw.wait_for(f'the edit mark after typing {text!r}', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window), program)


def check_autosave_beside_a_stuck_save(args, work, display):
    folder = work / 'stuck'
    book = new_book(args, folder / 'Stuck.pwd')
    hold = CommitHold(args.commit_hold, folder, book.name)
    config = pw.settings_with(args, folder, 'settings-autosave', 'AutosaveDelay=1\n')
    with pw.running_program(args, folder, [book], config=config, environment=hold.environment,
                            name='pagewick-stuck.log') as program:
        window = pw.document_window(program)
        type_at_body_start(display, program, window, folder, 'First')
        hold.close()
        pw.press(window, 'ctrl+s')
        hold.wait_held(program)
        pw.xdotool('type', '--delay', '40', 'hello')
        typed = time.monotonic()
        found = wait_for_autosave(
            args, work, program, 'the text typed after the held Ctrl+S in an autosave',
            lambda path: body_text(args, path, folder).startswith('Firsthello' + BODY_START))
        log(f'the text typed after a Ctrl+S held for good reached an autosave {time.monotonic() - typed:.1f} s later')
        if time.monotonic() - typed > BESIDE_TIMEOUT:
            raise pw.Failure(f'the autosave beside the stuck save took more than {BESIDE_TIMEOUT} s')
        pw.shot(display, window, folder, 'autosaved-beside-the-held-save')
        if '*' not in pw.title(window):
            raise pw.Failure(f'the window lost its edit mark while its save is held: {pw.title(window)!r}')
        # The disk never answers: the user gives up on the program.
        program.kill()
        program.wait()
    if not body_text(args, found, folder).startswith('Firsthello' + BODY_START):
        raise pw.Failure('the autosave lost the text when the program was killed')
    if body_text(args, book, folder).startswith('First'):
        raise pw.Failure('the held save reached the file although its rename never went through')
    # What the kill left would be offered to the programs the next checks start.
    shutil.rmtree(found.parent)
    log('a Ctrl+S held for good: the text typed after it is in the autosave the kill leaves')


def question_of(program):
    return pw.visible_window_titled(program, QUESTION)


def cancel(program):
    """Answers the question about the file Cancel (Escape). A question shown a moment ago may not
    take keys yet: Escape is sent again while it stays."""
    pressed = {'at': 0.0}

    def gone():
        question = question_of(program)
        if not question:
            return True
        if time.monotonic() - pressed['at'] > 3:
            pw.xdotool('windowfocus', '--sync', str(question))
            pw.xdotool('key', '--window', str(question), 'Escape')
            pressed['at'] = time.monotonic()
        return False
    pw.wait_for('the question gone once cancelled', pw.WINDOW_TIMEOUT, gone, program)


def check_two_programs(args, work, display, slow):
    kind = 'slow' if slow else 'ordinary'
    folder = work / f'two-programs-{kind}'
    book = new_book(args, folder / 'Shared.pwd')
    environment = None
    if slow:
        environment = dict(CommitHold(args.commit_hold, folder, book.name).environment)
        environment['PW_HOLD_DELAY_MS'] = str(SLOW_COMMIT_MS)
        environment.pop('PW_HOLD_FILE')
    configs = {word: pw.settings_without_welcome(args, folder, f'settings-{word}') for word in ('ONE', 'TWO')}
    with pw.running_program(args, folder, [book], config=configs['ONE'], environment=environment,
                            name='pagewick-one.log') as one, \
            pw.running_program(args, folder, [book], config=configs['TWO'], environment=environment,
                               name='pagewick-two.log') as two:
        programs = {'ONE': one, 'TWO': two}
        windows = {word: pw.document_window(program) for word, program in programs.items()}
        for word, window in windows.items():
            type_at_body_start(display, programs[word], window, folder, word)
        pw.press(windows['ONE'], 'ctrl+s')
        pressed = time.monotonic()
        pw.press(windows['TWO'], 'ctrl+s')
        log(f'{kind} commits: Ctrl+S in the second program {time.monotonic() - pressed:.2f} s after the first')

        def settled():
            # The one asking waits for its answer; the other one's save has ended.
            asking = [word for word, program in programs.items() if question_of(program)]
            done = [word for word, window in windows.items() if 'Saving' not in pw.title(window)]
            return asking if len(asking) == 1 and done and asking[0] not in done else None
        try:
            asking = pw.wait_for('one program asking about the file, the other done', pw.SAVE_TIMEOUT, settled)[0]
        except pw.Failure:
            shown = {word: [pw.title(each) for each in pw.visible_windows(program)]
                     for word, program in programs.items()}
            pw.screen_shot(display, folder, 'not-settled')
            raise pw.Failure(f'no one program asking about the file and the other done; they show {shown}')
        winner = 'TWO' if asking == 'ONE' else 'ONE'
        pw.stays('the other program asked too', 1.5, lambda: question_of(programs[winner]))
        pw.screen_shot(display, folder, 'one-asks')
        found = body_text(args, book, folder)
        if not found.startswith(winner + BODY_START):
            raise pw.Failure(f'the file should hold the text of the program that did not ask ({winner}); its body '
                             f'starts "{found[:40]}"')
        if '*' in pw.title(windows[winner]):
            raise pw.Failure(f'the program whose text is in the file still shows its edit mark: '
                             f'{pw.title(windows[winner])!r}')
        if '*' not in pw.title(windows[asking]):
            raise pw.Failure(f'the program whose text is not in the file says it saved: {pw.title(windows[asking])!r}')
        cancel(programs[asking])
        if '*' not in pw.title(windows[asking]):
            raise pw.Failure('the cancelled save left the window without its edit mark')
        leftovers = [entry.name for entry in folder.iterdir() if entry.name.startswith('.Shared.pwd.tmp')]
        if leftovers:
            raise pw.Failure(f'the save that replaced nothing left its temporary: {leftovers}')
        for word, program in programs.items():
            if pw.end_program(program, display, [windows[word]]) != 0:
                raise pw.Failure(f'the program of {word} did not end cleanly')
    log(f'{kind} commits of one file from two programs: the file holds {winner}, the other program asked '
        'and kept its edit mark')


def check(args, work, display):
    # SAVE_DISK_ONLY=stuck or two runs one part alone, for a look at it.
    only = os.environ.get('SAVE_DISK_ONLY')
    if only in (None, 'stuck'):
        check_autosave_beside_a_stuck_save(args, work, display)
    if only in (None, 'two'):
        check_two_programs(args, work, display, slow=True)
        check_two_programs(args, work, display, slow=False)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('commit-hold',))


if __name__ == '__main__':
    sys.exit(main())
