#!/usr/bin/env python3
"""A document's life in the desktop program under a virtual X server (xvfb-run), as a user
lives it. Started without a file the program shows the task chooser; New makes a document, in
which a text frame is drawn and typed into; Ctrl+W asks whether to save it, Save asks for a name,
and the file is written there; the program stays, back in the task chooser, from which Open
opens the file again; File > Open Recent lists it; Ctrl+Q over an edited document asks again,
and Cancel keeps the program and the edit. A second start with a file hands the file to the
running program: one process, two windows; while the running program is stopped for longer than a
later start ever waited before, the later start waits, opens nothing itself, and hands its file
over once the program goes on (the file is open once). Damaged files (truncated, garbled, bad XML, an image
renamed, empty), given on the command line or chosen with Ctrl+O, each get an alert naming the
file, and the program goes on (or, with nothing else to show, ends with status 0). An autosave
into a data folder that cannot be made is told once and leaves the window and its edit. A start
with the start-up action "Do Nothing" leaves the program's window, from which Ctrl+N makes a
document; one whose start-up action cannot be read (text, nothing, a hexadecimal number) shows the
task chooser.

usage: lifecycle.py --program PAGEWICK --driver PW_DRIVER --work FOLDER
"""
import ctypes
import os
import pathlib
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)
import type_copy_drop as tcd  # noqa: E402  (the tool-kit and drag helpers)

SAVE_TIMEOUT = 60


def log(message):
    print(f'lifecycle: {message}', flush=True)


def start(args, work, config, files=(), name='pagewick.log', environment=None):
    output = open(work / name, 'w')
    env = pw.program_environment(config)
    env.update(environment or {})
    program = subprocess.Popen([args.program, *map(str, files)], stdout=output, stderr=subprocess.STDOUT, env=env)
    program.log = output
    return program


def stop(program):
    if program.poll() is None:
        program.kill()
        program.wait()
    program.log.close()


def shot(display, window, work, name):
    found = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    rows = pw.wait_for(f'a picture of {name}', pw.PAINT_TIMEOUT,
                       lambda: display.capture(window, int(found['WIDTH']), int(found['HEIGHT'])))
    pw.write_png(work / f'{name}.png', rows)
    return rows


def screen_shot(display, work, name):
    """The whole screen, menus included (they are windows of their own)."""
    display.x.XDefaultRootWindow.restype = ctypes.c_ulong
    display.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    root = display.x.XDefaultRootWindow(display.display)
    rows = pw.wait_for(f'a picture of {name}', pw.PAINT_TIMEOUT, lambda: display.capture(root, 1280, 1024))
    pw.write_png(work / f'{name}.png', rows)


def window_titled(program, words, what=None):
    return int(pw.wait_for(what or f'a window titled {words!r}', pw.WINDOW_TIMEOUT,
                           lambda: pw.visible_window_titled(program, words), program))


def keys(window, *pressed):
    # No window manager runs on the virtual display: the window is given the keyboard itself.
    pw.xdotool('windowfocus', '--sync', str(window))
    pw.xdotool('key', '--clearmodifiers', *pressed)


def title(window):
    return pw.xdotool('getwindowname', str(window))


def choose_file(program, dialog_title, path):
    """Goes to the file's folder in the file dialog of that title, then chooses the file by its
    name (a whole path typed at once races the dialog's completion of folder names)."""
    path = pathlib.Path(path)
    dialog = window_titled(program, dialog_title, f'the {dialog_title!r} file dialog')
    time.sleep(0.5)
    keys(dialog, 'ctrl+a')
    pw.xdotool('type', '--delay', '20', f'{path.parent}/')
    time.sleep(0.5)
    pw.xdotool('key', 'Return')
    time.sleep(0.5)
    keys(dialog, 'ctrl+a')
    pw.xdotool('type', '--delay', '20', path.name)
    time.sleep(0.3)
    pw.xdotool('key', 'Return')


