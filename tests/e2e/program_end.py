#!/usr/bin/env python3
"""The program's end on a signal, in the real program under a window manager (xvfb-run and
openbox). Three edited documents, one of them with its Ctrl+S held in its commit for good (a disk
that never answers, played by a small library loaded into the program that holds the save's
rename), the text typed after that Ctrl+S too: SIGTERM ends the program within 5 s with status 0,
and the next start offers all three autosaves, each with the last text typed; a second SIGTERM
while the end waits on the held commit ends it at once, the two autosaves already written kept,
no lock left on the settings. SIGINT autosaves as SIGTERM does, and two SIGTERMs 1 to 20 ms apart
end the program with status 0, the autosave written and no lock left. SIGQUIT while a large
document handed over is being read ends the program within a few seconds, the other edited
document autosaved; SIGHUP, SIGINT and SIGTERM during the start's questions (whether to recover
an autosave, the task chooser, a file's question with a recovered document open) end it with
status 0, every autosave kept for the next start. Under a file-size limit below the document's
size (`ulimit -f`), Ctrl+S and the autosave each bring up a clear alert, the program keeps running
with its text, and saves it once the limit is raised.

usage: program_end.py --program PAGEWICK --driver PW_DRIVER --commit-hold LIBRARY --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
PROGRAM_END_ONLY=held, signals, start or limit runs one part alone.
"""
import os
import pathlib
import re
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
# The large document (30 MB): its read takes a few seconds (4.5 s on an 8-core machine under load),
# longer than the end may take once a signal comes during it.
LARGE_PAGES = 2000
LARGE_GRAPHICS = 20000
# A signal during the read is taken up between its steps: the end comes within this long.
LARGE_END_SECONDS = 2 * pw.SANITIZER_SLOWDOWN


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


def reading(program, path):
    """Whether the program has the file open (reads it)."""
    folder = pathlib.Path(f'/proc/{program.pid}/fd')
    try:
        links = [os.readlink(folder / name) for name in os.listdir(folder)]
    except OSError:
        return False
    return str(path) in links


def check_signal_during_large_opening(args, work, display):
    """An edited document, then a large one handed over by a later start: SIGQUIT while the
    large one is being read ends the program within LARGE_END_SECONDS, the edited one autosaved,
    nothing of the large one."""
    clear_autosaves(work)
    large = work / 'Large.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', str(LARGE_PAGES), '--graphics', str(LARGE_GRAPHICS),
                    str(large)], check=True, timeout=600, capture_output=True)
    config = pw.settings_with(args, work, 'settings-large', 'AutosaveDelay=3600\n')
    document = work / 'Edited.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
    program = pw.start(args, work, config, [document], 'pagewick-large.log')
    later = None
    try:
        window = pw.settled(pw.window_titled(program, document.name), program)
        edited(display, program, window, work, 'Largeword')
        later = subprocess.Popen([args.program, str(large)], env=pw.program_environment(config),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Read on a worker, then built on the window's thread: the window worked in says
        # "Opening…" all along, the file itself is open only while its bytes are read.
        pw.wait_for(f'{large.name} being read', pw.WINDOW_TIMEOUT,
                    lambda: reading(program, large) or 'Opening' in pw.title(window), program)
        program.send_signal(signal.SIGQUIT)
        took = ended_within(program, LARGE_END_SECONDS, f'SIGQUIT during the read of {large.name}')
        later.wait(timeout=pw.WINDOW_TIMEOUT)
    finally:
        pw.stop(program)
        pw.stop(later)
    if not autosave_holding(work, 'Largeword') or len(pw.autosaves(work)) != 1:
        raise pw.Failure(f'SIGQUIT during the read of {large.name} left the autosaves {pw.autosaves(work)}')
    log(f'SIGQUIT while {large.name} ({large.stat().st_size >> 20} MiB) was read: status 0 in {took:.2f} s, '
        f'the edited document autosaved')
    return config


def check_start_questions(args, work, display, config):
    """The signals during the start's questions, the autosave of Edited.pwd that
    check_signal_during_large_opening left to recover: each ends the program with status 0, no
    lock left on the settings, the autosave kept for the next start (rewritten once recovered)."""
    older = work / 'Older.pwd'
    subprocess.run([args.driver, 'new', str(older)], check=True, timeout=120, capture_output=True)
    # Written by an earlier version: its open asks whether to update the format.
    older.write_bytes(re.sub(rb'year="\d+"', b'year="2019"', older.read_bytes(), count=1))
    chooser = pw.settings_without_welcome(args, work, 'settings-start-chooser', startup_action=1)
    # (what, signal, settings, files, the questions answered first, the question the signal comes under)
    rows = [
        ('SIGINT during the task chooser', signal.SIGINT, chooser, [], [], 'Choose a Task'),
        ('SIGHUP while the start asks whether to recover an autosave', signal.SIGHUP, config, [], [],
         'Found Autosaved Document'),
        ("SIGTERM during a file's question, the autosave recovered", signal.SIGTERM, config, [older],
         ['Found Autosaved Document', 'Autosaved Document Recovered'], 'Version Update Warning'),
    ]
    autosave_folder = work / 'data' / 'pagewick' / 'autosave'
    aside = work / 'autosave-aside'
    for number, (what, sent, settings, files, answers, waiting) in enumerate(rows):
        # Without an autosave to offer, the start waits in the task chooser.
        offered = waiting != 'Choose a Task'
        if not offered:
            autosave_folder.rename(aside)
        program = pw.start(args, work, settings, files, f'pagewick-start-{number}.log')
        try:
            for words in answers:
                answered(program, pw.window_titled(program, words), words)
            if files:
                pw.window_titled(program, 'Edited.pwd', 'the recovered document')
            question = pw.window_titled(program, waiting)
            pw.shot(display, question, work, f'start-{number}')
            program.send_signal(sent)
            took = ended_within(program, pw.EXIT_TIMEOUT, what)
        finally:
            pw.stop(program)
            if not offered:
                aside.rename(autosave_folder)
        if settings_lock(settings).exists():
            raise pw.Failure(f'{what} left the lock of the settings')
        if not autosave_holding(work, 'Largeword'):
            raise pw.Failure(f'{what} lost the autosave: {pw.autosaves(work)}')
        log(f'{what}: status 0 in {took:.2f} s, the autosave kept, no lock left')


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
    if only in (None, 'signals', 'start'):
        config = check_signal_during_large_opening(args, work, display)
        check_start_questions(args, work, display, config)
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
