#!/usr/bin/env python3
"""The program left alone under a window manager (openbox on a virtual X server) uses under 1 % of
a core whatever it shows: the welcome panel at a start without a file, the program's own window
once the panel has closed, the task chooser, a document with the inspector, and over that
document the colour panel, Preferences, the spelling panel, the link editor of a selected
graphic and the welcome panel again from the Help menu. Each window is waited for until it is
drawn and stands still; then the processor time of the program's process (all its threads, as
the kernel counts it) is read over ten seconds in which nothing is done.

usage: idle_program.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots and the program's output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

WELCOME = 'Welcome'
CHOOSER = 'Choose a Task'
PROGRAM_WINDOW = 'Pagewick Vuzuzuzaz'
MEASURED_SECONDS = 10.0
# 1 % of a core over the measured time. A program with nothing to do waits in its event loop, and
# a machine busy with other work does not make that wait cost more; the most it does meanwhile, a
# focused text field's caret blinking twice a second, stays inside this beside a load of twice the
# machine's cores too.
MOST_CPU_SECONDS = 0.01 * MEASURED_SECONDS * pw.SANITIZER_SLOWDOWN


def log(message):
    print(f'idle_program: {message}', flush=True)


def cpu_seconds(program):
    """The processor time the program's process has used so far, all its threads together."""
    try:
        stat = pathlib.Path(f'/proc/{program.pid}/stat').read_text()
    except OSError:
        raise pw.Failure(f'the program ended (status {program.poll()}) while its processor time was read')
    # The name in brackets may hold spaces; the fields after it are utime and stime at 12 and 13.
    fields = stat.rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


class Measures:
    """The processor time of each idle window, told as measured and checked together at the end,
    so that one run names every window that keeps the program busy."""

    def __init__(self, work, display):
        self.work = work
        self.display = display
        self.found = []

    def idle(self, program, window, what, name, framed=True):
        """Waits for the window to stand still, framed (unless it is a popup, which has no frame)
        and drawn, then reads the program's processor time over MEASURED_SECONDS with nothing done."""
        if framed:
            pw.settled(window, program)
        pw.write_png(self.work / f'{name}.png', pw.still_picture(self.display, window, f'{what} drawn', program))
        before, started = cpu_seconds(program), time.monotonic()
        time.sleep(MEASURED_SECONDS)  # the measured time itself, not a wait for something
        used, elapsed = cpu_seconds(program) - before, time.monotonic() - started
        if program.poll() is not None:
            raise pw.Failure(f'the program ended (status {program.returncode}) while {what} was measured')
        share = 100 * used / elapsed
        log(f'{what}: {used:.2f} s of processor time over {elapsed:.1f} s ({share:.1f} % of a core; {name}.png)')
        self.found.append((what, used, elapsed))

    def check(self):
        busy = [f'{what} ({used:.2f} s over {elapsed:.1f} s)' for what, used, elapsed in self.found
                if used >= MOST_CPU_SECONDS]
        if busy:
            raise pw.Failure(f'the idle program used {MOST_CPU_SECONDS:.2f} s of processor time or more over '
                             f'{MEASURED_SECONDS:.0f} s with ' + '; '.join(busy))


def settings(args, work, name, welcome, startup_action=None):
    """A settings folder of its own, the welcome panel switched on or off (and the start-up action
    set, when given)."""
    config = pw.settings_without_welcome(args, work, name, startup_action)
    if welcome:
        ini = config / 'pagewick' / 'pagewick.ini'
        ini.write_text(ini.read_text().replace('=false\n', '=true\n', 1))
    return config


def shown(program, words, what):
    return pw.window_titled(program, words, f'{what} on the screen')


def closed(display, program, words, what):
    pw.close_until_gone(display, program, words, f'{what} closed')