def edit(display, program, window, work, text='Hello'):
    """Draws a text frame with the Box tool and types into it; waits for the title's edit mark."""
    pw.xdotool('windowfocus', '--sync', str(window))
    width, height = tcd.geometry(window)
    rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                       lambda: (lambda r: r if r and pw.white_bounds(r) else None)(display.capture(window, width, height)),
                       program)
    page = pw.white_bounds(rows)
    buttons = tcd.toolkit_buttons(rows)
    if not buttons:
        raise pw.Failure('no tool-kit in the window')
    origin = pw.window_origin(window)
    pw.xdotool('mousemove', str(origin[0] + buttons[tcd.BOX_BUTTON][0]), str(origin[1] + buttons[tcd.BOX_BUTTON][1]))
    pw.xdotool('click', '1')
    time.sleep(0.5)
    pw.drag((origin[0] + page[0] + 60, origin[1] + page[1] + 60), (origin[0] + page[0] + 300, origin[1] + page[1] + 140))
    time.sleep(0.5)
    pw.xdotool('type', '--delay', '40', text)
    pw.wait_for('the edit mark in the title', pw.PAINT_TIMEOUT, lambda: '*' in title(window), program)


def check_life_cycle(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-chooser', 1)
    folder = work / 'kept'
    folder.mkdir()
    saved = folder / 'Kept.pwd'
    program = start(args, work, config)
    try:
        chooser = window_titled(program, 'Choose a Task')
        shot(display, chooser, work, 'chooser')
        keys(chooser, 'alt+n')
        keys(window_titled(program, 'New Document'), 'Return')
        window = window_titled(program, 'Untitled-1')
        edit(display, program, window, work)
        log(f'the task chooser made a new document, edited: {title(window)!r}')

        keys(window, 'ctrl+w')
        review = window_titled(program, 'Save Changes', 'the save review')
        shot(display, review, work, 'save-review')
        keys(review, 'alt+s')
        choose_file(program, 'Save As', saved)
        pw.wait_for('the saved file', SAVE_TIMEOUT, lambda: saved.exists() and saved.stat().st_size > 0, program)
        chooser = window_titled(program, 'Choose a Task', 'the task chooser after the last document closed')
        log(f'Ctrl+W asked, Save asked for a name and wrote {saved.name}; the program waits in the task chooser')

        keys(chooser, 'alt+o')
        choose_file(program, 'Open', saved)
        window = window_titled(program, 'Kept.pwd')
        keys(window, 'alt+f')
        time.sleep(0.3)
        pw.xdotool('key', 't')
        time.sleep(0.5)
        screen_shot(display, work, 'open-recent')
        pw.xdotool('key', 'Escape')
        pw.xdotool('key', 'Escape')
        log('Open in the task chooser opened it again (File > Open Recent: open-recent.png)')

        # Closed unedited, it asks nothing; the chooser's recent documents bring it back.
        keys(window, 'ctrl+w')
        chooser = window_titled(program, 'Choose a Task', 'the task chooser after the unedited document closed')
        keys(chooser, 'alt+r')
        recent = window_titled(program, 'Open Recent', 'the recent documents')
        time.sleep(0.5)
        shot(display, recent, work, 'recent-documents')
        pw.xdotool('mousemove', '--window', str(recent), '60', '43')
        pw.xdotool('click', '--repeat', '2', '1')
        window = window_titled(program, 'Kept.pwd', 'the document opened from the recent documents')
        log('the recent documents list it and open it again')

        keys(window, 'ctrl+o')
        choose_file(program, 'Open', saved)
        time.sleep(1)
        titles = [title(w) for w in pw.xdotool('search', '--onlyvisible', '--pid', str(program.pid)).split()]
        if sum('Kept.pwd' in t for t in titles) != 1:
            raise pw.Failure(f'opening an open file again made another window: {titles}')

        edit(display, program, window, work, ' again')
        keys(window, 'ctrl+q')
        review = window_titled(program, 'Save Changes', 'the save review at Ctrl+Q')
        keys(review, 'Escape')
        time.sleep(1)
        if program.poll() is not None or '*' not in title(window):
            raise pw.Failure('Cancel in the review at Ctrl+Q did not keep the program and its edit')
        log('Ctrl+Q asked about the edited document; Cancel kept the program running with the edit')

        keys(window, 'ctrl+q')
        keys(window_titled(program, 'Save Changes', 'the save review at the second Ctrl+Q'), 'alt+n')
        status = program.wait(timeout=pw.EXIT_TIMEOUT)
        if status != 0:
            raise pw.Failure(f'Ctrl+Q and Don\'t Save ended the program with status {status}')
        log("Ctrl+Q and Don't Save ended the program with status 0")
    finally:
        stop(program)


def damaged_files(args, work):
    good = work / 'Good.pwd'
    subprocess.run([args.driver, 'new', str(good)], check=True, timeout=120)
    data = good.read_bytes()
    garbled = bytearray(data)
    for at in range(len(garbled) // 3, len(garbled), 5):
        garbled[at] = 0x3C
    kinds = {
        'truncated': data[:len(data) // 2],
        'garbled': bytes(garbled),
        'bad-xml': b'<?xml version="1.0"?>\n<Document><Body></Document>\n',
        'image': b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00',
        'empty': b'',
    }
    files = {}
    for kind, contents in kinds.items():
        files[kind] = work / f'Damaged {kind}.pwd'
        files[kind].write_bytes(contents)
    return good, files


def dismiss_alert(program, display, work, name):
    alert = window_titled(program, 'could not be opened', f'the alert for the {name} file')
    shot(display, alert, work, f'alert-{name}')
    words = title(alert)
    keys(alert, 'Return')
    pw.wait_for('the alert gone', pw.WINDOW_TIMEOUT, lambda: not pw.visible_window_titled(program, 'could not be opened'))
    return words


def check_damaged_files(args, work, display):
    config = pw.settings_without_welcome(args, work)
    good, files = damaged_files(args, work)
    for kind, path in files.items():
        program = start(args, work, config, [path], f'pagewick-{kind}.log')
        try:
            words = dismiss_alert(program, display, work, kind)
            status = program.wait(timeout=pw.EXIT_TIMEOUT)
        finally:
            stop(program)
        said = (work / f'pagewick-{kind}.log').read_text()
        if status != 0 or path.name not in said:
            raise pw.Failure(f'the {kind} file alone: status {status}, the program said {said!r}')
        log(f'{kind} from the command line: alert {words!r}, then status 0')

    program = start(args, work, config, [good], 'pagewick-open-damaged.log')
    try:
        window = window_titled(program, 'Good.pwd')
        for kind, path in files.items():
            keys(window, 'ctrl+o')
            choose_file(program, 'Open', path)
            words = dismiss_alert(program, display, work, f'{kind}-opened')
            if program.poll() is not None or pw.visible_window_titled(program, 'Good.pwd') != window:
                raise pw.Failure(f'opening the {kind} file disturbed the open document')
            log(f'{kind} from Open: alert {words!r}; the open document stayed')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly after the damaged files')
    finally:
        stop(program)


BUSY_SECONDS = 8


def check_second_start_while_busy(args, work, config, program):
    """The running program stopped for longer than a later start ever waited before: the
    later start waits, opens nothing itself, and hands the file over once the program goes on;
    the file is open once."""
    third = work / 'Third.pwd'
    subprocess.run([args.driver, 'new', str(third)], check=True, timeout=120)
    os.kill(program.pid, signal.SIGSTOP)
    later = None
    try:
        later = subprocess.Popen([args.program, str(third)], env=pw.program_environment(config),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        # Watched while the program stays stopped: the later start neither ends nor shows a window.
        watched_until = time.monotonic() + BUSY_SECONDS
        while time.monotonic() < watched_until:
            if later.poll() is not None:
                raise pw.Failure(f'the later start ended with {later.returncode} while the program was busy')
            if pw.visible_window_titled(later, 'Third.pwd'):
                raise pw.Failure('the later start opened the file itself while the program was busy')
            time.sleep(0.2)
    finally:
        os.kill(program.pid, signal.SIGCONT)
    try:
        output, _ = later.communicate(timeout=pw.WINDOW_TIMEOUT)
    finally:
        pw.stop(later)
    if later.returncode != 0:
        raise pw.Failure(f'the later start ended with {later.returncode}: {output}')
    window = window_titled(program, 'Third.pwd', 'the file handed over once the program went on')
    shown = [w for w in pw.xdotool('search', '--onlyvisible', '--name', 'Third.pwd').split()]
    if len(shown) != 1:
        raise pw.Failure(f'{third.name} shows in {len(shown)} windows')
    log(f'a later start waited {BUSY_SECONDS} s for the stopped program, then handed {third.name} over; '
        f'it is open once ({output.strip()!r})')
    return window


def check_second_start(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-second')
    first, second = work / 'First.pwd', work / 'Second.pwd'
    for path in (first, second):
        subprocess.run([args.driver, 'new', str(path)], check=True, timeout=120)
    program = start(args, work, config, [first], 'pagewick-first.log')
    try:
        one = window_titled(program, 'First.pwd')
        later = subprocess.run([args.program, str(second)], env=pw.program_environment(config), timeout=pw.WINDOW_TIMEOUT,
                               capture_output=True, text=True)
        if later.returncode != 0:
            raise pw.Failure(f'the second start ended with {later.returncode}: {later.stderr}')
        two = window_titled(program, 'Second.pwd', 'the second file in the running program')
        log(f'a second start handed {second.name} to the running program (pid {program.pid}) and ended')
        three = check_second_start_while_busy(args, work, config, program)
        if pw.end_program(program, display, [one, two, three]) != 0:
            raise pw.Failure('the program did not end cleanly after two windows')
    finally:
        stop(program)


def check_failed_autosave(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-failing')
    (config / 'pagewick' / 'pagewick.ini').write_text(
        (config / 'pagewick' / 'pagewick.ini').read_text() + 'AutosaveDelay=1\n')
    # The data folder is a file: no autosave folder can be made in it, whoever runs the test.
    blocked = work / 'blocked-data'
    blocked.write_text('not a folder')
    program = start(args, work, config, [], 'pagewick-failing.log', {'XDG_DATA_HOME': str(blocked)})
    try:
        keys(window_titled(program, 'Choose a Task'), 'alt+n')
        keys(window_titled(program, 'New Document'), 'Return')
        window = window_titled(program, 'Untitled-1')
        edit(display, program, window, work)
        alert = window_titled(program, 'Unable to Autosave', 'the alert of the failed autosave')
        shot(display, alert, work, 'autosave-failed')
        keys(alert, 'Return')
        time.sleep(2)
        if program.poll() is not None or pw.visible_window_titled(program, 'Untitled-1') != window \
                or '*' not in title(window):
            raise pw.Failure('a failed autosave closed the window or lost its edit')
        if pw.visible_window_titled(program, 'Unable to Autosave'):
            raise pw.Failure('the failed autosave was told again at the next period')
        log('a failed autosave was told once; the window and its edit stayed')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly after the failed autosave')
    finally:
        stop(program)


PROGRAM_WINDOW_TITLE = 'Pagewick Vuzuzuzaz'


def check_start_without_a_document(args, work, display):
    cases = (('do-nothing', '0'), ('text', 'abc'), ('nothing', ''), ('hexadecimal', '0x1'))
    for name, action in cases:
        config = pw.settings_without_welcome(args, work, f'settings-start-{name}', action)
        program = start(args, work, config, [], f'pagewick-start-{name}.log')
        try:
            if action != '0':
                chooser = window_titled(program, 'Choose a Task', f'the task chooser for the start-up action {action!r}')
                display.ask_to_close(chooser)
                status = program.wait(timeout=pw.EXIT_TIMEOUT)
                if status != 0:
                    raise pw.Failure(f'closing the task chooser ended the program with status {status}')
                log(f'the start-up action {action!r} showed the task chooser')
                continue
            window = window_titled(program, PROGRAM_WINDOW_TITLE, 'the program window of "Do Nothing"')
            shot(display, window, work, 'program-window')
            keys(window, 'ctrl+n')
            keys(window_titled(program, 'New Document'), 'Return')
            document = window_titled(program, 'Untitled-1', 'the document made from the program window')
            pw.wait_for('the program window closed', pw.WINDOW_TIMEOUT,
                        lambda: not pw.visible_window_titled(program, PROGRAM_WINDOW_TITLE), program)
            log('"Do Nothing" left the program window (program-window.png); Ctrl+N made a document in its place')
            if pw.end_program(program, display, [document]) != 0:
                raise pw.Failure('the program did not end cleanly after the document made from its window')
        finally:
            stop(program)


def check(args, work, display):
    check_start_without_a_document(args, work, display)
    check_life_cycle(args, work, display)
    check_second_start(args, work, display)
    check_damaged_files(args, work, display)
    check_failed_autosave(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
