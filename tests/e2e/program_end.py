#!/usr/bin/env python3
"""The program's end on a signal, in the real program under a window manager (xvfb-run and
openbox). Three edited documents, one of them with its Ctrl+S held in its commit for good (a disk
that never answers, played by a small library loaded into the program that holds the save's
rename), the text typed after that Ctrl+S too: SIGTERM ends the program within 5 s with status 0,
and the next start offers all three autosaves, each with the last text typed; a second SIGTERM
while the end waits on the held commit ends it at once, the two autosaves already written kept,
no lock left on the settings. SIGINT autosaves as SIGTERM does, and two SIGTERMs 1 to 20 ms apart
end the program with status 0, the autosave written and no lock left. Under a file-size limit
below the document's size (`ulimit -f`), Ctrl+S and the autosave each bring up a clear alert, the
program keeps running with its text, and saves it once the limit is raised.

usage: program_end.py --program PAGEWICK --driver PW_DRIVER --commit-hold LIBRARY --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
PROGRAM_END_ONLY=held, signals or limit runs one part alone.
"""
import os
import pathlib
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_keeps_input import CommitHold  # noqa: E402

# The end's goal with a commit that never ends; a program built with the sanitizers writes its
# autosaves that much slower.
END_SECONDS = 5 * pw.SANITIZER_SLOWDOWN
# "At once": the settings' last write and the process's end, on a loaded machine.
AT_ONCE_SECONDS = 2 * pw.SANITIZER_SLOWDOWN
# The gaps between two SIGTERMs, in milliseconds.
GAPS_MS = (1, 2, 5, 10, 20)


def log(message):
    print(f'program_end: {message}', flush=True)


def settings_lock(config):
    return config / 'pagewick' / 'pagewick.ini.lock'


def clear_autosaves(work):
    shutil.rmtree(work / 'data' / 'pagewick' / 'autosave', ignore_errors=True)


def autosave_holding(work, word):
    """The autosave whose file holds the word, if any."""
    return next((path for path in pw.autosaves(work) if word.encode() in path.read_bytes()), None)


def ended_within(program, seconds, what):
    """Waits for the program to end, at most for the seconds given; returns how long it took."""
    sent = time.monotonic()
    while program.poll() is None:
        if time.monotonic() - sent > seconds:
            shown = [pw.title(window) for window in pw.visible_windows(program)]
            raise pw.Failure(f'the program still runs {seconds} s after {what}; it shows {shown}')
        time.sleep(0.02)
    took = time.monotonic() - sent
    if program.returncode != 0:
        raise pw.Failure(f'after {what} the program ended with status {program.returncode}')
    return took


def bring_forward(window):
    """Activates and raises the window, as a click on its title bar does: the pointer's clicks
    then land in it, not in a window in front."""
    pw.xdotool('windowactivate', '--sync', str(window))
    pw.xdotool('windowraise', str(window))


def type_into(window, text):
    """Types on in the window's text frame, where its caret was left."""
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('type', '--delay', '40', text)


def edited(display, program, window, work, text):
    """A frame drawn in the window and the text typed into it, once the window shows it."""
    bring_forward(window)
    pw.edit(display, program, window, work, text)
    # The keys are on their way until the window shows them: a signal could overtake them.
    pw.still_picture(display, window, f'the window showing {text!r}', program)


def three_edited_documents(args, work, display, part):
    """The program on Held.pwd, Two.pwd and Three.pwd in the folder work/part, each edited; Held's
    Ctrl+S held in its commit for good with more text typed after it. Returns the program, the
    words each autosave must hold, the folder and the settings folder."""
    clear_autosaves(work)
    folder = work / part
    config = pw.settings_with(args, work, f'settings-{part}', 'AutosaveDelay=3600\n')
    hold = CommitHold(args.commit_hold, work, 'Held.pwd')
    folder.mkdir()
    names = ('Held', 'Two', 'Three')
    documents = []
    for name in names:
        document = folder / f'{name}.pwd'
        subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
        documents.append(document)
    program = pw.start(args, folder, config, documents, 'pagewick.log', hold.environment)
    words = {}
    for name, document in zip(names, documents):
        window = pw.settled(pw.window_titled(program, document.name), program)
        edited(display, program, window, folder, f'{name}first')
        words[name] = f'{name}first'
        if name != 'Held':
            continue
        hold.close()
        pw.press(window, 'ctrl+s')
        hold.wait_held(program)
        before = pw.picture(display, window)
        type_into(window, ' Heldlast')
        words[name] = 'Heldlast'
        pw.still_picture(display, window, 'the text typed during the held save shown', program, unlike=before)
    if pw.autosaves(work):
        raise pw.Failure(f'an autosave was written before the signal: {pw.autosaves(work)}')
    pw.screen_shot(display, folder, 'before-sigterm')
    return program, words, folder, config


