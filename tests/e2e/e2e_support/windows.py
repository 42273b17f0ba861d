"""The program's windows as a user meets them through xdotool: found by their titles (the file
choosers, which the program shows from a program of its own, among them), waited for until they
stand still, given keys, clicked, dragged across and closed."""
import pathlib
import re
import subprocess
import time

from .program import EXIT_TIMEOUT, WINDOW_TIMEOUT, Failure, wait_for, xdotool


# What a document window's title says while its close waits for a dialog, naming the dialog.
WAITING_FOR_DIALOG = ' \u2014 Waiting for '


def program_pids(program):
    """The program's process and the processes it started (its file choosers), by their ids."""
    pids = [program.pid]
    for pid in pids:
        for children in pathlib.Path(f'/proc/{pid}/task').glob('*/children'):
            try:
                pids.extend(int(child) for child in children.read_text().split())
            except OSError:
                continue  # a thread or process that ended meanwhile
    return pids


def program_windows(program):
    """The visible windows of the program and of the processes it started, by their ids."""
    windows = []
    for pid in program_pids(program):
        windows.extend(xdotool('search', '--onlyvisible', '--pid', str(pid)).split())
    return windows


def visible_window_titled(program, words):
    """The program's visible window whose title holds `words`; None while there is none. A document
    window that holds them only where it names the dialog its close waits for comes last, after
    the dialog itself."""
    naming = None
    for window in program_windows(program):
        title = xdotool('getwindowname', window)
        if words not in title:
            continue
        if words not in title.split(WAITING_FOR_DIALOG)[0]:
            naming = naming or int(window)
            continue
        return int(window)
    return naming


def window_titled(program, words, what=None):
    """Waits for the program's visible window whose title holds words."""
    return int(wait_for(what or f'a window titled {words!r}', WINDOW_TIMEOUT,
                        lambda: visible_window_titled(program, words), program))


def window_gone(program, words, what=None):
    """Waits until the program shows no window whose title holds words."""
    wait_for(what or f'the window titled {words!r} gone', WINDOW_TIMEOUT,
             lambda: not visible_window_titled(program, words), program)


def visible_windows(program):
    """The program's visible windows, menus and file choosers included (they are windows of their own)."""
    return [int(window) for window in program_windows(program)]


def more_windows(program, than, what):
    """Waits until the program shows more windows than the list given (a menu opened); returns
    them."""
    return wait_for(what, WINDOW_TIMEOUT, lambda: (lambda now: now if len(now) > len(than) else None)(
        visible_windows(program)), program)


def stays(what, seconds, probe, program=None):
    """Watches for seconds that probe stays false: what must not happen within a while, such as
    a second window or an alert told again. Fails naming what happened, or the program's end."""
    watched_until = time.monotonic() + seconds
    while time.monotonic() < watched_until:
        if program is not None and program.poll() is not None:
            raise Failure(f'the program ended (status {program.returncode}) while watching that {what} did not happen')
        if probe():
            raise Failure(what)
        time.sleep(0.2)


def ended(program, what):
    """Waits for the program to end after what was said; returns its status. One that keeps
    running fails naming the windows it still shows."""
    try:
        return program.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        shown = [title(window) for window in visible_windows(program)]
        raise Failure(f'the program did not end within {EXIT_TIMEOUT} s of {what}; it shows {shown}')


def close_until_gone(display, program, words, what):
    """Asks the program's window titled with words to close, as a window manager does, and asks
    again every few seconds while it stays: on a busy machine a window just shown may not take
    the request in yet. Waits until it is gone or the program has ended."""
    asked = {'at': 0.0}

    def gone():
        if program.poll() is not None:
            return True
        window = visible_window_titled(program, words)
        if not window:
            return True
        if time.monotonic() - asked['at'] > 2:
            display.ask_to_close(window)
            asked['at'] = time.monotonic()
        return False
    wait_for(what, WINDOW_TIMEOUT, gone)


def document_windows(program):
    """The program's visible document windows (titled "name: View n @ z%")."""
    windows = []
    for window in program_windows(program):
        if ': View ' in xdotool('getwindowname', window):
            windows.append(int(window))
    return windows


