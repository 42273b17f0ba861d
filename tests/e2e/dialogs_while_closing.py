#!/usr/bin/env python3
"""A close that waits on a save never runs under a dialog of its window, in the real program under
a window manager (xvfb-run and openbox). A table: the save waits, either held in its commit (a disk
that lags, played by a small library loaded into the program) or for a picture that converts (a
Ghostscript that waits for the check's word); then Ctrl+W, Ctrl+Q, or an edit and Ctrl+W answered
Save; then, in the same window, File > Export as PDF, Print, Open, Insert Image, or an alert (a
file that holds no picture) is opened; then the save is let go and ends. The dialog stays up and
the window with it; once the dialog is answered its own action is done (the PDF written, the
pages printed to a file, the other document open, the picture in the window, the alert gone), then
the window closes, or the program ends with status 0, and the document's file holds what was
saved. Then the same while a text drag is under way (the drag's own loop) when the save ends: the
window stays until the drag is over. Last, the same file opened again through a symbolic link
shows its one window, and Export Booklet as PDF proposes a name of its own.

usage: dialogs_while_closing.py --program PAGEWICK --driver PW_DRIVER --commit-hold LIBRARY --work FOLDER

The screenshots, the documents and the program's output stay in FOLDER for a look afterwards.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)
from save_jobs import nudge, questions  # noqa: E402
from save_keeps_input import CommitHold, caret_at_body_start, saved_after  # noqa: E402

ANSWER_SAVE = 'alt+s'
ANSWER_DONT_SAVE = 'alt+n'
# How long the window is watched for closing under its dialog once the save has ended.
WATCHED_SECONDS = 2.0
BOX_EPS = ('%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n%%EndComments\n'
           '0 0 1 setrgbcolor 0 0 144 72 rectfill showpage\n%%EOF\n')


def log(message):
    print(f'dialogs_while_closing: {message}', flush=True)


class ConversionHold:
    """A Ghostscript found first on the program's PATH that starts the real one only once the
    check's gate file is gone: a picture that converts for as long as the check wants."""

    def __init__(self, work):
        self.gate = work / 'conversion-gate'
        folder = work / 'bin'
        folder.mkdir(parents=True, exist_ok=True)
        real = shutil.which('gs')
        if real is None:
            raise pw.Failure('Ghostscript (gs) is not installed')
        script = folder / 'gs'
        script.write_text(f'#!/bin/sh\nwhile [ -e "{self.gate}" ]; do sleep 0.05; done\nexec "{real}" "$@"\n')
        script.chmod(0o755)
        self.environment = {'PATH': f'{folder}:{os.environ.get("PATH", "")}'}

    def close(self):
        self.gate.touch()

    def open(self):
        self.gate.unlink(missing_ok=True)


def menu_item(program, window, key):
    """A File menu item by its access key."""
    shown = pw.visible_windows(program)
    pw.press(window, 'alt+f')
    pw.more_windows(program, shown, 'the File menu')
    pw.xdotool('key', key)


class Dialogs:
    """Each dialog of the table: how it is opened in the window, its title, and its answer with
    what the answer must have done."""

    def __init__(self, args, work, folder, document, config):
        self.args, self.work, self.folder, self.document, self.config = args, work, folder, document, config
        self.pdf = folder / 'exported.pdf'
        self.printed = folder / f'{document.stem}-print.pdf'
        self.other = folder / 'Other.pwd'
        shutil.copyfile(pw.make_rectangle_document(args, work), self.other)
        self.picture = folder / 'picture.png'
        pw.write_red_png(self.picture)
        self.broken = folder / 'broken.png'
        self.broken.write_bytes(b'no picture at all')

    def open(self, kind, display, program, window):
        """Opens the dialog; returns the words of its title."""
        if kind == 'Export as PDF':
            pw.press(window, 'ctrl+e')
        elif kind == 'Print':
            pw.press(window, 'ctrl+p')
        elif kind == 'Open':
            pw.press(window, 'ctrl+o')
        elif kind in ('Insert Image', 'an alert'):
            menu_item(program, window, 'm')
        words = {'Export as PDF': 'Export as PDF', 'Print': 'Print', 'Open': 'Open', 'Insert Image': 'Choose Image',
                 'an alert': 'Choose Image'}[kind]
        pw.settled(pw.window_titled(program, words, f'the {kind} dialog'), program)
        if kind != 'an alert':
            return words
        # A file that holds no picture: the alert saying so is the dialog of the row.
        pw.choose_file(display, program, words, self.broken)
        pw.settled(pw.window_titled(program, 'Unable to Insert Image', 'the alert'), program)
        return 'Unable to Insert Image'

    def answer(self, kind, display, program, words):
        """Answers the dialog; returns what the answer must have done, as a probe."""
        if kind == 'Export as PDF':
            pw.choose_file(display, program, words, self.pdf)
            return 'the PDF exported', lambda: self.pdf.exists() and self.pdf.stat().st_size > 0
        if kind == 'Print':
            # No printer queue here: the pages go to the file the dialog proposes.
            pw.press(pw.window_titled(program, words), 'Return')
            return f'the pages printed to {self.printed.name}', lambda: self.printed.exists()
        if kind == 'Open':
            pw.choose_file(display, program, words, self.other)
            # After Ctrl+Q its window may have come and gone at once: the recent list keeps it.
            return 'the other document opened', lambda: pw.visible_window_titled(program, self.other.name) or \
                str(self.other) in recent_documents(self.config)
        if kind == 'Insert Image':
            pw.choose_file(display, program, words, self.picture)
            return 'the chooser gone with its picture put in', lambda: not pw.visible_window_titled(program, words)
        pw.press(pw.window_titled(program, words), 'Return')
        return 'the alert gone', lambda: not pw.visible_window_titled(program, words)


