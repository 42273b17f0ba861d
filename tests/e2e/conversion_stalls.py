#!/usr/bin/env python3
"""A PostScript picture dropped from another program never stops the window, checked in the real
program under a virtual X server (xvfb-run). The program runs with its event-loop probe, which
writes every pause of its main loop longer than 30 ms with the window thread's own part of it (a
thread with nothing to do that a busy machine wakes late has not paused the program); after a bitmap
dropped first (a program's first drop loads what every drop needs), an EPS file that loops for ever
is dropped on the page and converted while the window goes on answering: no pause as long as a
window waiting on Ghostscript makes (a second; the pauses over 100 ms are told), the conversion
strip shows with the placeholder, and Escape cancels it and takes the picture back out.
Ctrl+S while the looping picture converts waits for it with the window answering (no such pause,
the file not yet written); Escape then stops the conversion and the save goes on, writing the
document without the picture.
A second drop is left to Ghostscript's time limit: the alert tells that the picture could not be
converted, the placeholder is taken back, and still the window never paused.

usage: conversion_stalls.py --program PAGEWICK --driver PW_DRIVER --drag-source SOURCE --work FOLDER
"""
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

ENDLESS_EPS = '%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n{} loop\n'
ALERT_TIMEOUT = 90


def log(message):
    print(f'conversion_stalls: {message}', flush=True)


def save(window, document, program):
    before = document.stat().st_mtime_ns
    pw.press(window, 'ctrl+s')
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
    pw.wait_for('the dropped picture in the document', pw.WINDOW_TIMEOUT, lambda: '*' in pw.title(window), program)
    before = document.stat().st_mtime_ns
    since = time.monotonic()
    pw.press(window, 'ctrl+s')
    # Watched for a while: the save must neither write the placeholder nor stop the window.
    watched_until = since + SAVE_WATCHED_SECONDS * pw.SANITIZER_SLOWDOWN
    while time.monotonic() < watched_until:
        if program.poll() is not None:
            raise pw.Failure('the program ended while the save waited')
        if document.stat().st_mtime_ns != before:
            raise pw.Failure('the save wrote the document before the picture was converted or cancelled')
        time.sleep(0.1)
    pw.shot(display, window, work, 'save-waits')
    pw.check_pauses(probe, since, machine, 'while the save waited for the conversion', log)
    log(f'Ctrl+S waited {SAVE_WATCHED_SECONDS:.0f} s for the looping picture, the window answering (save-waits.png)')
    pw.press(window, 'Escape')
    pw.wait_for('the document saved after Escape', 60, lambda: document.stat().st_mtime_ns != before, program)
    pw.wait_for('the title without its edit mark', 60, lambda: '*' not in pw.title(window), program)
    pw.check_pauses(probe, since, machine, 'around the save', log)
    count = pw.graphic_count(args, document, work)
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
        machine = pw.MachinePauses()
        machine.queue = pw.QueueWaits()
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
            pw.write_red_png(picture)
            warm, warm_window = pw.drag_source(args, work, program, picture, 'drag-source-png')
            drop(window, warm_window, page, 'a bitmap first', lower=250)
            pw.wait_for('the edit mark in the title after the bitmap was dropped', pw.PAINT_TIMEOUT,
                        lambda: '*' in pw.title(window), program)
            pw.stop(warm)
            save(window, document, program)
            graphics_before = pw.graphic_count(args, document, work)
            source, source_window = pw.drag_source(args, work, program, endless)
            pw.still_picture(display, source_window, 'the drag source drawn', source)

            # The first drop: the placeholder and the strip at once, then Escape.
            since = time.monotonic()
            drop(window, source_window, page, 'an EPS file that loops for ever')
            # Watched for a while: the window must go on answering as long as Ghostscript loops.
            time.sleep(4.0)
            converting = pw.shot(display, window, work, 'converting')
            pw.check_pauses(probe, since, machine, 'while the dropped picture converted', log)
            if program.poll() is not None:
                raise pw.Failure('the program ended after the drop')
            log('the window went on answering for 4 s while Ghostscript looped (converting.png)')
            pw.press(window, 'Escape')
            pw.write_png(work / 'cancelled.png', pw.still_picture(display, window, 'the placeholder taken out after Escape',
                                                                  program, unlike=converting))
            save(window, document, program)
            count = pw.graphic_count(args, document, work)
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
            pw.shot(display, alert, work, 'conversion-failed')
            pw.check_pauses(probe, since, machine, 'while Ghostscript ran to its limit', log)
            pw.press(alert, 'Return')
            pw.wait_for('the alert closed', 30, lambda: not pw.visible_window_titled(program, 'Unable to Use Image'),
                        program)
            save(window, document, program)
            count = pw.graphic_count(args, document, work)
            if count != graphics_before:
                raise pw.Failure(f'after the failed conversion the document holds {count} graphics, '
                                 f'not {graphics_before}')
            log('the failed conversion was told in an alert and its placeholder taken back, the window answering')
            pw.end_program(program, display, [window])
        finally:
            machine.stop()
            machine.queue.stop()


def inside_display(args):
    return pw.check_on_display(args, check_dropped_postscript, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, options=('drag-source',))


if __name__ == '__main__':
    sys.exit(main())