def document_window(program):
    """Waits for the program's visible document window (its title reads "name: View n @ z%"),
    passing over the inspector panel and any other window the program shows, and for it to
    stand still."""
    window = int(wait_for('visible document window of the program', WINDOW_TIMEOUT,
                          lambda: visible_window_titled(program, ': View '), program))
    return settled(window, program)


def window_manager_running():
    result = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], capture_output=True, text=True,
                            timeout=30)
    return 'window id' in result.stdout


def settled(window, program):
    """The window once it stands still. Under a window manager that is once it is framed and
    its place and size stay the same for half a second: the program moves a window whose frame
    put its title bar off the screen, and shortens one the frame made taller than the screen, as
    soon as it learns the frame, so a size read before that would no longer fit the window."""
    managed = window_manager_running()

    def still():
        first = xdotool('getwindowgeometry', '--shell', str(window))
        if managed:
            extents = subprocess.run(['xprop', '-id', str(window), '_NET_FRAME_EXTENTS'], capture_output=True,
                                     text=True, timeout=30)
            if '=' not in extents.stdout:
                return None
        time.sleep(0.5)
        return bool(first) and first == xdotool('getwindowgeometry', '--shell', str(window))
    wait_for(f'window {window} framed and still', WINDOW_TIMEOUT, still, program)
    return window


def title(window):
    return xdotool('getwindowname', str(window))


def title_zoom(title):
    match = re.search(r'@ (\d+)%', title)
    return int(match.group(1)) if match else None


def window_frame(window):
    """The window's place and size on the screen: x, y, width, height."""
    found = dict(line.split('=', 1) for line in xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(found['X']), int(found['Y']), int(found['WIDTH']), int(found['HEIGHT'])


def window_size(window):
    """The window's width and height."""
    return window_frame(window)[2:]


def window_origin(window):
    """The window's top left corner on the screen."""
    found = dict(line.split('=', 1) for line in xdotool('getwindowgeometry', '--shell', str(window)).split())
    return int(found['X']), int(found['Y'])


def press(window, *keys):
    """Gives the window the keyboard, then presses the keys (with the modifiers held by xdotool
    let go first)."""
    xdotool('windowfocus', '--sync', str(window))
    xdotool('key', '--clearmodifiers', *keys)


def work_in(window):
    """Makes the window the one worked in, as a click on it does."""
    xdotool('windowraise', str(window))
    xdotool('windowfocus', '--sync', str(window))


def drag(start, end, steps=12):
    """A drag with the left button from start to end (screen points) in steps mouse moves."""
    xdotool('mousemove', str(start[0]), str(start[1]))
    xdotool('mousedown', '1')
    for step in range(1, steps + 1):
        x = start[0] + round((end[0] - start[0]) * step / steps)
        y = start[1] + round((end[1] - start[1]) * step / steps)
        xdotool('mousemove', str(x), str(y))
        time.sleep(0.03)
    xdotool('mouseup', '1')


def drop(window, source_window, page, lower=0):
    """Drags from the drag source's window onto the middle of the page (the white bounds in the
    window), or that many pixels below it; returns the screen point dropped on."""
    origin = window_origin(window)
    source = window_origin(source_window)
    target = (origin[0] + (page[0] + page[2]) // 2, origin[1] + (page[1] + page[3]) // 2 + lower)
    drag((source[0] + 40, source[1] + 40), target, steps=30)
    return target


def end_program(program, display, windows, what='its windows closing'):
    """Closes the document windows as a user does and waits for the program to end: a save
    review that comes up is answered Don't Save (Alt+N), and the task chooser shown once the
    last document has closed is closed too. Returns the exit status; a program that does not end
    is killed."""
    for window in windows:
        display.ask_to_close(window)
    deadline = time.monotonic() + EXIT_TIMEOUT
    while program.poll() is None:
        if time.monotonic() > deadline:
            # Left running, it would hold its display and files beyond the check.
            program.kill()
            program.wait()
            raise Failure(f'the program did not end within {EXIT_TIMEOUT} s of {what}')
        review = visible_window_titled(program, 'Save Changes')
        if review:
            xdotool('windowfocus', '--sync', str(review))
            xdotool('key', '--window', str(review), 'alt+n')
        chooser = visible_window_titled(program, 'Choose a Task')
        if chooser:
            display.ask_to_close(chooser)
        time.sleep(0.2)
    return program.returncode
