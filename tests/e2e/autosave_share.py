#!/usr/bin/env python3
"""An autosave never comes back over newer work, in the real program under a window manager,
with a small library loaded into the program that holds every call naming a path under the
autosave folder (as a home folder on a network share that stops answering).

- Two documents, each autosaved once; then the autosave folder stops answering and both are
  edited again (an autosave held). One is saved with Ctrl+S, the other closed with Don't Save,
  and Ctrl+Q ends the program, the older autosaves still in the folder. The folder answers again:
  the next start asks nothing and removes both, and the saved file keeps the newest text.
- A document whose file another program rewrites while it is edited, then killed: the next
  start offers its autosave as the document, and the first Ctrl+S of the recovered document asks
  "The File Was Changed by Another Program".

usage: autosave_share.py --program PAGEWICK --driver PW_DRIVER --slow-share LIBRARY --work FOLDER

The screenshots, the documents and the programs' output stay in FOLDER for a look afterwards.
"""
import pathlib
import signal
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_keeps_input import BODY_START, caret_at_body_start  # noqa: E402
from save_share import Share, answer_question, check_body, new_book, saved  # noqa: E402

CHOOSER = 'Choose a Task'
# The start's questions about autosaves all name them.
AUTOSAVE_QUESTION = 'Autosave'
CHANGED = 'Changed by Another Program'


def log(message):
    print(f'autosave_share: {message}', flush=True)


def settings(args, folder, name):
    """Settings that start on the task chooser and autosave every second."""
    config = pw.settings_without_welcome(args, folder, name, startup_action=1)
    ini = config / 'pagewick' / 'pagewick.ini'
    ini.write_text(ini.read_text() + 'AutosaveDelay=1\n')
    return config