def recent_documents(config):
    """The recent list the program keeps in its settings."""
    settings = pathlib.Path(config) / 'pagewick' / 'pagewick.ini'
    for line in settings.read_text(errors='replace').splitlines() if settings.exists() else []:
        if line.startswith('RecentDocuments='):
            return line.split('=', 1)[1]
    return ''


def answer_questions(program, answer):
    """Answers a "Save Changes" question that shows; whether one did."""
    shown = questions(program)
    if not shown:
        return False
    pw.xdotool('windowfocus', '--sync', str(shown[0]))
    pw.xdotool('key', '--window', str(shown[0]), answer)
    pw.wait_for('the question gone once answered', pw.WINDOW_TIMEOUT, lambda: shown[0] not in questions(program),
                program)
    return True


def start_waiting_save(close, wait, display, program, window, document, commit):
    """The save that the close of the row waits on: Ctrl+S then the close, or, for Ctrl+W answered
    Save, the save that answer starts. It waits in its commit or for the picture converting."""
    before = document.stat().st_mtime_ns
    if wait == 'a held commit':
        commit.close()
    if close == 'Ctrl+W answered Save':
        pw.press(window, 'ctrl+w')
        pw.wait_for('the "Save Changes" question', pw.WINDOW_TIMEOUT, lambda: questions(program), program)
        answer_questions(program, ANSWER_SAVE)
    else:
        pw.press(window, 'ctrl+s')
    if wait == 'a held commit':
        commit.wait_held(program)
    else:
        pw.stays('the document written before its picture converted', 1.0,
                 lambda: document.stat().st_mtime_ns != before, program)
    if close != 'Ctrl+W answered Save':
        pw.press(window, 'ctrl+q' if close == 'Ctrl+Q' else 'ctrl+w')
    return before


def closed(close, program, document):
    """Whether what the close asked for has happened: the window gone, or the program ended."""
    if close == 'Ctrl+Q':
        return program.poll() is not None
    return program.poll() is not None or not pw.visible_window_titled(program, document.name)


def wait_closed(close, display, program, document):
    """Waits for the close to be carried out; a question about a change made by the dialog's own
    action after the close was decided is answered Don't Save. Returns whether one was asked."""
    asked = False
    deadline = time.monotonic() + pw.SAVE_TIMEOUT
    while not closed(close, program, document):
        if time.monotonic() > deadline:
            raise pw.Failure(f'{close} was not carried out {pw.SAVE_TIMEOUT} s after the dialog was answered; '
                             f'the program shows {[pw.title(w) for w in pw.visible_windows(program)]}')
        asked = answer_questions(program, ANSWER_DONT_SAVE) or asked
        time.sleep(0.1)
    return asked