def check_start_without_file(args, work, measures):
    """The welcome panel at a start without a file, then the program's own window ("Do Nothing")."""
    config = settings(args, work, 'settings-welcome', welcome=True, startup_action=0)
    with pw.running_program(args, work, [], config, name='pagewick-welcome.log') as program:
        measures.idle(program, shown(program, WELCOME, 'the welcome panel'), 'the welcome panel', 'welcome')
        closed(measures.display, program, WELCOME, 'the welcome panel')
        window = shown(program, PROGRAM_WINDOW, "the program's own window")
        measures.idle(program, window, "the program's own window", 'program-window')


def check_task_chooser(args, work, measures):
    config = settings(args, work, 'settings-chooser', welcome=False, startup_action=1)
    with pw.running_program(args, work, [], config, name='pagewick-chooser.log') as program:
        measures.idle(program, shown(program, CHOOSER, 'the task chooser'), 'the task chooser', 'chooser')


def select_rectangle(display, program, window):
    """Clicks the red rectangle and waits for its handles."""
    width, height = pw.window_size(window)
    seen = {}

    def drawn():
        seen['before'] = display.capture(window, width, height)
        return pw.red_bounds(seen['before']) if seen['before'] else None
    bounds = pw.wait_for('the red rectangle on the page', pw.PAINT_TIMEOUT, drawn, program)
    left, top, right, bottom = bounds
    pw.work_in(window)
    pw.xdotool('mousemove', '--window', str(window), str((left + right) // 2), str((top + bottom) // 2))
    pw.xdotool('click', '1')

    def selected():
        rows = display.capture(window, width, height)
        return rows is not None and pw.changed_near_corners(seen['before'], rows, bounds) == 4
    pw.wait_for('the rectangle selected (handles at its four corners)', pw.PAINT_TIMEOUT, selected, program)


def check_document_windows(args, work, measures):
    """A document with the inspector, then each panel over it in turn, each put away again."""
    display = measures.display
    document = pw.make_rectangle_document(args, work)
    config = settings(args, work, 'settings-document', welcome=False)
    with pw.running_program(args, work, [document], config, name='pagewick-document.log') as program:
        window = pw.document_window(program)
        inspector = pw.settled(shown(program, 'Inspector', 'the inspector'), program)
        pw.still_picture(display, inspector, 'the inspector drawn', program)
        measures.idle(program, window, 'a document with the inspector', 'document')

        # The panels of the View and Edit menus by their keys, each closed as its window is.
        for keys, words, what, name in (('ctrl+shift+c', 'Colours', 'the colour panel', 'colours'),
                                        ('ctrl+comma', 'Preferences', 'Preferences', 'preferences'),
                                        ('ctrl+colon', 'Spelling', 'the spelling panel', 'spelling')):
            pw.press(window, keys)
            measures.idle(program, shown(program, words, what), what, name)
            closed(display, program, words, what)

        select_rectangle(display, program, window)
        before = set(pw.visible_windows(program))
        pw.press(window, 'ctrl+k')
        editor = pw.wait_for('the link editor on the screen', pw.WINDOW_TIMEOUT,
                             lambda: sorted(set(pw.visible_windows(program)) - before), program)[0]
        measures.idle(program, editor, 'the link editor', 'link-editor', framed=False)
        pw.xdotool('key', '--clearmodifiers', 'Escape')
        pw.wait_for('the link editor closed', pw.WINDOW_TIMEOUT,
                    lambda: not set(pw.visible_windows(program)) - before, program)

        # Help > Welcome Panel..., in front of the document this time.
        pw.press(window, 'alt+h')
        pw.more_windows(program, list(before), 'the Help menu')
        pw.xdotool('key', 'w')
        measures.idle(program, shown(program, WELCOME, 'the welcome panel from the Help menu'),
                      'the welcome panel from the Help menu, over a document', 'welcome-from-help')


def check(args, work, display):
    measures = Measures(work, display)
    check_start_without_file(args, work, measures)
    check_task_chooser(args, work, measures)
    check_document_windows(args, work, measures)
    measures.check()
    log(f'every window left the program below {MOST_CPU_SECONDS:.2f} s of processor time over '
        f'{MEASURED_SECONDS:.0f} s')


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox',))


if __name__ == '__main__':
    sys.exit(main())