def answered(program, alert, words):
    """Answers the alert with Return and waits for that alert to go (another may follow it)."""
    pw.press(alert, 'Return')
    pw.wait_for(f'the alert {words!r} gone once answered', pw.WINDOW_TIMEOUT,
                lambda: alert not in pw.visible_windows(program), program)


def recover_all(args, work, display, config, names):
    """Starts the program again and takes back every autosave it offers; the names of the
    documents recovered."""
    program = pw.start(args, work, config, [], 'pagewick-recovering.log')
    recovered = set()
    try:
        deadline = time.monotonic() + pw.WINDOW_TIMEOUT
        while len(recovered) < len(names):
            if time.monotonic() > deadline:
                raise pw.Failure(f'the next start recovered only {sorted(recovered)} of {sorted(names)}')
            for words in ('Found Autosaved Document', 'Autosaved Document Recovered'):
                alert = pw.visible_window_titled(program, words)
                if alert:
                    answered(program, alert, words)
            recovered = {name for name in names if pw.visible_window_titled(program, f'{name}.pwd')}
            if program.poll() is not None:
                raise pw.Failure(f'the next start ended with status {program.returncode}')
            time.sleep(0.2)
        pw.screen_shot(display, work, 'recovered')
        windows = [pw.visible_window_titled(program, f'{name}.pwd') for name in names]
        if pw.end_program(program, display, windows) != 0:
            raise pw.Failure('the program that recovered the autosaves did not end cleanly')
    finally:
        pw.stop(program)
    return recovered


def check_held_commit_and_a_second_sigterm(args, work, display):
    program, words, folder, config = three_edited_documents(args, work, display, 'second-sigterm')
    try:
        program.send_signal(signal.SIGTERM)
        # The documents that wait on nothing are autosaved first; then the end waits on the commit.
        pw.wait_for('the autosaves of the two documents without a save under way', pw.SAVE_TIMEOUT,
                    lambda: autosave_holding(work, words['Two']) and autosave_holding(work, words['Three']), program)
        program.send_signal(signal.SIGTERM)
        took = ended_within(program, AT_ONCE_SECONDS, 'the second SIGTERM')
    finally:
        pw.stop(program)
    if settings_lock(config).exists():
        raise pw.Failure('the end at once left the lock of the settings')
    if not autosave_holding(work, words['Two']) or not autosave_holding(work, words['Three']):
        raise pw.Failure(f'the autosaves written before the second SIGTERM went: {pw.autosaves(work)}')
    said = (folder / 'pagewick.log').read_text(errors='replace').strip().splitlines()[-1]
    log(f'a second SIGTERM while the end waited on the held commit ended the program in {took:.2f} s with status '
        f'0, the two autosaves kept, no lock left; it said {said!r}')


def check_held_commit(args, work, display):
    program, words, _, _ = three_edited_documents(args, work, display, 'held-commit')
    try:
        program.send_signal(signal.SIGTERM)
        took = ended_within(program, END_SECONDS, 'SIGTERM with a commit held for good')
    finally:
        pw.stop(program)
    missing = [name for name, word in words.items() if not autosave_holding(work, word)]
    if missing or len(pw.autosaves(work)) != 3:
        raise pw.Failure(f'after SIGTERM the autosaves of {missing} lack their last text: {pw.autosaves(work)}')
    log(f'SIGTERM with a commit held for good ended the program in {took:.2f} s with status 0, '
        'each document autosaved with its last text')
    next_config = pw.settings_with(args, work, 'settings-after-held-commit')
    recovered = recover_all(args, work, display, next_config, words.keys())
    log(f'the next start offered and recovered all three: {sorted(recovered)}')


def said(log_file, words):
    """Waits, looking every millisecond, until the program's output holds the words."""
    deadline = time.monotonic() + pw.EXIT_TIMEOUT
    while words not in log_file.read_text(errors='replace'):
        if time.monotonic() > deadline:
            raise pw.Failure(f'the program did not say {words!r} within {pw.EXIT_TIMEOUT} s')
        time.sleep(0.001)