def check_row(args, work, display, wait, close, kind, index):
    folder = work / f'row-{index}'
    folder.mkdir(parents=True, exist_ok=True)
    document = folder / 'Doc.pwd'
    shutil.copyfile(pw.make_rectangle_document(args, work), document)
    left = pw.graphic_left(args, document, work)
    config = pw.settings_without_welcome(args, work)
    dialogs = Dialogs(args, work, folder, document, config)
    commit = CommitHold(args.commit_hold, folder, document.name)
    conversion = ConversionHold(folder)
    environment = {**commit.environment, **conversion.environment}
    with pw.running_program(args, folder, [document], config=config, environment=environment,
                            name=f'pagewick-{index}.log') as program:
        window = pw.settled(pw.document_window(program), program)
        nudge(display, program, window)
        if wait == 'a converting picture':
            conversion.close()
            eps = folder / 'box.eps'
            eps.write_text(BOX_EPS)
            menu_item(program, window, 'g')
            pw.choose_file(display, program, 'Choose Graphic', eps)
            pw.window_gone(program, 'Choose Graphic', 'the graphic chooser gone')
        before = start_waiting_save(close, wait, display, program, window, document, commit)
        words = dialogs.open(kind, display, program, window)
        pw.screen_shot(display, folder, 'dialog-while-the-save-waits')
        if wait == 'a held commit':
            commit.open(program)
        else:
            conversion.open()
        saved_after(document, before, program, 'the save written once it was let go')
        # The close is due now: it waits for the dialog, which stays up with its window.
        pw.stays(f'the window closed (or the program ended) under its {kind} dialog', WATCHED_SECONDS,
                 lambda: closed(close, program, document), program)
        if not pw.visible_window_titled(program, words):
            raise pw.Failure(f'the {kind} dialog went before it was answered')
        pw.screen_shot(display, folder, 'dialog-after-the-save')
        done, probe = dialogs.answer(kind, display, program, words)
        # After Ctrl+Q the program may end as soon as the answer's own action is done.
        pw.wait_for(done, pw.SAVE_TIMEOUT, probe, None if close == 'Ctrl+Q' else program)
        asked = wait_closed(close, display, program, document)
        if close == 'Ctrl+Q' or program.poll() is not None:
            status = pw.ended(program, close)
        else:
            status = pw.end_program(program, display, pw.document_windows(program), 'the other windows closing')
        if status != 0:
            raise pw.Failure(f'the program ended with status {status}')
    check_file(args, work, document, left, wait)
    log(f'{wait}, {close}, {kind}: the dialog stayed up after the save ended, {done} once answered, then the '
        f'window closed{" (its late change asked about)" if asked else ""}, status 0')


def check_file(args, work, document, left, wait):
    """The document's file holds what was saved: the rectangle moved, and with a converting
    picture the picture in it (put into the rectangle, which was selected)."""
    moved = pw.graphic_left(args, document, work) - left
    if moved <= 0.1:
        raise pw.Failure(f'{document.name} does not hold the rectangle moved (it moved {moved:.2f} mm)')
    graphics = [line for line in pw.driver_dump(args, document, work).splitlines() if ': graphic bounds ' in line]
    if wait == 'a converting picture' and not (len(graphics) == 1 and graphics[0].endswith(' image')):
        raise pw.Failure(f'{document.name} does not hold the converted picture in the rectangle: {graphics}')


