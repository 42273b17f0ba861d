#!/usr/bin/env python3
"""A long text pasted from another program never stops the window, checked in the real program
under a virtual X server (xvfb-run) with a window manager. xclip holds a paragraph of 2 MB, then
one of 20 MB, on the clipboard; Ctrl+V in a text frame pastes it piece by piece while the strip
over the information bar shows how far it has come. The program runs with its event-loop probe,
which writes every pause of its main loop longer than 30 ms: from the key to the paste's end, and
in the layout slices of the next seconds, the window never pauses as a paste done in one go
pauses it (a second: the 20 MB paste would stop it for many); the pauses over 100 ms are told.
Ctrl+S while the paste runs is refused; afterwards it saves the whole text, one Ctrl+Z takes the
whole paste back out, and the next key drops it from the history (its items freed in the
program's idle turns): both held to the same limit. Before them, a small selection owner stands
for a program that stops answering partway through (the strip shows, keys are refused, Escape
ends the paste) and for one that goes away partway through (an alert says so); neither pastes
anything, nor pauses the window. Styled text (2 MB of RTF, as a word processor copies it) goes
the same way, read and turned into attributed text off the window's thread.

usage: long_paste.py --program PAGEWICK --driver PW_DRIVER --selection-owner OWNER --work FOLDER
"""
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

TYPED = 'Start'
WORDS = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor '
PASTE_TIMEOUT = 600
SETTLE_SECONDS = 3.0
# The sanitizers' build is unoptimised as well as checked, many times slower than the program a
# user gets: its pauses are measured and told, not held to a limit meant for the real program.
# The turns' own goal (tens of milliseconds) is the benchmarks' (bench/commands_bench.cpp).
HOLD_PAUSES = os.environ.get('PW_SANITIZED_PROGRAM') != '1'


# The text the failing owners offer, none of which may reach the document.
LOST_WORDS = 'never pasted '
OWNER_PIECE = 64 * 1024
ALERT_TITLE = 'Unable to Insert Text'


def log(message):
    print(f'long_paste: {message}', flush=True)


def long_paragraph(megabytes):
    """One paragraph of about that many megabytes, no line break in it, with words counted."""
    count = megabytes * 1024 * 1024 // len(WORDS)
    return f'BEGIN{megabytes}MB ' + WORDS * count + f'END{megabytes}MB', count


BAND_ROWS = 60


def bottom_band(rows, height=BAND_ROWS):
    """The window's lowest rows: the information bar (and the strip over it) and the bars below."""
    return rows[-height:] if rows else None


def saved_text(document):
    return document.read_bytes()


def check_pauses(probe, since, machine, what, until=None, hold=True):
    """The window's pauses between the times, told, and held to what only a fault makes unless
    the build or `hold` says otherwise."""
    if hold and HOLD_PAUSES:
        pw.check_pauses(probe, since, machine, what, log, until)
    else:
        pw.tell_pauses(probe, since, machine, what + ' (told, not held)', log, until)


def clipboard_starts_with(head, target=None):
    """Whether the clipboard's text (of the target given) starts with head; only its start is
    read."""
    command = ['xclip', '-selection', 'clipboard', '-o'] + (['-t', target] if target else [])
    reader = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        start = reader.stdout.read(len(head.encode()))
    finally:
        reader.kill()
        reader.wait()
        reader.stdout.close()
    return start == head.encode()


def rtf_of(text):
    """The text as RTF, one word of each run of words bold: styled text, as a word processor
    copies it."""
    return '{\\rtf1\\ansi ' + text.replace('adipiscing elit', 'adipiscing {\\b elit}') + '}'


