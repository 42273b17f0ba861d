#!/usr/bin/env python3
"""What the program promises when things go wrong, checked in the real program under a virtual
X server (xvfb-run). A program ended with SIGTERM while its document holds text typed since its
last save (and no autosave is due for an hour) ends at once with status 0, asking nothing (and
answering nothing when its save question is up), and the next start offers the autosave with
that text; so does the end of the desktop session (a session manager of the check's own logging
out), which the program answers without asking for interaction. A damaged document given on the
command line asks its question, and Decline leaves the file as it was; a file that is XML but no
document is refused in an alert. Two programs on one document each keep their own autosave: one
killed with SIGKILL leaves its autosave to the next start, which offers only that one, while the
other program's autosave stays. A file changed by another program before Ctrl+S brings up the
question, and Cancel leaves the other program's file. Damaged settings (window places off every
screen, a start-up action out of range, a pipe, a link or a folder in place of the settings
file) never keep the program from showing a usable window, and the link's target is never
written. Nor do pipes and folders nobody may read in the program's data folder (where an
autosave, its origin or its lock would be, or in the journal of saves under way an earlier
version kept): a start with a document shows it, and removes the temporary file a killed save
left beside it, and nothing else.

usage: reliability.py --program PAGEWICK --driver PW_DRIVER --session-manager SESSION_MANAGER --work FOLDER
"""
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024

# A rectangle whose x is not a number: the reader repairs it and asks whether to go on.
UNPLACED_RECTANGLE = (
    '<DEGraphic x="nan" y="20" angle="0">\n<Graphic>\n<GenericShape>\n<Path>\n<Contour is_closed="true">\n'
    '<PolyLine>\n<Position x="0" y="0"/>\n<Position x="0" y="40"/>\n<Position x="50" y="40"/>\n'
    '<Position x="50" y="0"/>\n</PolyLine>\n</Contour>\n</Path>\n</GenericShape>\n</Graphic>\n'
    '<Runaround enabled="0"/>\n</DEGraphic>\n')


def log(message):
    print(f'reliability: {message}', flush=True)


def new_document(args, path, pages=None):
    command = [args.driver, 'new', *(['--pages', str(pages)] if pages else []), str(path)]
    subprocess.run(command, check=True, timeout=120, capture_output=True)
    return path


