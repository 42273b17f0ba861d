#!/usr/bin/env python3
"""A PostScript picture dropped from another program never stops the window, checked in the real
program under a virtual X server (xvfb-run). The program runs with its event-loop probe, which
writes every pause of its main loop longer than 30 ms; after a bitmap dropped first (a program's
first drop loads what every drop needs), an EPS file that loops for ever is dropped
on the page and converted while the window goes on answering: no pause of more than 100 ms (300 ms
for a program built with the sanitizers), the conversion strip shows with the placeholder, and
Escape cancels it and takes the picture back out.
Ctrl+S while the looping picture converts waits for it with the window answering (no pause over
the limit, the file not yet written); Escape then stops the conversion and the save goes on,
writing the document without the picture.
A second drop is left to Ghostscript's time limit: the alert tells that the picture could not be
converted, the placeholder is taken back, and still the window never paused.

usage: conversion_stalls.py --program PAGEWICK --driver PW_DRIVER --drag-source SOURCE --work FOLDER
"""
import pathlib
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import program_window as pw  # noqa: E402  (the shared X helpers of the program's checks)
import lifecycle as lc  # noqa: E402  (keys and shots)
import type_copy_drop as tcd  # noqa: E402  (a small PNG file)

LONGEST_PAUSE_MS = 100 * pw.SANITIZER_SLOWDOWN
ENDLESS_EPS = '%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n{} loop\n'
ALERT_TIMEOUT = 90


def log(message):
    print(f'conversion_stalls: {message}', flush=True)


class MachinePauses:
    """This process's own 10 ms ticks beside the program's: a pause that both saw at once was
    the machine's (a busy build beside the check), not the program's."""

    def __init__(self):
        self.pauses = []
        self.running = True
        self.thread = threading.Thread(target=self.tick, daemon=True)
        self.thread.start()

    def tick(self):
        last = time.monotonic()
        while self.running:
            time.sleep(0.01)
            now = time.monotonic()
            if now - last > 0.05:
                self.pauses.append((last, now))
            last = now

    def stop(self):
        self.running = False
        self.thread.join()

    def explains(self, start, end):
        return any(s < end and e > start and (min(e, end) - max(s, start)) >= (end - start) / 2
                   for s, e in self.pauses)


def program_pauses(probe, since, machine):
    """The program's pauses longer than the limit since the time given, with the machine's own
    taken out."""
    found = []
    for line in probe.read_text().splitlines() if probe.exists() else []:
        milliseconds, end = line.split()
        milliseconds, end = int(milliseconds), float(end)
        start = end - milliseconds / 1000
        if end >= since and milliseconds > LONGEST_PAUSE_MS and not machine.explains(start, end):
            found.append((milliseconds, end))
    return found


def graphic_count(args, document, work):
    steps = work / 'nothing.txt'
    steps.write_text('')
    dump = subprocess.run([args.driver, 'script', str(document), str(steps), '--dump'], check=True,
                          capture_output=True, text=True, timeout=120).stdout
    return sum(1 for line in dump.splitlines() if ': graphic bounds ' in line)


def save(window, document, program):
    before = document.stat().st_mtime_ns
    lc.keys(window, 'ctrl+s')
    pw.wait_for('the document saved', 60, lambda: document.stat().st_mtime_ns != before, program)


def drop(window, source_window, page, what, lower=0):
    """Drags from the source window onto the page's middle (or that many pixels below it)."""
    target = pw.drop(window, source_window, page, lower)
    log(f'dropped {what} at {target}')


SAVE_WATCHED_SECONDS = 3.0


def check_save_while_converting(window, source_window, page, document, probe, machine, program, args, work,
                                display, graphics_before):
    """Ctrl+S while the dropped picture loops: the save waits with the window answering, and
    Escape lets it go on without the picture."""
    drop(window, source_window, page, 'the looping EPS file before a save')
    pw.wait_for('the dropped picture in the document', pw.WINDOW_TIMEOUT, lambda: '*' in lc.title(window), program)
    before = document.stat().st_mtime_ns
    since = time.monotonic()
    lc.keys(window, 'ctrl+s')
    # Watched for a while: the save must neither write the placeholder nor stop the window.
    watched_until = since + SAVE_WATCHED_SECONDS * pw.SANITIZER_SLOWDOWN
    while time.monotonic() < watched_until:
        if program.poll() is not None:
            raise pw.Failure('the program ended while the save waited')
        if document.stat().st_mtime_ns != before:
            raise pw.Failure('the save wrote the document before the picture was converted or cancelled')
        time.sleep(0.1)
    lc.shot(display, window, work, 'save-waits')
    pauses = program_pauses(probe, since, machine)
    if pauses:
        raise pw.Failure(f'the window paused while the save waited for the conversion: {pauses} (ms, end)')
    log(f'Ctrl+S waited {SAVE_WATCHED_SECONDS:.0f} s for the looping picture with no pause (save-waits.png)')
    lc.keys(window, 'Escape')
    pw.wait_for('the document saved after Escape', 60, lambda: document.stat().st_mtime_ns != before, program)
    pw.wait_for('the title without its edit mark', 60, lambda: '*' not in lc.title(window), program)
    pauses = program_pauses(probe, since, machine)
    if pauses:
        raise pw.Failure(f'the window paused around the save: {pauses} (ms, end)')
    count = graphic_count(args, document, work)
    if count != graphics_before:
        raise pw.Failure(f'the save after Escape holds {count} graphics, not {graphics_before}')
    log('Escape stopped the conversion and the save went on without the picture')


