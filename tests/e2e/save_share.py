#!/usr/bin/env python3
"""Saving on a network share that lags or stops answering, in the real program under a window
manager (xvfb-run and openbox), with a small library loaded into the program that slows or holds
every call naming a path under one folder (a look at a file, an open, a listing, a lock, a
rename) and notes each such call the window's thread makes itself.

- The document's folder slowed by 1.5 s a call: Ctrl+S, then Ctrl+W answered Save. The title says
  "Saving" at once, the window's thread makes no call under the folder, the window never pauses as
  one such call would pause it (the program's event-loop probe; the pauses are told), and the file
  holds the text.
- The document's folder stopped: Ctrl+S says "Saving" and the window goes on, its title saying
  after a while that the disk does not answer; Save As to another folder is written beside the
  stuck save; SIGTERM then ends the program within 25 s with status
  0, both edited documents autosaved.
- The autosave folder stopped, with an autosave every second: Ctrl+S writes the file, Ctrl+W
  answered Don't Save closes the window at once, and Ctrl+Q ends the program.

usage: save_share.py --program PAGEWICK --driver PW_DRIVER --slow-share LIBRARY --work FOLDER

The screenshots, the documents and the programs' output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_jobs import ANSWERS, QUESTION  # noqa: E402
from save_keeps_input import BODY_START, body_text, caret_at_body_start  # noqa: E402

SLOW_MS = 1500
# A call of the window's own under the folder pauses it SLOW_MS at least: a pause this long is
# that fault, far above what a machine busy with twice its processors' work adds. The window's
# goal for a save's pause (milliseconds) is the benchmarks' (BM_SaveStallIdle in window_bench).
FAULT_PAUSE_MS = SLOW_MS * 2 // 3
# A signal's end with a share that does not answer: the session's grace, with room.
END_SECONDS = 25 * pw.SANITIZER_SLOWDOWN
# "At once": a title that says what the window does, or a window that closes, on a loaded machine.
AT_ONCE_SECONDS = 2 * pw.SANITIZER_SLOWDOWN
# Everything a save does on the disk, slowed by SLOW_MS a call, and more.
SLOWED_SAVE_SECONDS = 120


def log(message):
    print(f'save_share: {message}', flush=True)


class Share:
    """The library's gates and its note of the window's own calls under a folder."""

    def __init__(self, library, work, folder):
        self.folder = folder
        self.slow = work / 'slow-gate'
        self.stop = work / 'stop-gate'
        self.held = work / 'stop-gate.held'
        self.calls = work / 'window-calls.txt'
        self.probe = work / 'event-loop-probe.txt'
        for path in (self.slow, self.stop, self.held, self.calls):
            path.unlink(missing_ok=True)
        # What watched() saw: (what, since, until) of each step.
        self.watched = []
        self.environment = {'LD_PRELOAD': str(library), 'PW_SLOW_FOLDER': str(folder), 'PW_SLOW_MS': str(SLOW_MS),
                            **({'PW_SLOW_STACKS': '1'} if os.environ.get('SAVE_SHARE_STACKS') else {}),
                            'PW_SLOW_GATE': str(self.slow), 'PW_STOP_GATE': str(self.stop),
                            'PW_SLOW_LOG': str(self.calls), 'PW_EVENT_LOOP_PROBE': str(self.probe)}
        if os.environ.get('PW_SANITIZED_PROGRAM') == '1':
            options = os.environ.get('ASAN_OPTIONS', '')
            self.environment['ASAN_OPTIONS'] = f'{options}:verify_asan_link_order=0'.lstrip(':')

    def window_calls(self):
        lines = self.calls.read_text(errors='replace').splitlines() if self.calls.exists() else []
        # The stacks written with SAVE_SHARE_STACKS=1 are for a look, not for counting.
        return [line for line in lines if not line.startswith(('/', '[', '(')) and ' /' in line]

    def open(self):
        self.slow.unlink(missing_ok=True)
        self.stop.unlink(missing_ok=True)


def own_pauses(share, machine, since, until):
    """The window's own part of each pause its probe wrote between the times, longest first, the
    machine's own stops taken out; the pauses that were the machine's alone are left out."""
    pauses = []
    for milliseconds, end, own in pw.probe_pauses(share.probe):
        start = end - milliseconds / 1000
        if end < since or start > until or machine.explains(start, end):
            continue
        pauses.append(round(own - machine.queue.waited_ms(start, end)))
    return sorted((pause for pause in pauses if pause > 0), reverse=True)


def watched(share, what, act):
    """Runs act() (which returns once what it waits for is done) and checks that the window's
    thread made no call under the folder meanwhile; its pauses are looked at once the program
    has ended (pauses_of_watched)."""
    calls_before = len(share.window_calls())
    since = time.monotonic()
    act()
    until = time.monotonic()
    calls = share.window_calls()[calls_before:]
    if calls:
        raise pw.Failure(f'{what}: the window\'s thread itself made {len(calls)} calls under the folder: {calls[:8]}')
    share.watched.append((what, since, until))
    log(f'{what}: {until - since:.1f} s, no call of its own on the disk')


def pauses_of_watched(share, machine):
    """The window's pauses during each watched step, told, and none as long as a call of its own
    on the slowed share makes. Looked at once the program has ended: the probe writes a pause
    when it ends, and every pause has ended then."""
    for what, since, until in share.watched:
        pauses = own_pauses(share, machine, since, until)
        log(f'{what}: the window\'s own part of its pauses, longest first: {pauses[:8] or "none"} ms')
        if pauses and pauses[0] > FAULT_PAUSE_MS:
            raise pw.Failure(f'{what}: the window paused for {pauses[0]} ms, as a call of its own on the slowed '
                             f'share would (at most {FAULT_PAUSE_MS})')


def new_book(args, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([args.driver, 'gen-book', '--pages', '1', str(path)], check=True, timeout=300)
    return path


def type_into(display, program, window, work, text, caret_placed=set()):
    """Types the text at the start of the window's body story; the Text tool is chosen and the
    caret placed the first time, and the caret is where it was left after that."""
    pw.xdotool('windowactivate', '--sync', str(window))
    if (program.pid, window) in caret_placed:
        pw.press(window, 'ctrl+Home')
    else:
        caret_at_body_start(display, program, window, work)
        caret_placed.add((program.pid, window))
    pw.xdotool('type', '--delay', '40', text)
    pw.wait_for(f'the edit mark after typing {text!r}', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window), program)


def says_saving(window, program, what):
    pw.wait_for(f'"Saving" in the title at once after {what}', AT_ONCE_SECONDS,
                lambda: 'Saving' in pw.title(window), program)


def saved(window, program, what):
    pw.wait_for(f'the document saved after {what}', SLOWED_SAVE_SECONDS,
                lambda: '*' not in pw.title(window) and 'Saving' not in pw.title(window), program)


def check_body(args, document, work, text, what):
    found = body_text(args, document, work)
    if not found.startswith(text):
        raise pw.Failure(f'{what}: {document.name} should start "{text}"; it starts "{found[:40]}"')


def answer_question(program, display, work, answer):
    question = pw.window_titled(program, QUESTION, 'the "Save Changes" question')
    name = ''.join(c for c in answer if c.isalpha())
    pw.shot(display, question, work, f'question-{name}')
    pw.xdotool('windowfocus', '--sync', str(question))
    pw.xdotool('key', '--window', str(question), ANSWERS[answer])


def check_slowed(args, work, display):
    folder = work / 'slowed'
    share = Share(args.slow_share, folder, folder / 'share')
    book = new_book(args, share.folder / 'Slowed.pwd')
    config = pw.settings_without_welcome(args, folder)
    with pw.running_program(args, folder, [book], config=config, environment=share.environment,
                            name='pagewick-slowed.log') as program:
        machine = pw.MachinePauses()
        machine.queue = pw.QueueWaits()
        try:
            window = pw.document_window(program)
            type_into(display, program, window, folder, 'Alpha')
            share.slow.touch()

            def save():
                pw.press(window, 'ctrl+s')
                says_saving(window, program, 'Ctrl+S')
                saved(window, program, 'Ctrl+S')
            watched(share, 'Ctrl+S on a share slowed 1.5 s a call', save)
            share.open()
            check_body(args, book, folder, 'Alpha' + BODY_START, 'Ctrl+S')

            type_into(display, program, window, folder, 'Beta')
            share.slow.touch()

            def close_and_save():
                pw.press(window, 'ctrl+w')
                answer_question(program, display, folder, 'Save')
                pw.wait_for('the window closed once saved', SLOWED_SAVE_SECONDS,
                            lambda: not pw.visible_window_titled(program, 'Slowed.pwd'), program)
            watched(share, 'Ctrl+W answered Save on the slowed share', close_and_save)
            share.open()
            check_body(args, book, folder, 'BetaAlpha' + BODY_START, 'Ctrl+W answered Save')
        finally:
            machine.stop()
            machine.queue.stop()
            share.open()
    pauses_of_watched(share, machine)


def check_stopped(args, work, display):
    folder = work / 'stopped'
    share = Share(args.slow_share, folder, folder / 'share')
    book = new_book(args, share.folder / 'Stopped.pwd')
    other = new_book(args, folder / 'local' / 'Other.pwd')
    copy = folder / 'local' / 'Copy.pwd'
    config = pw.settings_without_welcome(args, folder)
    program = pw.start(args, folder, config, [book, other], 'pagewick-stopped.log', share.environment)
    try:
        machine = pw.MachinePauses()
        machine.queue = pw.QueueWaits()
        try:
            window = int(pw.window_titled(program, 'Stopped.pwd: View', 'the window on the share'))
            other_window = int(pw.window_titled(program, 'Other.pwd: View', 'the other window'))
            pw.settled(window, program)
            pw.settled(other_window, program)
            type_into(display, program, other_window, folder, 'Delta')
            type_into(display, program, window, folder, 'Gamma')
            share.stop.touch()

            def save():
                pw.press(window, 'ctrl+s')
                says_saving(window, program, 'Ctrl+S on a share that stopped')
                pw.wait_for('a call held on the stopped share', pw.SAVE_TIMEOUT, share.held.exists, program)
            watched(share, 'Ctrl+S on a stopped share', save)
            pw.wait_for('the title saying the disk does not answer', pw.SAVE_TIMEOUT,
                        lambda: 'does not answer' in pw.title(window), program)
            pw.shot(display, window, folder, 'saving-on-a-stopped-share')

            def save_elsewhere():
                pw.press(window, 'ctrl+shift+s')
                pw.choose_file(display, program, 'Save As', copy)
                try:
                    pw.wait_for('the window titled after the copy', pw.SAVE_TIMEOUT,
                                lambda: 'Copy.pwd' in pw.title(window) and '*' not in pw.title(window), program)
                finally:
                    pw.screen_shot(display, folder, 'after-save-as')
            watched(share, 'Save As to another folder beside the stuck save', save_elsewhere)
            check_body(args, copy, folder, 'Gamma' + BODY_START, 'Save As beside the stuck save')

            type_into(display, program, window, folder, 'Epsilon')
            sent = time.monotonic()
            program.send_signal(signal.SIGTERM)
            try:
                status = program.wait(timeout=END_SECONDS + 30)
            except subprocess.TimeoutExpired:
                raise pw.Failure(f'the program still runs {END_SECONDS + 30} s after SIGTERM') from None
            took = time.monotonic() - sent
        finally:
            machine.stop()
            machine.queue.stop()
            share.open()
        if took > END_SECONDS:
            raise pw.Failure(f'SIGTERM took {took:.1f} s to end the program (at most {END_SECONDS})')
        if status != 0:
            raise pw.Failure(f'the program ended with status {status} on SIGTERM')
        pauses_of_watched(share, machine)
        autosaved = [path.read_bytes() for path in pw.autosaves(work)]
        for word in ('Epsilon', 'Delta'):
            if not any(word.encode() in each for each in autosaved):
                raise pw.Failure(f'no autosave holds {word!r} after SIGTERM: {len(autosaved)} autosaves')
        log(f'SIGTERM with the share stopped ended the program in {took:.1f} s, both documents autosaved')
        # What the next start would offer; the next program is not to be asked about it.
        shutil.rmtree(work / 'data' / 'pagewick' / 'autosave')
    finally:
        share.open()
        pw.stop(program)


def check_autosave_folder_stopped(args, work, display):
    folder = work / 'autosave-stopped'
    # The autosave folder itself: the toolkit looks for icon themes in the data folder above it
    # on the window's thread, whatever the program does.
    share = Share(args.slow_share, folder, work / 'data' / 'pagewick' / 'autosave')
    book = new_book(args, folder / 'Local.pwd')
    config = pw.settings_with(args, folder, 'settings-autosave', 'AutosaveDelay=1\n')
    with pw.running_program(args, folder, [book], config=config, environment=share.environment,
                            name='pagewick-autosave.log') as program:
        machine = pw.MachinePauses()
        machine.queue = pw.QueueWaits()
        try:
            window = pw.document_window(program)
            share.stop.touch()
            type_into(display, program, window, folder, 'Zeta')
            pw.wait_for('an autosave held in the stopped folder', pw.SAVE_TIMEOUT, share.held.exists, program)

            def save():
                pw.press(window, 'ctrl+s')
                saved(window, program, 'Ctrl+S behind the held autosave')
            watched(share, 'Ctrl+S behind an autosave held for good', save)
            check_body(args, book, folder, 'Zeta' + BODY_START, 'Ctrl+S behind the held autosave')

            type_into(display, program, window, folder, 'Eta')

            def close():
                pw.press(window, 'ctrl+w')
                answer_question(program, display, folder, "Don't Save")
                pw.wait_for('the window closed at once', AT_ONCE_SECONDS + 5,
                            lambda: not pw.visible_window_titled(program, 'Local.pwd'), program)
            watched(share, "Ctrl+W answered Don't Save beside the held autosave", close)
            chooser = pw.window_titled(program, 'Choose a Task', 'the task chooser')
            pw.press(chooser, 'ctrl+q')
            status = program.wait(timeout=pw.EXIT_TIMEOUT)
            if status != 0:
                raise pw.Failure(f'Ctrl+Q ended the program with status {status}')
        finally:
            machine.stop()
            machine.queue.stop()
            share.open()
    pauses_of_watched(share, machine)
    check_body(args, book, folder, 'Zeta' + BODY_START, "Ctrl+W answered Don't Save")
    log("the autosave folder stopped: Ctrl+S saved, Don't Save closed at once, Ctrl+Q ended the program")


def check(args, work, display):
    # SAVE_SHARE_ONLY=slowed, stopped or autosave runs one part alone; SAVE_SHARE_STACKS=1 writes
    # the stack of each call the window's thread makes under the folder beside its line.
    only = os.environ.get('SAVE_SHARE_ONLY')
    if only in (None, 'slowed'):
        check_slowed(args, work, display)
    if only in (None, 'stopped'):
        check_stopped(args, work, display)
    if only in (None, 'autosave'):
        check_autosave_folder_stopped(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('slow-share',))


if __name__ == '__main__':
    sys.exit(main())