def no_window_titled(program, words, seconds):
    """True when the program shows no window with those words for the time given."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if pw.visible_window_titled(program, words):
            return False
        time.sleep(0.2)
    return True


def check_damaged_document(args, work, display):
    config = pw.settings_with(args, work, 'settings-damaged')
    repaired = work / 'Repaired.pwd'
    text = new_document(args, work / 'source.pwd').read_text()
    at = text.index('</Layer>')
    repaired.write_text(text[:at] + UNPLACED_RECTANGLE + text[at:])
    before = repaired.read_bytes()
    program = pw.start(args, work, config, [repaired], 'pagewick-repaired.log')
    try:
        question = pw.window_titled(program, 'Document Opening Warning', 'the question about the repairs')
        pw.shot(display, question, work, 'damaged-question')
        words = pw.title(question)
        pw.press(question, 'Escape')  # Decline
        status = pw.ended(program, "the damaged document's question declined")
    finally:
        pw.stop(program)
    if status != 0 or repaired.read_bytes() != before:
        raise pw.Failure(f'Decline ended with status {status}; the file unchanged: {repaired.read_bytes() == before}')
    log(f'a damaged document asked {words!r}; Decline left the file as it was and the program ended with 0')

    not_document = work / 'Not a document.pwd'
    not_document.write_text('<?xml version="1.0"?>\n'
                            '<Document page_width="200" page_height="300" no_of_layers="1"><Body/></Document>\n')
    before = not_document.read_bytes()
    program = pw.start(args, work, config, [not_document], 'pagewick-not-document.log')
    try:
        if not no_window_titled(program, 'Version Update', 1):
            raise pw.Failure('XML that is no document was taken for an old document')
        words = pw.dismiss_alert(program, display, work, 'not-a-document')
        status = pw.ended(program, 'the alert for XML that is no document dismissed')
    finally:
        pw.stop(program)
    said = (work / 'pagewick-not-document.log').read_text()
    if status != 0 or not_document.read_bytes() != before:
        raise pw.Failure(f'the file that is no document: status {status}, the program said {said!r}')
    log(f'XML that is no document was refused: {words!r}')


def check_two_programs(args, work, display):
    shared = new_document(args, work / 'Shared.pwd')
    first_config = pw.settings_with(args, work, 'settings-first', 'AutosaveDelay=1\n')
    second_config = pw.settings_with(args, work, 'settings-second', 'AutosaveDelay=1\n')
    third_config = pw.settings_with(args, work, 'settings-third', 'AutosaveDelay=1\n')
    first = pw.start(args, work, first_config, [shared], 'pagewick-first.log')
    second = third = None
    try:
        one = pw.window_titled(first, 'Shared.pwd')
        pw.edit(display, first, one, work, 'First')
        pw.wait_for("the first program's autosave", pw.WINDOW_TIMEOUT, lambda: len(pw.autosaves(work)) == 1, first)
        first_autosave = pw.autosaves(work)[0]

        # The second program's settings are its own, so it runs beside the first rather than
        # handing the file over.
        second = pw.start(args, work, second_config, [shared], 'pagewick-second.log')
        two = pw.window_titled(second, 'Shared.pwd')
        if pw.visible_window_titled(second, 'Autosaved'):
            raise pw.Failure("the second program offered the first one's live autosave")
        pw.edit(display, second, two, work, 'Second')
        pw.wait_for("the second program's autosave", pw.WINDOW_TIMEOUT, lambda: len(pw.autosaves(work)) == 2, second)
        second_autosave = next(path for path in pw.autosaves(work) if path != first_autosave)
        log(f'two programs on {shared.name} each write their own autosave')

        first.send_signal(signal.SIGKILL)
        first.wait(timeout=pw.EXIT_TIMEOUT)
        pw.stays('an autosave went after the first program was killed', 2.0,
                 lambda: not first_autosave.exists() or not second_autosave.exists(), second)

        third = pw.start(args, work, third_config, [], 'pagewick-third.log')
        found = pw.window_titled(third, 'Found Autosaved Document', 'the offer of the killed program\'s autosave')
        pw.shot(display, found, work, 'found-autosave')
        pw.press(found, 'Return')
        recovered_alert = pw.window_titled(third, 'Autosaved Document Recovered')
        pw.press(recovered_alert, 'Return')
        recovered = pw.window_titled(third, 'Shared.pwd', 'the recovered document')
        if not no_window_titled(third, 'Found Autosaved Document', 2):
            raise pw.Failure("the next start offered the running program's autosave too")
        if not second_autosave.exists():
            raise pw.Failure("the running program's autosave went when another start looked at the autosaves")
        pw.shot(display, recovered, work, 'recovered')
        log('the killed program\'s autosave was offered alone and recovered; the other one stayed')

        if pw.end_program(second, display, [two]) != 0 or pw.end_program(third, display, [recovered]) != 0:
            raise pw.Failure('the programs did not end cleanly')
        if pw.autosaves(work):
            raise pw.Failure(f'autosaves left after clean closes: {pw.autosaves(work)}')
        log('closing both cleanly left no autosave behind')
    finally:
        pw.stop(first)
        for program in (second, third):
            if program is not None:
                pw.stop(program)


def ended_without_question(program, what):
    """Waits for the program to end after what was said, failing as soon as it asks about saving."""
    def ended():
        if program.poll() is not None:
            return True
        if pw.visible_window_titled(program, 'Save Changes'):
            raise pw.Failure(f'{what} brought up the save question')
        return False
    pw.wait_for(f'the program ended after {what}', pw.EXIT_TIMEOUT, ended)


def check_terminated(args, work, display):
    """SIGTERM with text typed since the save, as the program stands idle and while its save
    question is up (a loop of its own): no question (or none answered), status 0, the autosave
    offered at the next start with that text."""
    for number, question_up in enumerate((False, True)):
        what = 'SIGTERM with the save question up' if question_up else 'SIGTERM'
        config = pw.settings_with(args, work, f'settings-terminated-{number}', 'AutosaveDelay=3600\n')
        next_config = pw.settings_with(args, work, f'settings-after-termination-{number}', 'AutosaveDelay=3600\n')
        document = new_document(args, work / f'Terminated {number}.pwd')
        said_to = work / f'pagewick-terminated-{number}.log'
        program = pw.start(args, work, config, [document], said_to.name)
        after = None
        try:
            window = pw.settled(pw.window_titled(program, document.name), program)
            pw.edit(display, program, window, work, 'Keptword')
            pw.press(window, 'ctrl+s')
            pw.wait_for('the document saved', pw.SAVE_TIMEOUT,
                        lambda: b'Keptword' in document.read_bytes() and '*' not in pw.title(window), program)
            # Typed on in the frame, whose caret the save left where it was.
            pw.xdotool('windowfocus', '--sync', str(window))
            pw.xdotool('type', '--delay', '40', ' Lastword')
            pw.wait_for('the edit mark in the title after typing on', pw.PAINT_TIMEOUT,
                        lambda: '*' in pw.title(window), program)
            if pw.autosaves(work):
                raise pw.Failure(f'an autosave was written before the signal: {pw.autosaves(work)}')
            if question_up:
                pw.press(window, 'ctrl+w')
                pw.shot(display, pw.window_titled(program, 'Save Changes'), work, f'before-sigterm-{number}')
            else:
                pw.shot(display, window, work, f'before-sigterm-{number}')

            program.send_signal(signal.SIGTERM)
            sent = time.monotonic()
            if question_up:
                pw.ended(program, what)
            else:
                ended_without_question(program, what)
            took = time.monotonic() - sent
            if program.returncode != 0:
                raise pw.Failure(f'after {what} the program ended with {program.returncode}')
            autosaved = pw.autosaves(work)
            if len(autosaved) != 1 or b'Lastword' not in autosaved[0].read_bytes():
                raise pw.Failure(f'after {what} the autosaves are {autosaved}, without the last text typed')
            if b'Lastword' in document.read_bytes():
                raise pw.Failure(f'{what} saved the document itself, unasked')
            said = said_to.read_text(errors='replace').strip().splitlines()[-1]
            log(f'{what} ended the program in {took:.1f} s with status 0, answering nothing; it said {said!r}')

            after = pw.start(args, work, next_config, [], f'pagewick-after-termination-{number}.log')
            found = pw.window_titled(after, 'Found Autosaved Document', f'the offer of the autosave {what} left')
            pw.press(found, 'Return')
            pw.press(pw.window_titled(after, 'Autosaved Document Recovered'), 'Return')
            recovered = pw.settled(pw.window_titled(after, document.name, 'the recovered document'), after)
            pw.shot(display, recovered, work, f'recovered-after-sigterm-{number}')
            pw.press(recovered, 'ctrl+s')
            pw.wait_for('the recovered document saved with the last text typed', pw.SAVE_TIMEOUT,
                        lambda: b'Lastword' in document.read_bytes() and b'Keptword' in document.read_bytes(), after)
            log('the next start offered the autosave; recovered and saved, the file holds the text typed last')
            if pw.end_program(after, display, [recovered]) != 0:
                raise pw.Failure('the program did not end cleanly')
            if pw.autosaves(work):
                raise pw.Failure(f'autosaves left after the recovered document was saved: {pw.autosaves(work)}')
        finally:
            pw.stop(program)
            pw.stop(after)


class SessionManager:
    """The check's session manager, its lines kept as it says them."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)
        self.heard = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            self.heard.append(line.strip())

    def address(self):
        found = pw.wait_for('the session manager\'s address', pw.WINDOW_TIMEOUT, lambda: next(
            (line for line in self.heard if line.startswith('SESSION_MANAGER=')), None), self.process)
        return found.split('=', 1)[1]

    def log_out(self):
        self.process.stdin.write('logout\n')
        self.process.stdin.flush()

    def stop(self):
        pw.stop(self.process)