def check_signals(args, work, display):
    """SIGINT alone, and two SIGTERMs at each gap, the second also as the program goes on to end
    once its autosaves are written: status 0, the autosave, no lock on the settings."""
    rows = [('SIGINT', signal.SIGINT, None, None)]
    rows += [(f'two SIGTERMs {gap} ms apart', signal.SIGTERM, gap, None) for gap in GAPS_MS]
    rows += [(f'a second SIGTERM {gap} ms after the autosaves were written', signal.SIGTERM, gap, 'autosaved for')
             for gap in (0, 5, 20)]
    for number, (what, first, gap, after_words) in enumerate(rows):
        clear_autosaves(work)
        config = pw.settings_with(args, work, f'settings-signals-{number}', 'AutosaveDelay=3600\n')
        document = work / f'Signals {number}.pwd'
        subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
        word = f'Signalword{number}'
        output = work / f'pagewick-signals-{number}.log'
        program = pw.start(args, work, config, [document], output.name)
        try:
            window = pw.settled(pw.window_titled(program, document.name), program)
            edited(display, program, window, work, word)
            program.send_signal(first)
            if gap is not None:
                if after_words:
                    said(output, after_words)
                time.sleep(gap / 1000)
                program.send_signal(signal.SIGTERM)
            took = ended_within(program, pw.EXIT_TIMEOUT, what)
        finally:
            pw.stop(program)
        if settings_lock(config).exists():
            raise pw.Failure(f'{what} left the lock of the settings')
        if not autosave_holding(work, word):
            raise pw.Failure(f'{what} left no autosave with the text typed: {pw.autosaves(work)}')
        log(f'{what}: status 0 in {took:.2f} s, the text autosaved, no lock left')


def check_file_size_limit(args, work, display):
    clear_autosaves(work)
    text = work / 'long.txt'
    text.write_text('A long text that makes the document larger than the files it may write. ' * 300)
    document = work / 'Limited.pwd'
    subprocess.run([args.driver, 'import-text', str(text), str(document)], check=True, timeout=120,
                   capture_output=True)
    # Room for the settings and the program's other small files, not for the document.
    limit = document.stat().st_size // 2
    config = pw.settings_with(args, work, 'settings-limit', 'AutosaveDelay=1\n')
    before = document.read_bytes()
    program = pw.start(args, work, config, [document], 'pagewick-limit.log', file_size=limit)
    try:
        window = pw.settled(pw.window_titled(program, document.name), program)
        # A frame drawn and nothing typed yet: the autosave, due a second later, fails while no
        # key is on its way to the window.
        bring_forward(window)
        pw.edit(display, program, window, work, '')
        told = []
        for title, key in (('Unable to Autosave', None), ('Unable to Save', 'ctrl+s')):
            if key:
                type_into(window, 'Limitword')
                pw.press(window, key)
            alert = pw.window_titled(program, title, f'the alert {title!r} under the file-size limit')
            pw.shot(display, alert, work, f'limit-{title.lower().replace(" ", "-")}')
            told.append(title)
            answered(program, alert, title)
        pw.stays('the program ended under the file-size limit', 1.0, lambda: False, program)
        if '*' not in pw.title(window) or document.read_bytes() != before:
            raise pw.Failure('the failed save lost the edit or touched the file')
        log(f'under a file-size limit of {limit} bytes the program told {told} and kept running with its text')

        hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
        resource.prlimit(program.pid, resource.RLIMIT_FSIZE, (hard, hard))
        pw.press(window, 'ctrl+s')
        pw.wait_for('the document saved once the limit was raised', pw.SAVE_TIMEOUT,
                    lambda: b'Limitword' in document.read_bytes() and '*' not in pw.title(window), program)
        log('with the limit raised, Ctrl+S saved the text typed')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')
    finally:
        pw.stop(program)


def check(args, work, display):
    only = os.environ.get('PROGRAM_END_ONLY')
    if only in (None, 'signals'):
        check_signals(args, work, display)
    if only in (None, 'limit'):
        check_file_size_limit(args, work, display)
    if only in (None, 'held'):
        check_held_commit_and_a_second_sigterm(args, work, display)
        check_held_commit(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('commit-hold',))


if __name__ == '__main__':
    sys.exit(main())