def check_dropped_postscript(args, work, display):
    document = work / 'Pictures.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
    endless = work / 'endless.eps'
    endless.write_text(ENDLESS_EPS)
    probe = work / 'event-loop-probe.txt'
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, work, [document], config, {'PW_EVENT_LOOP_PROBE': str(probe)}) as program:
        machine = MachinePauses()
        try:
            window = pw.document_window(program)
            pw.xdotool('windowfocus', '--sync', str(window))
            found = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
            width, height = int(found['WIDTH']), int(found['HEIGHT'])
            rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                               lambda: (lambda r: r if r and pw.white_bounds(r) else None)(
                                   display.capture(window, width, height)), program)
            page = pw.white_bounds(rows)

            # A bitmap dropped first: what a program's first drop costs once (the file types, the
            # drop's code loaded) is not what this check measures.
            picture = work / 'red.png'
            tcd.write_red_png(picture)
            warm, warm_window = pw.drag_source(args, work, program, picture, 'drag-source-png')
            drop(window, warm_window, page, 'a bitmap first', lower=250)
            time.sleep(2.0)
            pw.stop(warm)
            save(window, document, program)
            graphics_before = graphic_count(args, document, work)
            _, source_window = pw.drag_source(args, work, program, endless)
            time.sleep(1.0)

            # The first drop: the placeholder and the strip at once, then Escape.
            since = time.monotonic()
            drop(window, source_window, page, 'an EPS file that loops for ever')
            time.sleep(4.0)
            lc.shot(display, window, work, 'converting')
            pauses = program_pauses(probe, since, machine)
            if pauses:
                raise pw.Failure(f'the window paused while the dropped picture converted: {pauses} (ms, end)')
            if program.poll() is not None:
                raise pw.Failure('the program ended after the drop')
            log('the window went on answering for 4 s while Ghostscript looped (converting.png)')
            lc.keys(window, 'Escape')
            time.sleep(1.0)
            lc.shot(display, window, work, 'cancelled')
            save(window, document, program)
            count = graphic_count(args, document, work)
            if count != graphics_before:
                raise pw.Failure(f'after Escape the document holds {count} graphics, not {graphics_before}')
            log('Escape cancelled the conversion and took the placeholder back out')
            check_save_while_converting(window, source_window, page, document, probe, machine, program, args,
                                        work, display, graphics_before)

            # The second drop is left to Ghostscript's time limit.
            since = time.monotonic()
            drop(window, source_window, page, 'the looping EPS file again')
            alert = pw.wait_for('the alert of the failed conversion', ALERT_TIMEOUT,
                                lambda: pw.visible_window_titled(program, 'Unable to Use Image'), program)
            lc.shot(display, alert, work, 'conversion-failed')
            pauses = program_pauses(probe, since, machine)
            if pauses:
                raise pw.Failure(f'the window paused while Ghostscript ran to its limit: {pauses} (ms, end)')
            lc.keys(alert, 'Return')
            pw.wait_for('the alert closed', 30, lambda: not pw.visible_window_titled(program, 'Unable to Use Image'),
                        program)
            save(window, document, program)
            count = graphic_count(args, document, work)
            if count != graphics_before:
                raise pw.Failure(f'after the failed conversion the document holds {count} graphics, '
                                 f'not {graphics_before}')
            log('the failed conversion was told in an alert and its placeholder taken back, with no pause')
            pw.end_program(program, display, [window])
        finally:
            machine.stop()


def inside_display(args):
    return pw.check_on_display(args, check_dropped_postscript, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, options=('drag-source',))


if __name__ == '__main__':
    sys.exit(main())