def check_session_end(args, work, display):
    config = pw.settings_with(args, work, 'settings-session', 'AutosaveDelay=3600\n')
    document = new_document(args, work / 'Session.pwd')
    manager = SessionManager(args.session_manager)
    program = None
    try:
        program = pw.start(args, work, config, [document], 'pagewick-session.log',
                           environment={'SESSION_MANAGER': manager.address()})
        window = pw.settled(pw.window_titled(program, document.name), program)
        pw.wait_for('the program in the session', pw.WINDOW_TIMEOUT, lambda: 'registered' in manager.heard, program)
        pw.edit(display, program, window, work, 'Sessionword')
        manager.log_out()
        ended_without_question(program, 'the end of the session')
        if program.returncode != 0:
            raise pw.Failure(f'at the end of the session the program ended with {program.returncode}')
        if any(line.startswith('interaction') for line in manager.heard):
            raise pw.Failure(f'the program asked the session for a question: {manager.heard}')
        autosaved = pw.autosaves(work)
        if len(autosaved) != 1 or b'Sessionword' not in autosaved[0].read_bytes():
            raise pw.Failure(f'after the session ended the autosaves are {autosaved}, without the text typed')
        log(f'the end of the session autosaved the text typed and ended the program with status 0, asking '
            f'nothing; the session manager heard {manager.heard[1:]}')
        # Out of the way of the next checks' starts.
        for path in autosaved:
            for part in (path, path.with_name(path.name + '.origin'), path.with_name(path.name + '.lock')):
                part.unlink(missing_ok=True)
    finally:
        pw.stop(program)
        manager.stop()