def check_paste(args, work, display, program, window, document, probe, machine, megabytes, rtf=False):
    text, count = long_paragraph(megabytes)
    name = f'{megabytes} MB' + (' RTF' if rtf else '')
    tag = f'{megabytes}mb' + ('-rtf' if rtf else '')
    # xclip keeps running in the background as the clipboard's owner.
    if rtf:
        subprocess.run(['xclip', '-selection', 'clipboard', '-t', 'text/rtf', '-i'], input=rtf_of(text).encode(),
                       check=True, timeout=120)
    else:
        subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=text.encode(), check=True, timeout=120)
    offered = rtf_of(text) if rtf else text
    head = offered[:offered.index('MB') + 2]
    pw.wait_for(f'the clipboard offering the {name} text', pw.WINDOW_TIMEOUT,
                lambda: clipboard_starts_with(head, 'text/rtf' if rtf else None), program)
    pw.xdotool('windowfocus', '--sync', str(window))
    quiet = bottom_band(pw.shot(display, window, work, f'before-{tag}'), BAND_ROWS)
    width, height = pw.window_size(window)
    saved_before = document.stat().st_mtime_ns
    since = time.monotonic()
    pw.xdotool('key', '--clearmodifiers', 'ctrl+v')
    started = None
    ended = None
    refused_save = False
    save_sent = None
    strip_seen = None
    deadline = since + PASTE_TIMEOUT
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise pw.Failure(f'the program ended while pasting {name}')
        # The window's title is read as the paste goes on; the strip shows while it runs.
        if ': View ' not in pw.xdotool('getwindowname', str(window)):
            raise pw.Failure('the document window lost its title while pasting')
        # Only the band is read while polling: a whole window's picture takes long enough that a
        # short paste could come and go between two of them.
        band = display.capture(window, width, BAND_ROWS, 0, height - BAND_ROWS)
        if band is not None and band != quiet:
            strip_seen = time.monotonic()
            if started is None:
                started = time.monotonic()
                pw.shot(display, window, work, f'pasting-{tag}')
                log(f'the strip shows {started - since:.2f} s after Ctrl+V (pasting-{tag}.png)')
                if not refused_save:
                    # A save while the paste runs is refused: never half a paste in the file.
                    pw.xdotool('key', '--clearmodifiers', 'ctrl+s')
                    save_sent = time.monotonic()
                    refused_save = True
        elif band is not None and started is not None:
            ended = time.monotonic()
            break
        time.sleep(0.03)
    if started is None or ended is None:
        raise pw.Failure(f'the strip of the {name} paste never came and went')
    log(f'the {name} paste ended about {ended - since:.1f} s after Ctrl+V')
    # The layout of what the paste brought goes on in slices after it: they count too.
    time.sleep(SETTLE_SECONDS)
    until = time.monotonic()
    # Ctrl+S was sent as the strip showed; only where the strip was still there a moment later
    # did the program surely get the key while pasting. A paste that ends first (a short one on
    # a fast machine) may take the key as the user's save of the finished paste: that save is
    # allowed, and its pause is the save's, not the paste's.
    # The strip on the screen lags the program: its last turn (the whole text moved into the
    # document at once) may still show the strip while the key waits in the queue behind it.
    # Only a strip seen well after the key is a key that surely came while the paste ran.
    key_in_paste = save_sent is not None and strip_seen is not None and strip_seen - save_sent >= 0.6
    hold_pauses = True
    if document.stat().st_mtime_ns != saved_before:
        early = saved_text(document)
        if f'END{megabytes}MB'.encode() not in early or early.count(b'lorem ipsum') != count:
            raise pw.Failure('Ctrl+S during the paste saved half a paste')
        if key_in_paste:
            raise pw.Failure('Ctrl+S during the paste saved the document')
        log('the paste ended before Ctrl+S surely reached it, and the key saved the finished paste: '
            'its pauses are told, not held')
        saved_before = document.stat().st_mtime_ns
        hold_pauses = False
    pw.shot(display, window, work, f'pasted-{tag}')
    check_pauses(probe, since, machine, f'from Ctrl+V to {SETTLE_SECONDS:.0f} s after the end of the {name} paste',
                 until, hold_pauses)

    pw.press(window, 'ctrl+s')
    pw.wait_for('the pasted document saved', 120, lambda: document.stat().st_mtime_ns != saved_before, program)
    stored = saved_text(document)
    if LOST_WORDS.encode() in stored:
        raise pw.Failure('text of a failed read from the clipboard reached the document')
    words = stored.count(b'lorem ipsum')
    # Styled text may be stored as runs of its own, apart from the typed word.
    head = f'BEGIN{megabytes}MB' if rtf else f'{TYPED}BEGIN{megabytes}MB'
    if head.encode() not in stored or TYPED.encode() not in stored or f'END{megabytes}MB'.encode() not in stored \
            or words != count:
        raise pw.Failure(f'the saved file does not hold the whole {name} text after "{TYPED}": '
                         f'{words} of {count} runs of words')
    log(f'Ctrl+S saved "{TYPED}" followed by the whole {name} text ({count} runs of words)')

    saved_after = document.stat().st_mtime_ns
    since = time.monotonic()
    pw.press(window, 'ctrl+z')
    pw.wait_for('the edit mark in the title after Ctrl+Z', 120, lambda: '*' in pw.title(window), program)
    # Watched a moment longer: what the undo leaves to idle turns counts too.
    time.sleep(1.0)
    check_pauses(probe, since, machine, f'when the {name} paste was undone')
    pw.press(window, 'ctrl+s')
    pw.wait_for('the document saved after the undo', 120, lambda: document.stat().st_mtime_ns != saved_after,
                program)
    stored = saved_text(document)
    if b'lorem' in stored or TYPED.encode() not in stored:
        raise pw.Failure(f'one Ctrl+Z did not take the whole {name} paste out')
    log(f'one Ctrl+Z took the whole {name} paste back out')

    # A key typed drops the undone paste from the history, and its items with it: freed in the
    # program's idle turns, never all at once. BackSpace takes the key back out.
    since = time.monotonic()
    pw.xdotool('type', '--delay', '60', 'x')
    # Watched for a while: the history's items are freed in idle turns after the key.
    time.sleep(SETTLE_SECONDS)
    check_pauses(probe, since, machine, f'when the {name} paste was dropped from the history by the next key')
    pw.press(window, 'BackSpace')
    pw.still_picture(display, window, 'the window drawn after BackSpace', program)