def start_text_drag(display, program, window, folder):
    """The whole story selected, a press held inside it (a press held a moment on a selection
    picks the text up), then a move: the text's drag, whose picture follows the pointer in a
    window of its own while the drag's loop turns. A hand that moved too soon made a selection
    instead: the gesture is made again, held longer. Returns the screen point pressed."""
    width, height = pw.window_size(window)
    page = pw.white_bounds(display.capture(window, width, height))
    origin = pw.window_origin(window)
    # In the first column, clear of the gutter between the two.
    start = (origin[0] + page[0] + (page[2] - page[0]) * 3 // 10, origin[1] + (page[1] + page[3]) // 2)
    for held in (1.5, 3.0, 6.0):
        pw.press(window, 'ctrl+a')
        pw.screen_shot(display, folder, 'story-selected')
        shown = pw.visible_windows(program)
        pw.xdotool('mousemove', str(start[0]), str(start[1]))
        pw.xdotool('mousedown', '1')
        time.sleep(held)
        for step in range(1, 13):
            pw.xdotool('mousemove', str(start[0] + 4 * step), str(start[1] + 3 * step))
            time.sleep(0.03)
        try:
            pw.wait_for('the picture of the text dragged', 3 * pw.SANITIZER_SLOWDOWN,
                        lambda: len(pw.visible_windows(program)) > len(shown), program)
            return start
        except pw.Failure:
            pw.xdotool('mouseup', '1')
            log(f'a press held {held} s made no text drag; held longer')
    raise pw.Failure('no text drag began from a press held on the selected story')


def check_drag(args, work, display, close):
    """A text drag under way when a close comes due: after Ctrl+W or Ctrl+Q while the save is
    held, the save ends during the drag; the window manager's close is asked during the drag of a
    document with nothing to save. The window stays until the drag is over, then closes."""
    folder = work / ('drag-' + ''.join(c for c in close if c.isalnum()))
    folder.mkdir(parents=True, exist_ok=True)
    document = folder / 'Book.pwd'
    subprocess.run([args.driver, 'gen-book', '--pages', '1', str(document)], check=True, timeout=300)
    saving = close != "the window manager's close"
    commit = CommitHold(args.commit_hold, folder, document.name)
    with pw.running_program(args, folder, [document], environment=commit.environment,
                            name='pagewick-drag.log') as program:
        window = pw.settled(pw.document_window(program), program)
        caret_at_body_start(display, program, window, folder)
        before = document.stat().st_mtime_ns
        if saving:
            pw.xdotool('type', '--delay', '40', 'Held')
            pw.wait_for('the edit mark', pw.PAINT_TIMEOUT, lambda: '*' in pw.title(window), program)
            commit.close()
            pw.press(window, 'ctrl+s')
            commit.wait_held(program)
            pw.press(window, 'ctrl+q' if close == 'Ctrl+Q' else 'ctrl+w')
        start = start_text_drag(display, program, window, folder)
        pw.screen_shot(display, folder, 'dragging')
        if saving:
            commit.open(program)
            saved_after(document, before, program, 'the held save written during the drag')
        else:
            display.ask_to_close(window)
        pw.stays('the window closed (or the program ended) under its own drag', WATCHED_SECONDS,
                 lambda: closed(close, program, document), program)
        pw.screen_shot(display, folder, 'drag-after-the-close-came-due')
        # Let go where it was picked up, the drag cancelled: the drag is over and the text stays.
        pw.xdotool('mousemove', str(start[0]), str(start[1]))
        pw.xdotool('key', 'Escape')
        pw.xdotool('mouseup', '1')
        wait_closed(close, display, program, document)
        status = pw.ended(program, close) if close == 'Ctrl+Q' or program.poll() is not None else \
            pw.end_program(program, display, pw.document_windows(program))
        if status != 0:
            raise pw.Failure(f'the program ended with status {status}')
    if saving and 'Held' not in pw.driver_dump(args, document, folder):
        raise pw.Failure(f'{document.name} does not hold the word typed before Ctrl+S')
    log(f'{close} came due while a text drag was under way: no close before the drag was over, then the '
        'window closed, status 0')


def check_once_and_names(args, work, display):
    """The same file through a symbolic link: one window. Export Booklet as PDF: its own name."""
    folder = work / 'once'
    folder.mkdir(parents=True, exist_ok=True)
    document = folder / 'news.pwd'
    shutil.copyfile(pw.make_rectangle_document(args, work), document)
    link = folder / 'link-to-news.pwd'
    link.symlink_to(document)
    config = pw.settings_without_welcome(args, work)
    with pw.running_program(args, folder, [document], config=config, name='pagewick-once.log') as program:
        window = pw.settled(pw.document_window(program), program)
        # A later start on the link hands it over to this program and ends.
        later = pw.start(args, folder, config, [link], name='pagewick-later.log')
        try:
            if later.wait(timeout=pw.EXIT_TIMEOUT) != 0:
                raise pw.Failure(f'the later start ended with status {later.returncode}')
        finally:
            pw.stop(later)
        pw.stays('a second window for the file handed over through a link', WATCHED_SECONDS,
                 lambda: len(pw.document_windows(program)) > 1, program)
        menu_item(program, window, 'b')
        dialog = pw.settled(pw.window_titled(program, 'Export Booklet as PDF', 'the booklet export dialog'), program)
        pw.write_png(folder / 'booklet-dialog.png', pw.still_picture(display, dialog, 'the booklet dialog drawn',
                                                                      program))
        pw.press(dialog, 'Return')
        booklet = folder / 'news-booklet.pdf'
        pw.wait_for('the booklet written under the name proposed', pw.SAVE_TIMEOUT, booklet.exists, program)
        if (folder / 'news.pdf').exists():
            raise pw.Failure('the booklet was written as the page PDF news.pdf')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')
    log('the file handed over again through a link showed its one window; Export Booklet as PDF proposed '
        'news-booklet.pdf and wrote it on Return')


WAITS = ('a held commit', 'a converting picture')
CLOSES = ('Ctrl+W', 'Ctrl+Q', 'Ctrl+W answered Save')
KINDS = ('Export as PDF', 'Print', 'Open', 'Insert Image', 'an alert')


def check(args, work, display):
    # DIALOGS_ONLY=table, drag or once runs one part alone, for a look at it.
    only = os.environ.get('DIALOGS_ONLY')
    if only in (None, 'once'):
        check_once_and_names(args, work, display)
    if only in (None, 'drag'):
        for close in ('Ctrl+W', 'Ctrl+Q', "the window manager's close"):
            check_drag(args, work, display, close)
    if only in (None, 'table'):
        # DIALOGS_ROW=N runs the table's row N alone, DIALOGS_FROM=N the rows from N on.
        row = os.environ.get('DIALOGS_ROW')
        first = int(os.environ.get('DIALOGS_FROM', '1'))
        index = 0
        for wait in WAITS:
            for close in CLOSES:
                for kind in KINDS:
                    index += 1
                    if row in (None, str(index)) and index >= first:
                        check_row(args, work, display, wait, close, kind, index)


def inside_display(args):
    return pw.check_on_display(args, check, log, with_window_manager=True)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=('openbox', 'gs'),
                        options=('commit-hold',))


if __name__ == '__main__':
    sys.exit(main())