def check_external_change(args, work, display):
    config = pw.settings_with(args, work, 'settings-external')
    document = new_document(args, work / 'Changed.pwd')
    program = pw.start(args, work, config, [document], 'pagewick-external.log')
    try:
        window = pw.window_titled(program, 'Changed.pwd')
        pw.edit(display, program, window, work, 'Mine')
        # Another program writes the file: another document, of three pages.
        other = new_document(args, work / 'other.pwd', pages=3).read_bytes()
        document.write_bytes(other)
        pw.press(window, 'ctrl+s')
        question = pw.window_titled(program, 'Changed by Another Program', 'the question before saving')
        pw.shot(display, question, work, 'external-change')
        words = pw.title(question)
        pw.press(question, 'Escape')  # Cancel
        pw.window_gone(program, 'Changed by Another Program', 'the question gone after Cancel')
        pw.stays("Cancel wrote over the other program's file", 1.0, lambda: document.read_bytes() != other, program)
        if document.read_bytes() != other or '*' not in pw.title(window):
            raise pw.Failure('Cancel wrote over the other program\'s file or lost the edit')
        log(f'Ctrl+S over a file changed by another program asked {words!r}; Cancel kept both')

        pw.press(window, 'ctrl+s')
        question = pw.window_titled(program, 'Changed by Another Program', 'the question at the second Ctrl+S')
        pw.press(question, 'Return')  # Save As…, the default
        mine = work / 'Mine.pwd'
        pw.choose_file(display, program, 'Save As', mine)
        pw.wait_for('the saved copy', pw.SAVE_TIMEOUT, lambda: mine.exists() and b'Mine' in mine.read_bytes(), program)
        if document.read_bytes() != other:
            raise pw.Failure('Save As wrote over the other program\'s file')
        log('Save As kept this document in a file of its own and the other program\'s file as it was')
        if pw.end_program(program, display, [pw.window_titled(program, 'Mine.pwd')]) != 0:
            raise pw.Failure('the program did not end cleanly')
    finally:
        pw.stop(program)