def type_at_start(display, program, window, work, text, tool_chosen=set()):
    """Types the text at the start of the window's body story: the Text tool chosen the first
    time, and the caret placed by a click in the body text each time (a window that was left for
    another keeps no caret)."""
    pw.xdotool('windowactivate', '--sync', str(window))
    if (program.pid, window) not in tool_chosen:
        caret_at_body_start(display, program, window, work)
        tool_chosen.add((program.pid, window))
    else:
        page = pw.white_bounds(pw.picture(display, window))
        pw.Pointer(window).click(((page[0] + page[2]) // 2, (page[1] + page[3]) // 2))
        pw.xdotool('key', '--clearmodifiers', 'ctrl+Home')
        pw.still_picture(display, window, 'the caret at the body text\'s start', program)
    pw.xdotool('type', '--delay', '40', text)


def autosave_holding(work, text):
    return next((path for path in pw.autosaves(work) if text.encode() in path.read_bytes()), None)


def start_asking_nothing(args, work, folder, config, name):
    """Starts the program on no file and waits for its task chooser; fails when the start asks
    about an autosave instead. Returns the program and its chooser."""
    program = pw.start(args, folder, config, [], name)
    try:
        shown = pw.wait_for('the task chooser or a question about an autosave', pw.WINDOW_TIMEOUT,
                            lambda: pw.visible_window_titled(program, AUTOSAVE_QUESTION) or
                            pw.visible_window_titled(program, CHOOSER), program)
        if AUTOSAVE_QUESTION in pw.title(shown):
            raise pw.Failure(f'the start asked "{pw.title(shown)}"')
        return program, shown
    except BaseException:
        pw.stop(program)
        raise


def check_stale_autosaves(args, work, display):
    folder = work / 'stale'
    share = Share(args.slow_share, folder, work / 'data' / 'pagewick' / 'autosave')
    kept = new_book(args, folder / 'Kept.pwd')
    declined = new_book(args, folder / 'Declined.pwd')
    config = settings(args, folder, 'settings-stale')
    with pw.running_program(args, folder, [kept, declined], config=config, environment=share.environment,
                            name='pagewick-stale.log') as program:
        try:
            kept_window = pw.settled(pw.window_titled(program, 'Kept.pwd: View'), program)
            declined_window = pw.settled(pw.window_titled(program, 'Declined.pwd: View'), program)
            type_at_start(display, program, kept_window, folder, 'Zeta')
            type_at_start(display, program, declined_window, folder, 'Kappa')
            for word in ('Zeta', 'Kappa'):
                pw.wait_for(f'an autosave holding {word!r}', pw.SAVE_TIMEOUT,
                            lambda: autosave_holding(work, word), program)
            share.stop.touch()
            type_at_start(display, program, kept_window, folder, 'Eta')
            type_at_start(display, program, declined_window, folder, 'Lambda')
            pw.screen_shot(display, folder, 'edited-with-the-folder-stopped')
            pw.wait_for('an autosave held in the stopped folder', pw.SAVE_TIMEOUT, share.held.exists, program)

            pw.press(kept_window, 'ctrl+s')
            saved(kept_window, program, 'Ctrl+S beside the held autosave')
            pw.press(declined_window, 'ctrl+w')
            answer_question(program, display, folder, "Don't Save")
            pw.window_gone(program, 'Declined.pwd', 'the window closed without saving')
            pw.press(kept_window, 'ctrl+q')
            status = pw.ended(program, 'Ctrl+Q')
            if status != 0:
                raise pw.Failure(f'Ctrl+Q ended the program with status {status}')
        finally:
            share.open()
    check_body(args, kept, folder, 'EtaZeta' + BODY_START, 'Ctrl+S beside the held autosave')
    left = [autosave_holding(work, word) for word in ('Zeta', 'Kappa')]
    if not all(left):
        raise pw.Failure(f'the stopped folder kept no older autosave to offer: {pw.autosaves(work)}')
    log(f'the stopped folder left {len(pw.autosaves(work))} older autosaves behind a save and a close')

    program, chooser = start_asking_nothing(args, work, folder, config, 'pagewick-next.log')
    try:
        pw.screen_shot(display, folder, 'next-start')
        if pw.autosaves(work):
            raise pw.Failure(f'the next start left the older autosaves: {pw.autosaves(work)}')
        leftovers = [path.name for path in (work / 'data' / 'pagewick' / 'autosave').iterdir() if path.is_file()]
        if leftovers:
            raise pw.Failure(f'the next start left in the autosave folder {leftovers}')
        pw.press(chooser, 'ctrl+q')
        if pw.ended(program, 'Ctrl+Q in the task chooser') != 0:
            raise pw.Failure('the program did not end cleanly')
    finally:
        pw.stop(program)
    check_body(args, kept, folder, 'EtaZeta' + BODY_START, 'the next start')
    log('the next start offered neither older autosave and removed both; the file kept the newest text')


def check_changed_file(args, work, display):
    folder = work / 'changed'
    book = new_book(args, folder / 'Changed.pwd')
    config = settings(args, folder, 'settings-changed')
    with pw.running_program(args, folder, [book], config=config, name='pagewick-changed.log') as program:
        window = pw.document_window(program)
        type_at_start(display, program, window, folder, 'Mu')
        # Another program writes the file while the document is edited; the edit goes on after.
        other = new_book(args, folder / 'other.pwd').read_bytes()
        book.write_bytes(other)
        type_at_start(display, program, window, folder, 'Nu')
        pw.wait_for('an autosave holding the edit made after the file changed', pw.SAVE_TIMEOUT,
                    lambda: autosave_holding(work, 'NuMu'), program)
        program.send_signal(signal.SIGKILL)
        program.wait(timeout=pw.EXIT_TIMEOUT)

    with pw.running_program(args, folder, [], config=config, name='pagewick-recovered.log') as program:
        found = pw.window_titled(program, 'Found Autosaved Document', 'the offer of the autosave')
        pw.shot(display, found, folder, 'found-autosave')
        pw.press(found, 'Return')
        pw.press(pw.window_titled(program, 'Autosaved Document Recovered'), 'Return')
        window = pw.document_window(program)
        if 'Changed.pwd' not in pw.title(window):
            raise pw.Failure(f'the recovered document is titled {pw.title(window)!r}')
        pw.press(window, 'ctrl+s')
        question = pw.window_titled(program, CHANGED, 'the question at the first save of the recovered document')
        pw.shot(display, question, folder, 'changed-question')
        pw.press(question, 'Escape')  # Cancel
        pw.window_gone(program, CHANGED, 'the question gone after Cancel')
        if book.read_bytes() != other:
            raise pw.Failure("the recovered document's save wrote over the other program's file")
        if '*' not in pw.title(window):
            raise pw.Failure('Cancel lost the recovered edit')
    log('the recovered document\'s first Ctrl+S asked about the file another program changed; Cancel kept both')


def check(args, work, display):
    check_stale_autosaves(args, work, display)
    check_changed_file(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',),
                        options=('slow-share',))


if __name__ == '__main__':
    sys.exit(main())
