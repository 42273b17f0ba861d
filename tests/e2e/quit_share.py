#!/usr/bin/env python3
"""Quit while one document's share has stopped answering its save, in the real program under a
window manager (xvfb-run and openbox), with a small library loaded into the program that holds
every call naming a path under the share's folder for as long as a gate file exists.

Two edited documents: Stopped.pwd on the share, Healthy.pwd in a folder of its own. The share
stops; Ctrl+S in Stopped.pwd (its title says after a while that the disk does not answer), more
text typed into it, then Ctrl+Q in Healthy.pwd. Healthy.pwd is asked about and answered Save;
Stopped.pwd is not asked again (its save under way holds every change). Healthy.pwd is saved;
Stopped.pwd goes into an autosave and a box says so; unanswered, the program ends by itself within
the session's grace (20 s) of the answer, with status 0. The share's file stays as it was, and the
next start offers the autosave, which holds the last text typed.

usage: quit_share.py --program PAGEWICK --driver PW_DRIVER --slow-share LIBRARY --work FOLDER

The screenshots, the documents and the programs' output stay in FOLDER for a look afterwards.
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from program_end import recover_all  # noqa: E402
from save_jobs import ANSWERS, QUESTION, asked_over  # noqa: E402
from save_keeps_input import BODY_START, body_text  # noqa: E402
from save_share import Share, check_body, new_book, type_into  # noqa: E402

# The grace a session gives a program between asking it to end and killing it.
GRACE_SECONDS = 20 * pw.SANITIZER_SLOWDOWN
KEPT_TITLE = 'Changes Kept in an Autosave'


def log(message):
    print(f'quit_share: {message}', flush=True)


def kept_box_or_question(program):
    """The box saying a document is kept in an autosave; fails on a further "Save Changes"
    question meanwhile."""
    if [w for w in pw.visible_windows(program) if QUESTION in pw.title(w)]:
        raise pw.Failure('a second question was asked: the save under way holds every change of Stopped.pwd')
    return pw.visible_window_titled(program, KEPT_TITLE)


def check(args, work, display):
    folder = work / 'quit'
    share = Share(args.slow_share, folder, folder / 'share')
    stopped = new_book(args, share.folder / 'Stopped.pwd')
    healthy = new_book(args, folder / 'local' / 'Healthy.pwd')
    original = stopped.read_bytes()
    config = pw.settings_with(args, folder, 'settings', 'AutosaveDelay=3600\n')
    program = pw.start(args, folder, config, [stopped, healthy], 'pagewick.log', share.environment)
    try:
        window = int(pw.window_titled(program, 'Stopped.pwd: View', 'the window on the share'))
        other = int(pw.window_titled(program, 'Healthy.pwd: View', 'the window on the healthy folder'))
        pw.settled(window, program)
        pw.settled(other, program)
        type_into(display, program, other, folder, 'Delta')
        type_into(display, program, window, folder, 'Gamma')
        share.stop.touch()
        pw.press(window, 'ctrl+s')
        pw.wait_for('a call held on the stopped share', pw.SAVE_TIMEOUT, share.held.exists, program)
        pw.wait_for('the title saying the disk does not answer', pw.SAVE_TIMEOUT,
                    lambda: 'does not answer' in pw.title(window), program)
        type_into(display, program, window, folder, 'Epsilon')
        pw.shot(display, window, folder, 'stuck-save')

        pw.press(other, 'ctrl+q')
        # Stopped.pwd's save under way, not written yet, holds every change: the answer is given.
        question = pw.window_titled(program, QUESTION, 'the question about Healthy.pwd')
        if asked_over(question) != other:
            raise pw.Failure(f'the first question stands over {asked_over(question)}, not over Healthy.pwd')
        pw.shot(display, question, folder, 'question-Healthy')
        pw.xdotool('windowfocus', '--sync', str(question))
        pw.xdotool('key', '--window', str(question), ANSWERS['Save'])
        answered = time.monotonic()
        pw.wait_for('the question gone once answered', pw.WINDOW_TIMEOUT,
                    lambda: question not in pw.visible_windows(program), program)
        try:
            told = pw.wait_for('the box saying the document is kept in an autosave', GRACE_SECONDS,
                               lambda: kept_box_or_question(program), program)
        finally:
            pw.screen_shot(display, folder, 'after-the-answer')
        pw.shot(display, told, folder, 'kept-in-an-autosave')
        # Nobody answers it: the end comes all the same.
        while program.poll() is None:
            if time.monotonic() - answered > GRACE_SECONDS:
                shown = [pw.title(each) for each in pw.visible_windows(program)]
                raise pw.Failure(f'the program still runs {GRACE_SECONDS} s after the answer; it shows {shown}')
            time.sleep(0.05)
        took = time.monotonic() - answered
        if program.returncode != 0:
            raise pw.Failure(f'Ctrl+Q ended the program with status {program.returncode}')
    finally:
        share.open()
        pw.stop(program)
    log(f'Ctrl+Q with one share stopped: Healthy.pwd asked, Stopped.pwd following its save, the program ended '
        f'{took:.1f} s after the answer with status 0')

    check_body(args, healthy, folder, 'Delta' + BODY_START, 'Healthy.pwd answered Save')
    if stopped.read_bytes() != original:
        raise pw.Failure('the file on the stopped share changed')
    kept = [path for path in pw.autosaves(work) if b'EpsilonGamma' in path.read_bytes()]
    if len(kept) != 1:
        raise pw.Failure(f'no autosave holds the last text of Stopped.pwd: {pw.autosaves(work)}')
    found = body_text(args, kept[0], folder)
    if not found.startswith('EpsilonGamma' + BODY_START):
        raise pw.Failure(f'the autosave starts "{found[:40]}"')
    log('Healthy.pwd saved, Stopped.pwd kept whole and its last text in an autosave')
    recovered = recover_all(args, work, display, pw.settings_with(args, folder, 'settings-next'), ['Stopped'])
    log(f'the next start offered and recovered {sorted(recovered)}')


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('slow-share',))


if __name__ == '__main__':
    sys.exit(main())