def chooser_frame_key(args, work):
    """The settings key under which the task chooser keeps its place, from a first run."""
    config = pw.settings_without_welcome(args, work, 'settings-frame-key', 1)
    program = pw.start(args, work, config, [], 'pagewick-frame-key.log')
    try:
        chooser = pw.settled(pw.window_titled(program, 'Choose a Task'), program)
        display_close(program, chooser)
        pw.ended(program, 'the task chooser closed')
    finally:
        pw.stop(program)
    ini = (config / 'pagewick' / 'pagewick.ini').read_text()
    keys = [line.split('=', 1)[0] for line in ini.splitlines() if line.startswith('WindowFrame')]
    if not keys:
        raise pw.Failure(f'the task chooser kept no place in the settings: {ini!r}')
    return config, keys[0]


def display_close(program, window):
    # Pressed and released through the server: sent to the window, the release would miss the
    # server once Escape had closed the window, and leave the key down.
    pw.press(window, 'Escape')


def on_screen(window):
    found = dict(line.split('=', 1) for line in pw.xdotool('getwindowgeometry', '--shell', str(window)).split())
    x, y, width, height = (int(found[key]) for key in ('X', 'Y', 'WIDTH', 'HEIGHT'))
    return 0 < width <= SCREEN_WIDTH and 0 < height <= SCREEN_HEIGHT and 0 <= x < SCREEN_WIDTH and 0 <= y < SCREEN_HEIGHT


def check_damaged_settings(args, work, display):
    base, frame_key = chooser_frame_key(args, work)
    base_ini = (base / 'pagewick' / 'pagewick.ini').read_text()
    kept = [line for line in base_ini.splitlines() if not line.startswith(('WindowFrame', 'StartupAction'))]
    target = work / 'settings-target.ini'
    target.write_text('[General]\nStartupAction=1\n')
    target_before = target.read_bytes()

    def ini(*lines):
        return lambda path: path.write_text('\n'.join(kept + ['StartupAction=1', *lines]) + '\n')

    def replace(make):
        def made(path):
            path.unlink()
            make(path)
        return made

    cases = {
        'a huge window': ini(f'{frame_key}=0 0 40000 40000 0 0 40000 40000'),
        'a window far off': ini(f'{frame_key}=2147483647 -2147483647 600 400 2147483647 -2147483647 600 400'),
        'start-up action 99': lambda path: path.write_text('\n'.join(kept + ['StartupAction=99']) + '\n'),
        'start-up action -1': lambda path: path.write_text('\n'.join(kept + ['StartupAction=-1']) + '\n'),
        'a pipe': replace(lambda path: os.mkfifo(path)),
        'a link': replace(lambda path: path.symlink_to(target)),
        'a folder': replace(lambda path: path.mkdir()),
    }
    for number, (what, make) in enumerate(cases.items()):
        config = work / f'settings-damaged-{number}'
        (config / 'pagewick').mkdir(parents=True)
        ini_path = config / 'pagewick' / 'pagewick.ini'
        ini_path.write_text(base_ini)
        make(ini_path)
        # A key the check left down in the server would reach the program's windows in time.
        if display.keys_down():
            raise pw.Failure(f'before the start with {what}, the X server holds keys down: {display.keys_down()}')
        program = pw.start(args, work, config, [], f'pagewick-settings-{number}.log')
        try:
            # Unreadable settings start from the defaults, welcome panel included.
            window = pw.wait_for(f'a window despite {what}', pw.WINDOW_TIMEOUT,
                                 lambda: pw.visible_window_titled(program, 'Choose a Task')
                                 or pw.visible_window_titled(program, 'Welcome'), program)
            pw.settled(window, program)
            if not on_screen(window):
                raise pw.Failure(f'with {what} the window is not on the screen: '
                                 f'{pw.xdotool("getwindowgeometry", str(window))}')
            pw.shot(display, window, work, f'settings-{number}')
            shown = pw.title(window)
            deadline = time.monotonic() + pw.EXIT_TIMEOUT
            while program.poll() is None:
                if time.monotonic() > deadline:
                    raise pw.Failure(f'with {what} the program did not end once its windows were closed')
                for words in ('Welcome', 'Choose a Task'):
                    open_window = pw.visible_window_titled(program, words)
                    if open_window:
                        display.ask_to_close(open_window)
                time.sleep(0.3)
        finally:
            pw.stop(program)
        if what == 'a link' and (not ini_path.is_symlink() or target.read_bytes() != target_before):
            raise pw.Failure('the settings were written through the link')
        if what == 'a pipe' and not ini_path.is_fifo():
            raise pw.Failure('the pipe was replaced')
        log(f'{what}: the program showed {shown!r} on the screen and ended when it was closed')


