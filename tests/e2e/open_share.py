#!/usr/bin/env python3
"""Opening documents beside a network share that lags or stops answering, in the real program
under a window manager (xvfb-run and openbox), with the small library loaded into the program
that slows or holds every call naming a path under one folder and notes each such call the
window's thread makes itself.

- The share slowed by 1.5 s a call: a document on it handed over by a later start opens, the
  window worked in saying "Opening" at once; the window's thread makes no call under the folder
  meanwhile, and none of its pauses (the program's event-loop probe) is as long as one
  slowed call.
- The share stopped, its document open: another file, in a healthy folder, handed over opens
  (no look at the stopped document's file); a file on the stopped share handed over says
  "Opening", then that the disk does not answer, and Escape gives it up; the window's thread
  makes no call under the folder throughout, and Ctrl+Q then ends the program with status 0.

usage: open_share.py --program PAGEWICK --driver PW_DRIVER --slow-share LIBRARY --work FOLDER

The screenshots, the documents and the programs' output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_share import Share, new_book, pauses_of_watched, watched  # noqa: E402

# "At once": a title that says what the window does, on a loaded machine.
AT_ONCE_SECONDS = 2 * pw.SANITIZER_SLOWDOWN
# An open's calls on the share, slowed 1.5 s each, and more.
SLOWED_OPEN_SECONDS = 120
# The program says the disk does not answer after 3 s.
SILENCE_SECONDS = 3 + 10 * pw.SANITIZER_SLOWDOWN


def log(message):
    print(f'open_share: {message}', flush=True)


def hand_over(args, config, path):
    """A later start with the file: it hands it to the running program and ends."""
    later = subprocess.run([args.program, str(path)], env=pw.program_environment(config), timeout=pw.WINDOW_TIMEOUT,
                           capture_output=True, text=True)
    if later.returncode != 0:
        raise pw.Failure(f'the later start with {path.name} ended with {later.returncode}: {later.stderr}')


def opening_said(program, what):
    """The window that says "Opening", once one does."""
    return int(pw.wait_for(f'"Opening" in a title at once after {what}', AT_ONCE_SECONDS,
                           lambda: pw.visible_window_titled(program, 'Opening'), program))


def check(args, work, display):
    share = Share(args.slow_share, work, work / 'share')
    shared = new_book(args, share.folder / 'Shared.pwd')
    stuck = new_book(args, share.folder / 'Stuck.pwd')
    local = new_book(args, work / 'local' / 'Local.pwd')
    other = new_book(args, work / 'local' / 'Other.pwd')
    config = pw.settings_without_welcome(args, work)
    program = pw.start(args, work, config, [local], 'pagewick.log', share.environment)
    machine = pw.MachinePauses()
    machine.queue = pw.QueueWaits()
    try:
        pw.settled(pw.window_titled(program, 'Local.pwd: View', 'the local document'), program)
        share.slow.touch()

        def open_slowed():
            hand_over(args, config, shared)
            opening_said(program, f'{shared.name} handed over')
            pw.wait_for(f'the window of {shared.name}', SLOWED_OPEN_SECONDS,
                        lambda: pw.visible_window_titled(program, 'Shared.pwd: View'), program)
        watched(share, 'a document opened from a share slowed 1.5 s a call', open_slowed)
        window = pw.settled(pw.window_titled(program, 'Shared.pwd: View'), program)
        pw.shot(display, window, work, 'opened-from-the-slowed-share')

        share.open()
        share.stop.touch()

        def open_beside():
            hand_over(args, config, other)
            pw.wait_for(f'the window of {other.name}', pw.WINDOW_TIMEOUT,
                        lambda: pw.visible_window_titled(program, 'Other.pwd: View'), program)
        watched(share, 'another file opened while the share of an open document is stopped', open_beside)

        def open_stopped():
            hand_over(args, config, stuck)
            teller = opening_said(program, f'{stuck.name} handed over on the stopped share')
            pw.wait_for('the title saying the disk does not answer', SILENCE_SECONDS,
                        lambda: 'does not answer' in pw.title(teller), program)
            pw.screen_shot(display, work, 'opening-on-the-stopped-share')
            pw.press(teller, 'Escape')
            pw.wait_for('"Opening" gone from the title after Escape', AT_ONCE_SECONDS,
                        lambda: 'Opening' not in pw.title(teller), program)
        watched(share, 'a document opened from the stopped share, then given up', open_stopped)
        if pw.visible_window_titled(program, 'Stuck.pwd'):
            raise pw.Failure(f'{stuck.name} showed although its open was given up')

        pw.press(pw.window_titled(program, 'Other.pwd: View'), 'ctrl+q')
        status = program.wait(timeout=pw.EXIT_TIMEOUT)
        if status != 0:
            raise pw.Failure(f'Ctrl+Q with the read still held by the share ended the program with status {status}')
        log('Ctrl+Q with the given-up read still held by the stopped share: status 0')
    finally:
        machine.stop()
        machine.queue.stop()
        share.open()
        pw.stop(program)
    pauses_of_watched(share, machine)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('slow-share',))


if __name__ == '__main__':
    sys.exit(main())
