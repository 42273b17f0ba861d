#!/usr/bin/env python3
"""The windows of a start under a window manager (openbox on a virtual X server), as a user meets
them when a document is opened from outside the program. `pagewick FILE` on a version's first
start shows the document at once, in front and taking the keys, with the welcome panel beside it
(under it in the stacking order), never holding it back; a file handed over by a later start
while the welcome panel or the task chooser is up is shown at once and takes the keys (the task
chooser goes: the document is its answer). Two documents opened together do not lie one exactly
over the other: the second cascades from the first, both left of the inspector panel at the
screen's right edge.

usage: start_windows.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

WELCOME = 'Welcome'
INSPECTOR = 'Inspector'
CHOOSER = 'Choose a Task'


def log(message):
    print(f'start_windows: {message}', flush=True)


def settings(args, work, name, welcome, startup_action=None):
    """A settings folder of its own, the welcome panel switched on or off (and the start-up action
    set, when given)."""
    config = pw.settings_without_welcome(args, work, name, startup_action)
    if welcome:
        ini = config / 'pagewick' / 'pagewick.ini'
        ini.write_text(ini.read_text().replace('=false\n', '=true\n', 1))
    return config


def stacking():
    """The managed windows, bottom first, as the window manager stacks them."""
    found = subprocess.run(['xprop', '-root', '_NET_CLIENT_LIST_STACKING'], capture_output=True, text=True,
                           timeout=30).stdout
    return [int(word.strip(','), 16) for word in found.split('#', 1)[-1].split() if word.startswith('0x')]


def active_window():
    found = pw.xdotool('getactivewindow')
    return int(found) if found else None


def takes_keys(program, window, what):
    """The document window is in front, has the keyboard and answers it: Ctrl+= zooms it in."""
    pw.wait_for(f'keyboard focus on {what}', pw.WINDOW_TIMEOUT, lambda: active_window() == window, program)
    before = pw.title_zoom(pw.xdotool('getwindowname', str(window)))
    pw.xdotool('key', '--clearmodifiers', 'ctrl+equal')
    pw.wait_for(f'{what} zoomed in by Ctrl+= (the keys reach it)', pw.PAINT_TIMEOUT,
                lambda: (lambda z: z and before and z > before)(pw.title_zoom(pw.xdotool('getwindowname', str(window)))),
                program)


def hand_over(args, config, path):
    later = subprocess.run([args.program, str(path)], env=pw.program_environment(config), timeout=pw.WINDOW_TIMEOUT,
                           capture_output=True, text=True)
    if later.returncode != 0:
        raise pw.Failure(f'the second start ended with {later.returncode}: {later.stderr}')


def check_file_at_first_start(args, work, display, document):
    config = settings(args, work, 'settings-welcome', welcome=True)
    with pw.running_program(args, work, [document], config, name='pagewick-welcome.log') as program:
        window = pw.document_window(program)
        panel = int(pw.wait_for('the welcome panel', pw.WINDOW_TIMEOUT,
                                lambda: pw.visible_window_titled(program, WELCOME), program))
        takes_keys(program, window, 'the document window')
        order = stacking()
        if window in order and panel in order and order.index(panel) > order.index(window):
            raise pw.Failure('the welcome panel stands in front of the document asked for')
        pw.screen_shot(display, work, 'file-with-welcome')
        log(f'{document.name} showed at once in front, taking the keys, the welcome panel under it '
            '(file-with-welcome.png)')
        display.ask_to_close(panel)
        pw.wait_for('the welcome panel closed', pw.WINDOW_TIMEOUT,
                    lambda: pw.visible_window_titled(program, WELCOME) is None, program)
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def check_handed_over(args, work, display, document, welcome):
    """A start without documents waits in the welcome panel or the task chooser; a later start
    hands a file over, which shows at once and takes the keys."""
    waiting = WELCOME if welcome else CHOOSER
    config = settings(args, work, f'settings-{"welcome" if welcome else "chooser"}-handed', welcome, 1)
    with pw.running_program(args, work, [], config, name=f'pagewick-handed-{waiting.split()[0].lower()}.log') as program:
        pw.wait_for(f'the {waiting!r} window', pw.WINDOW_TIMEOUT, lambda: pw.visible_window_titled(program, waiting),
                    program)
        hand_over(args, config, document)
        window = pw.document_window(program)
        takes_keys(program, window, f'the document handed over while {waiting!r} was up')
        name = f'handed-over-{waiting.split()[0].lower()}'
        pw.screen_shot(display, work, name)
        if not welcome:
            pw.wait_for('the task chooser gone', pw.WINDOW_TIMEOUT,
                        lambda: pw.visible_window_titled(program, CHOOSER) is None, program)
        else:
            display.ask_to_close(pw.visible_window_titled(program, WELCOME))
            pw.wait_for('the welcome panel closed', pw.WINDOW_TIMEOUT,
                        lambda: pw.visible_window_titled(program, WELCOME) is None, program)
        log(f'{document.name} handed over while {waiting!r} was up showed at once and took the keys ({name}.png)')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')


def inspector_beside(program, windows):
    """The inspector panel stands against the screen's right edge (its frame's one-point border may
    lie past it), the document windows to its left: where the program puts it at a start on files,
    whatever place the window manager reports while it frames the panel."""
    inspector = pw.settled(int(pw.wait_for('the inspector panel', pw.WINDOW_TIMEOUT,
                                           lambda: pw.visible_window_titled(program, INSPECTOR), program)), program)
    screen_width = int(pw.xdotool('getdisplaygeometry').split()[0])
    x, _, width, _ = pw.window_frame(inspector)
    if abs(x + width - screen_width) > 1:
        raise pw.Failure(f'the inspector spans x {x} to {x + width}, not against the right edge of the '
                         f'{screen_width}-wide screen (two-documents.png)')
    for window in windows:
        wx, _, wwidth, _ = pw.window_frame(window)
        if wx + wwidth > x:
            raise pw.Failure(f'a document window reaches x {wx + wwidth}, under the inspector at x {x} '
                             '(two-documents.png)')
    log(f'the inspector stands against the right edge at x {x}, the document windows to its left')


def check_cascade(args, work, display, documents):
    config = settings(args, work, 'settings-two', welcome=False)
    with pw.running_program(args, work, documents, config, name='pagewick-two.log') as program:
        windows = [pw.settled(int(pw.wait_for(f'the window of {path.name}', pw.WINDOW_TIMEOUT,
                                              lambda p=path: pw.visible_window_titled(program, f'{p.name}: View'),
                                              program)), program)
                   for path in documents]
        first, second = (pw.window_origin(window) for window in windows)
        pw.screen_shot(display, work, 'two-documents')
        if not (second[0] - first[0] >= 16 and second[1] - first[1] >= 16):
            raise pw.Failure(f'the second document window at {second} does not cascade from the first at {first} '
                             '(two-documents.png)')
        log(f'the second document window at {second} cascades from the first at {first} (two-documents.png)')
        inspector_beside(program, windows)
        if pw.end_program(program, display, windows) != 0:
            raise pw.Failure('the program did not end cleanly')


def check(args, work, display):
    documents = [work / 'First.pwd', work / 'Second.pwd']
    for path in documents:
        subprocess.run([args.driver, 'new', str(path)], check=True, timeout=120)
    check_file_at_first_start(args, work, display, documents[0])
    check_handed_over(args, work, display, documents[0], welcome=True)
    check_handed_over(args, work, display, documents[1], welcome=False)
    check_cascade(args, work, display, documents)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