def blocked_data_folder(work):
    """A data folder whose every place the start might look holds something that blocks an
    ordinary open for ever (a pipe) or refuses to be read (a folder of mode 0); restore() opens
    the folders again."""
    data = work / 'data-blocked'
    pagewick = data / 'pagewick'
    autosave = pagewick / 'autosave'
    journal = pagewick / 'saves-under-way'
    autosave.mkdir(parents=True)
    journal.mkdir()
    stuck = autosave / 'Stuck-00000000-0000-4000-8000-000000000000.xml'
    stuck.write_text('an autosave whose companions are pipes')
    for pipe in (autosave / 'Pipe-00000000-0000-4000-8000-000000000001.xml', stuck.with_name(stuck.name + '.origin'),
                 stuck.with_name(stuck.name + '.lock'), journal / '1-pipepipepipe.entry', pagewick / 'pipe'):
        os.mkfifo(pipe)
    closed = (pagewick / 'closed', autosave / 'closed.xml', journal / 'closed.entry')
    for folder in closed:
        folder.mkdir()
        folder.chmod(0)

    def restore():
        for folder in closed:
            folder.chmod(0o755)
    return data, restore


def check_blocked_data_folder(args, work, display):
    data, restore = blocked_data_folder(work)
    document = work / 'Blocked.pwd'
    new_document(args, document)
    # Just what a save killed before its commit leaves: a hidden file of the writer's name for
    # the document, of this user's, that nobody holds; and a file that only looks like one.
    leftover = work / '.Blocked.pwd.tmp-0badf00d'
    leftover.write_text('half a document')
    lookalike = work / '.Blocked.pwd.tmp-0BADF00D'
    lookalike.write_text('no save made this')
    config = pw.settings_without_welcome(args, work, 'settings-blocked-data')
    try:
        for files in ([], [document]):
            program = pw.start(args, work, config, files, f'pagewick-blocked-data-{len(files)}.log',
                               {'XDG_DATA_HOME': str(data)})
            try:
                words = document.name if files else 'Choose a Task'
                window = pw.window_titled(program, words, f'the window {words!r} despite pipes in the data folder')
                pw.shot(display, window, work, f'blocked-data-{len(files)}')
                if files:
                    status = pw.end_program(program, display, [window])
                else:
                    pw.close_until_gone(display, program, words, 'the task chooser closed')
                    status = pw.ended(program, 'the task chooser closed')
                if status != 0:
                    raise pw.Failure(f'with pipes in the data folder the program ended with {status}')
            finally:
                pw.stop(program)
            if leftover.exists() == bool(files):
                raise pw.Failure('the killed save\'s temporary ' + ('stayed when its document was opened' if files
                                                                     else 'went at a start that did not open it'))
            log(f'with pipes and closed folders in the data folder the program showed {words!r}')
    finally:
        restore()
    if not lookalike.exists():
        raise pw.Failure('a file that only looks like a temporary went')
    log('opening the document removed the killed save\'s temporary beside it and nothing else')


def check(args, work, display):
    check_terminated(args, work, display)
    check_session_end(args, work, display)
    check_blocked_data_folder(args, work, display)
    check_damaged_document(args, work, display)
    check_external_change(args, work, display)
    check_two_programs(args, work, display)
    check_damaged_settings(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, options=('session-manager',))


if __name__ == '__main__':
    sys.exit(main())
