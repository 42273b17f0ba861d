#!/usr/bin/env python3
"""File choosers over a document on a network share that lags or stops answering, in the real
program under a window manager (xvfb-run and openbox), with the small library that slows or holds
every call naming a path under the document's folder and notes the calls each process's main
thread makes there (the program's, and apart from them its choosers').

- The folder slowed by 1.5 s a call: Save As opens and a 9-key name is typed into its chooser;
  the document's window takes no key and a click on it brings the chooser forward, another
  document's window takes keys meanwhile, and Escape ends the chooser. The window's thread makes
  no call under the folder, and none of its pauses (the program's event-loop probe) is as long
  as one slowed call, far below the 10-40 s the window once stopped for (the pauses are said).
- The folder stopped: Save As opens all the same (the chooser gives the folder 1 s, then opens in
  the documents folder with the document's name), and a path to another folder typed whole and
  Return saves the document there; again without a pause or a call of the window's own.

usage: chooser_share.py --program PAGEWICK --driver PW_DRIVER --slow-share LIBRARY --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_share import BODY_START, Share, check_body, new_book, pauses_of_watched, type_into  # noqa: E402
import save_share  # noqa: E402

# Nine keys, typed as a person types them.
NAME = 'Chapter-9'
KEY_DELAY_MS = '120'


def log(message):
    print(f'chooser_share: {message}', flush=True)


def chooser_calls(share):
    """The calls under the folder the choosers' own main threads made."""
    calls = pathlib.Path(str(share.calls) + '.children')
    return [line for line in calls.read_text(errors='replace').splitlines() if ' /' in line] if calls.exists() else []


def watched(share, what, act):
    """Runs act() with no call of the window's own under the folder meanwhile (its pauses are
    looked at once the program has ended), and says how many the choosers made there."""
    save_share.watched(share, what, act)
    log(f'{what}: the choosers\' own calls under the folder so far: {len(chooser_calls(share))}')


def check_slowed(args, work, display):
    folder = work / 'slowed'
    share = Share(args.slow_share, folder, folder / 'share')
    book = new_book(args, share.folder / 'Slowed.pwd')
    other = new_book(args, folder / 'local' / 'Other.pwd')
    config = pw.settings_without_welcome(args, folder)
    with pw.running_program(args, folder, [book, other], config=config, environment=share.environment,
                            name='pagewick-slowed.log') as program:
        machine = pw.MachinePauses()
        machine.queue = pw.QueueWaits()
        try:
            window = pw.settled(pw.window_titled(program, 'Slowed.pwd: View', 'the window on the share'), program)
            other_window = pw.settled(pw.window_titled(program, 'Other.pwd: View', 'the other window'), program)
            share.slow.touch()

            def save_as_and_type():
                asked = time.monotonic()
                pw.press(window, 'ctrl+shift+s')
                chooser = pw.settled(pw.window_titled(program, 'Save As', 'the Save As chooser'), program)
                log(f'the Save As chooser showed {time.monotonic() - asked:.1f} s after Ctrl+Shift+S')
                pw.write_png(folder / 'chooser-shown.png',
                             pw.still_picture(display, chooser, 'the Save As chooser drawn', program))
                pw.press(chooser, 'ctrl+a')
                pw.xdotool('type', '--delay', KEY_DELAY_MS, NAME)
                pw.write_png(folder / 'chooser-named.png',
                             pw.still_picture(display, chooser, f'the chooser showing {NAME!r}', program))
                # The window that asked takes no key, and a click on it brings the chooser forward.
                pw.work_in(window)
                pw.xdotool('key', 'x')
                pw.wait_for('the chooser brought forward by a click on its window', pw.WINDOW_TIMEOUT,
                            lambda: pw.xdotool('getactivewindow') == str(chooser), program)
                if '*' in pw.title(window):
                    raise pw.Failure(f'a key reached the window under the chooser: {pw.title(window)!r}')
                # The chooser holds its own window only: another document's takes keys.
                type_into(display, program, other_window, folder, 'Local')
                pw.press(chooser, 'Escape')
                pw.window_gone(program, 'Save As', 'the Save As chooser gone after Escape')
            watched(share, f'Save As opened and {NAME!r} typed on a share slowed 1.5 s a call',
                    save_as_and_type)
            if '*' in pw.title(window):
                raise pw.Failure(f'the cancelled Save As changed the document: {pw.title(window)!r}')
        finally:
            machine.stop()
            machine.queue.stop()
            share.open()
    pauses_of_watched(share, machine)


def check_stopped(args, work, display):
    folder = work / 'stopped'
    share = Share(args.slow_share, folder, folder / 'share')
    book = new_book(args, share.folder / 'Stopped.pwd')
    copy = folder / 'local' / 'Copy.pwd'
    copy.parent.mkdir(parents=True, exist_ok=True)
    config = pw.settings_without_welcome(args, folder)
    with pw.running_program(args, folder, [book], config=config, environment=share.environment,
                            name='pagewick-stopped.log') as program:
        machine = pw.MachinePauses()
        machine.queue = pw.QueueWaits()
        try:
            window = pw.document_window(program)
            type_into(display, program, window, folder, 'Gamma')
            share.stop.touch()

            def save_elsewhere():
                pw.press(window, 'ctrl+shift+s')
                pw.choose_file(display, program, 'Save As', copy, folder)
                try:
                    pw.wait_for('the window titled after the copy', pw.SAVE_TIMEOUT,
                                lambda: 'Copy.pwd' in pw.title(window) and '*' not in pw.title(window), program)
                finally:
                    pw.screen_shot(display, folder, 'after-save-as')
            watched(share, 'Save As to another folder with the document\'s share stopped', save_elsewhere)
            check_body(args, copy, folder, 'Gamma' + BODY_START, 'Save As with the share stopped')
        finally:
            machine.stop()
            machine.queue.stop()
            share.open()
    pauses_of_watched(share, machine)


def check(args, work, display):
    # Whole paths: the library compares them with the folder's, and the chooser is typed one.
    work = work.resolve()
    check_slowed(args, work, display)
    check_stopped(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('slow-share',))


if __name__ == '__main__':
    sys.exit(main())
