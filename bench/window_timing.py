#!/usr/bin/env python3
"""Times the desktop program on the 200-page benchmark book (1,000 graphics) under a virtual X
server: from starting it to the first painted page; the processor time of one wheel notch (the
program's own, every thread, from the notch to the pause after it that lets whatever the notch set
going end, less that of the same pause without a notch), turned notch by notch as a user does;
and its peak memory (VmHWM) once the book shows, after scrolling twenty screens with the scroll
bar and after zooming with Ctrl and the wheel. Goals: first page under 1.5 s, a wheel notch
under 3 ms, peak memory at most 90 MB. The frame times of scrolling and zooming, and of keys from
the event to the repaired screen, are measured in-process by window_bench.

usage: window_timing.py --program PAGEWICK --driver PW_DRIVER --work FOLDER
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / 'tests' / 'e2e'))
import e2e_support as pw  # noqa: E402  (the end-to-end checks' X helpers and waits)

FIRST_PAGE_GOAL = 1.5
MEMORY_GOAL_MB = 90
PAGES, GRAPHICS = 200, 1000
SCROLL_SCREENS = 20
WHEEL_NOTCH_GOAL_MS = 3.0
WHEEL_NOTCHES = 20
# Longer than anything a notch sets going (a wheel gesture ends 50 ms after its last event).
WHEEL_PAUSE = 0.25
# The open leaves layout for its slices: the program counts as quiet once half a second of
# waiting costs it less than this.
QUIET_MS = 10.0
QUIET_TIMEOUT = 120


def peak_memory_mb(pid):
    for line in pathlib.Path(f'/proc/{pid}/status').read_text().splitlines():
        if line.startswith('VmHWM:'):
            return int(line.split()[1]) / 1024.0
    return 0.0


def processor_seconds(pid):
    """The processor time the program has used so far, all its threads, from the scheduler's
    nanosecond counts (the tick counts of /proc/PID/stat are too coarse for a notch)."""
    total = 0
    for task in pathlib.Path(f'/proc/{pid}/task').iterdir():
        try:
            total += int((task / 'schedstat').read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def wait_until_quiet(program):
    """Waits until the program no longer works on its own (the open's layout slices are done)."""
    deadline = time.monotonic() + QUIET_TIMEOUT
    while True:
        before = processor_seconds(program.pid)
        time.sleep(0.5)
        if (processor_seconds(program.pid) - before) * 1000.0 < QUIET_MS:
            return
        if program.poll() is not None or time.monotonic() > deadline:
            raise pw.Failure(f'the program never came to rest (waited for under {QUIET_MS} ms of work a half second)')


def wheel_notch_ms(program):
    """Processor milliseconds of one wheel notch over the pointer's place, notches turned one at
    a time with a pause after each, less a pause alone; and that of a pause alone."""
    wait_until_quiet(program)
    alone = 0.0
    with_notch = 0.0
    for notch in range(WHEEL_NOTCHES):
        start = processor_seconds(program.pid)
        time.sleep(WHEEL_PAUSE)
        middle = processor_seconds(program.pid)
        # Down the book, then back up the same way.
        pw.xdotool('click', '5' if notch < WHEEL_NOTCHES // 2 else '4')
        time.sleep(WHEEL_PAUSE)
        alone += middle - start
        with_notch += processor_seconds(program.pid) - middle
    return 1000.0 * (with_notch - alone) / WHEEL_NOTCHES, 1000.0 * alone / WHEEL_NOTCHES


def first_page_shown(display, program):
    """Seconds from the start until a row across the middle of the window shows white paper."""
    start = time.monotonic()
    # The program shows its inspector panel beside the document, and often first: the page is
    # looked for in the window whose title names a view.
    window = pw.document_window(program)
    geometry = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    width, height = int(geometry['WIDTH']), int(geometry['HEIGHT'])

    def white_row():
        rows = display.capture(window, width, 1, 0, height // 2)
        return rows is not None and b'\xff\xff\xff' * 8 in rows[0]
    # Polled often: the figure is the time to the first poll that sees the page.
    deadline = time.monotonic() + pw.PAINT_TIMEOUT
    while not white_row():
        if program.poll() is not None or time.monotonic() > deadline:
            raise pw.Failure('no page was painted')
        time.sleep(0.005)
    return time.monotonic() - start, window, width, height


def inside(args):
    work = pathlib.Path(args.work)
    # Autosaves stay in the work folder.
    os.environ['XDG_DATA_HOME'] = str(work / 'data')
    book = work / 'book.xml'
    subprocess.run([args.driver, 'gen-book', '--pages', str(PAGES), '--graphics', str(GRAPHICS), str(book)],
                   check=True, timeout=600)
    # Under a window manager, as a user's window is: the frame and the activation it brings are
    # part of what a notch costs.
    with pw.window_manager(work):
        return measure(args, work, book)


def measure(args, work, book):
    environment = pw.program_environment(pw.settings_without_welcome(args, work))
    display = pw.Display()
    program = subprocess.Popen([args.program, str(book)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=environment)
    try:
        seconds, window, width, height = first_page_shown(display, program)
        shown_mb = peak_memory_mb(program.pid)
        # A screen at a time: clicks on the vertical scroll bar's track below its knob.
        pw.xdotool('mousemove', '--window', str(window), str(width - 5), str(height - 40))
        for _ in range(SCROLL_SCREENS):
            pw.xdotool('click', '1')
        time.sleep(1.0)
        pw.xdotool('mousemove', '--window', str(window), str(width // 2), str(height // 2))
        scrolled_mb = peak_memory_mb(program.pid)
        notch_ms, pause_ms = wheel_notch_ms(program)
        pw.xdotool('keydown', 'ctrl')
        for _ in range(8):
            pw.xdotool('click', '4')
        pw.xdotool('keyup', 'ctrl')
        time.sleep(1.0)
        zoomed_mb = peak_memory_mb(program.pid)
        # Closing the last document brings back the task chooser: it is closed too.
        pw.end_program(program, display, [window])
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        display.close()
    peak = max(shown_mb, scrolled_mb, zoomed_mb)
    print(f'start to first painted page: {seconds:.2f} s (goal {FIRST_PAGE_GOAL} s) '
          f'{"met" if seconds < FIRST_PAGE_GOAL else "MISSED"}')
    print(f'wheel notch: {notch_ms:.2f} ms processor time, mean of {WHEEL_NOTCHES} notches turned one at a time '
          f'({pause_ms:.2f} ms a {WHEEL_PAUSE:.2f} s pause alone, taken off) (goal {WHEEL_NOTCH_GOAL_MS} ms) '
          f'{"met" if notch_ms <= WHEEL_NOTCH_GOAL_MS else "MISSED"}')
    print(f'peak memory: {shown_mb:.0f} MB with the book shown, {scrolled_mb:.0f} MB after scrolling, '
          f'{zoomed_mb:.0f} MB after zooming (goal {MEMORY_GOAL_MB} MB) '
          f'{"met" if peak <= MEMORY_GOAL_MB else "MISSED"}')
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--program', required=True)
    parser.add_argument('--driver', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--inside', action='store_true', help=argparse.SUPPRESS)
    args = parser.parse_args()
    try:
        if args.inside:
            return inside(args)
        work = pathlib.Path(args.work)
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        return subprocess.run(['xvfb-run', '-a', '-s', pw.SCREEN, sys.executable, __file__, '--inside',
                               '--program', args.program, '--driver', args.driver, '--work', args.work]).returncode
    except (pw.Failure, subprocess.SubprocessError) as failure:
        print(f'window_timing: FAILED: {failure}')
        return 1


if __name__ == '__main__':
    sys.exit(main())