def start_owner(args, work, text, *behaviour):
    """The small selection owner on the text, sent in pieces, stalling or vanishing as asked."""
    output = open(work / 'selection-owner.log', 'a')
    owner = subprocess.Popen([args.selection_owner, str(text), str(OWNER_PIECE), *behaviour],
                             stdout=subprocess.PIPE, stderr=output, text=True)
    output.close()
    if owner.stdout.readline().strip() != 'owning':
        owner.kill()
        owner.wait()
        raise pw.Failure('the selection owner could not take the clipboard')
    return owner


def stop_owner(owner):
    owner.kill()
    owner.wait()
    owner.stdout.close()


def check_failed_reads(args, work, display, program, window, probe, machine):
    text = work / 'lost.txt'
    text.write_text('BEGINLOST ' + LOST_WORDS * (2 * 1024 * 1024 // len(LOST_WORDS)))
    width, height = pw.window_size(window)

    def band():
        return bottom_band(display.capture(window, width, height))

    pw.xdotool('windowfocus', '--sync', str(window))
    quiet = bottom_band(pw.shot(display, window, work, 'before-stall'))

    # An owner that stops answering after a few pieces: the paste waits behind the strip, refusing
    # keys, until Escape ends it.
    owner = start_owner(args, work, text, 'stall', '4')
    try:
        since = time.monotonic()
        pw.xdotool('key', '--clearmodifiers', 'ctrl+v')
        pw.wait_for('the strip of a paste whose owner stalls', 30, lambda: band() != quiet or None, program)
        pw.shot(display, window, work, 'stalled')
        pw.xdotool('type', '--delay', '60', 'xyz')
        time.sleep(0.5)
        pw.press(window, 'Escape')
        pw.wait_for('the strip gone after Escape', 30, lambda: band() == quiet or None, program)
        until = time.monotonic()
        log(f'Escape ended a paste whose owner stopped answering, {until - since:.1f} s after Ctrl+V')
    finally:
        stop_owner(owner)
    pw.check_pauses(probe, since, machine, 'while waiting for a stalled owner', log, until)

    # An owner that goes away partway through: an alert says the text could not be pasted.
    owner = start_owner(args, work, text, 'vanish', '4')
    try:
        pw.xdotool('windowfocus', '--sync', str(window))
        pw.xdotool('key', '--clearmodifiers', 'ctrl+v')
        alert = pw.window_titled(program, ALERT_TITLE, 'the alert of a paste whose owner went away')
        pw.shot(display, alert, work, 'owner-gone')
        pw.press(alert, 'Return')
        pw.wait_for('the alert gone', pw.WINDOW_TIMEOUT,
                    lambda: not pw.visible_window_titled(program, ALERT_TITLE), program)
        log('a paste whose owner went away partway through ended with an alert')
    finally:
        stop_owner(owner)
    pw.wait_for('the strip gone after the alert', 30, lambda: band() == quiet or None, program)


def check_long_paste(args, work, display):
    document = work / 'LongPaste.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
    probe = work / 'event-loop-probe.txt'
    probe.unlink(missing_ok=True)
    config = pw.settings_without_welcome(args, work)
    program = pw.start(args, work, config, [document], environment={'PW_EVENT_LOOP_PROBE': str(probe)})
    machine = pw.MachinePauses()
    machine.queue = pw.QueueWaits()
    try:
        window = pw.document_window(program)
        pw.xdotool('windowactivate', '--sync', str(window))
        width, height = pw.window_size(window)
        rows = pw.wait_for('the page drawn', pw.PAINT_TIMEOUT,
                           lambda: (lambda r: r if r and pw.white_bounds(r) else None)(
                               display.capture(window, width, height)), program)
        page = pw.white_bounds(rows)
        buttons = pw.toolkit_buttons(rows)
        if not buttons:
            raise pw.Failure('no tool-kit of twelve buttons in the window')
        pointer = pw.Pointer(window)

        # A text frame from the Box tool, and a word typed into it: the caret stands after it.
        before = pw.picture(display, window)
        pointer.click(buttons[pw.BOX_BUTTON])
        pw.still_picture(display, window, 'the Box tool shown chosen', program, unlike=before)
        box = (page[0] + 60, page[1] + 60, page[0] + 400, page[1] + 400)
        pointer.drag(box[:2], box[2:])
        pw.wait_for('the edit mark in the title once the frame is drawn', pw.PAINT_TIMEOUT,
                    lambda: '*' in pw.title(window), program)
        framed = pw.still_picture(display, window, 'the new frame drawn', program)
        pw.write_png(work / 'frame.png', framed)
        ink = pw.dark_pixels(framed, box)
        pw.xdotool('type', '--delay', '60', TYPED)
        pw.wait_for(f'"{TYPED}" drawn in the frame', pw.PAINT_TIMEOUT,
                    lambda: pw.dark_pixels(display.capture(window, width, height), box) > ink + 40 or None, program)
        saved = document.stat().st_mtime_ns
        pw.press(window, 'ctrl+s')
        pw.wait_for('the typed word saved', pw.SAVE_TIMEOUT, lambda: document.stat().st_mtime_ns != saved, program)
        check_failed_reads(args, work, display, program, window, probe, machine)
        for megabytes, rtf in ((2, False), (2, True), (20, False)):
            check_paste(args, work, display, program, window, document, probe, machine, megabytes, rtf)
        pw.end_program(program, display, [window])
    finally:
        machine.stop()
        machine.queue.stop()
        if program.poll() is None:
            program.kill()
            program.wait()
        program.log.close()


def inside_display(args):
    return pw.check_on_display(args, check_long_paste, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('xclip',),
                        options=('selection-owner',))


if __name__ == '__main__':
    sys.exit(main())
