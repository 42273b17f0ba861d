#!/usr/bin/env python3
"""A later start handing its file to the running program, in the real program under a virtual X
server (xvfb-run), when something else crowds the program's socket or starts come together. A
program allowed 1,024 open files, while another process of the user holds 2,000 connections to
its socket that say nothing, holds only some of them, closes those in a few seconds, still saves
with Ctrl+S, and once they are gone takes a second start's file within 10 s and has as many
descriptors open as before; 40 starts at once all hand over. Under a window manager, 64 clients
that send a hand-over without files every 2 s (connecting again whenever dropped) neither bring
the document window in front of another program's window nor keep a second start with a file
from handing it over within 10 s. Two starts of one file at the same moment, ten times over,
leave one program with one window of the file. A file whose open asks a question, handed over a
second and a third time (by its path and by a link to it) while the question is up: one question,
then one window; moved and renamed since, and handed over by its new name: that one window still.

usage: hand_over.py --program PAGEWICK --driver PW_DRIVER --work FOLDER
"""
import errno
import os
import pathlib
import pwd
import re
import resource
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)

# What a user's session allows a program by default.
OPEN_FILES = 1024
SILENT_CONNECTIONS = 2000
# The most connections the program holds at once, and the descriptors its own work may add
# beside them (an autosave, a font, a picture of the screen).
HELD_CONNECTIONS = 64
OWN_DESCRIPTORS = 16
# A start after the silent connections went is taken within this long.
HAND_OVER_SECONDS = 10
STARTS_AT_ONCE = 40
ROUNDS = 10
# Clients that keep the program's socket busy, each sending a hand-over without files this often.
TALKERS = 64
TALK_EVERY_SECONDS = 2.0
# A start's message: the magic and a list of no files, as a QDataStream writes them.
EMPTY_HAND_OVER = struct.pack('>II', 0x50574b32, 0)


def log(message):
    print(f'hand_over: {message}', flush=True)


def descriptors(program):
    return len(os.listdir(f'/proc/{program.pid}/fd'))


def socket_of(program):
    """The path of the socket the program listens on, found among the program sockets of the
    user's runtime and temporary folders as the one whose listener is the program."""
    user = pwd.getpwuid(os.getuid()).pw_name
    folders = [os.environ.get('XDG_RUNTIME_DIR'), os.path.join(tempfile.gettempdir(), f'runtime-{user}'),
               tempfile.gettempdir()]
    for folder in filter(None, folders):
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            path = os.path.join(folder, name)
            try:
                if not name.startswith('pagewick-') or not stat.S_ISSOCK(os.lstat(path).st_mode):
                    continue
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                    probe.settimeout(2)
                    probe.connect(path)
                    pid = struct.unpack('3i', probe.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                                               struct.calcsize('3i')))[0]
            except OSError:
                continue
            if pid == program.pid:
                return path
    return None


def connect_silently(path, count):
    """Connections to the socket that say nothing, as many as its queue takes up to count."""
    opened = []
    for _ in range(count):
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.setblocking(False)
        try:
            connection.connect(path)
        except OSError as error:
            connection.close()
            if error.errno in (errno.EAGAIN, errno.EWOULDBLOCK):
                break
            raise
        opened.append(connection)
    return opened


def closed_by_program(connection):
    try:
        return connection.recv(16) == b''
    except BlockingIOError:
        return False
    except OSError:
        return True


def saved(document, before, window):
    return document.read_bytes() != before and '*' not in pw.title(window)


def check_silent_connections(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-silent')
    document = work / 'Crowded.pwd'
    second = work / 'Second.pwd'
    for path in (document, second):
        subprocess.run([args.driver, 'new', str(path)], check=True, timeout=120, capture_output=True)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = SILENT_CONNECTIONS + 256
    if soft < wanted:
        if hard < wanted:
            raise pw.Failure(f'the check may open {hard} descriptors, not {wanted}')
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    program = pw.start(args, work, config, [document], 'pagewick.log', open_files=OPEN_FILES)
    silent = []
    try:
        window = pw.window_titled(program, document.name)
        pw.edit(display, program, window, work)
        path = pw.wait_for('the socket the program listens on', pw.WINDOW_TIMEOUT, lambda: socket_of(program), program)
        before = descriptors(program)

        silent = connect_silently(path, SILENT_CONNECTIONS)
        if len(silent) < 4 * HELD_CONNECTIONS:
            raise pw.Failure(f'the socket\'s queue took only {len(silent)} connections')
        log(f'{len(silent)} silent connections to {path}; the program had {before} descriptors open')

        # The program closes the connections it holds once they have been silent for a while.
        most = [before]

        def closed_some():
            most[0] = max(most[0], descriptors(program))
            if most[0] > before + HELD_CONNECTIONS + OWN_DESCRIPTORS:
                raise pw.Failure(f'the program took {most[0] - before} connections and descriptors')
            return sum(closed_by_program(connection) for connection in silent) >= 2 * HELD_CONNECTIONS
        pw.wait_for('silent connections closed by the program', pw.WINDOW_TIMEOUT, closed_some, program)

        original = document.read_bytes()
        pw.press(window, 'ctrl+s')
        pw.wait_for('the document saved while the connections stay', pw.SAVE_TIMEOUT,
                    lambda: saved(document, original, window), program)
        if pw.visible_window_titled(program, 'Unable to Save'):
            raise pw.Failure('the save was refused')
        pw.shot(display, window, work, 'saved-while-crowded')
        log(f'the program held at most {most[0] - before} more descriptors, closed silent connections '
            f'and saved with Ctrl+S')

        # Started while the connections stay, the second start waits behind them in the queue.
        later = subprocess.Popen([args.program, str(second)], env=pw.program_environment(config),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            for connection in silent:
                connection.close()
            silent = []
            gone = time.monotonic()
            output, _ = later.communicate(timeout=HAND_OVER_SECONDS)
        except subprocess.TimeoutExpired:
            raise pw.Failure(f'the second start was not through {HAND_OVER_SECONDS} s after the connections went')
        finally:
            pw.stop(later)
        if later.returncode != 0:
            raise pw.Failure(f'the second start ended with {later.returncode}: {output}')
        two = pw.window_titled(program, second.name, 'the file of the second start in the running program')
        log(f'a second start handed {second.name} over {time.monotonic() - gone:.1f} s after the connections went')

        pw.wait_for('the descriptors of the connections given back', pw.WINDOW_TIMEOUT,
                    lambda: descriptors(program) <= before + OWN_DESCRIPTORS, program)
        log(f'the program has {descriptors(program)} descriptors open ({before} before the connections)')

        starts = [subprocess.Popen([args.program], env=pw.program_environment(config), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True) for _ in range(STARTS_AT_ONCE)]
        try:
            statuses = [start.wait(timeout=pw.WINDOW_TIMEOUT) for start in starts]
        finally:
            for start in starts:
                pw.stop(start)
        if any(statuses) or program.poll() is not None:
            raise pw.Failure(f'{STARTS_AT_ONCE} starts at once ended with {statuses}')
        log(f'{STARTS_AT_ONCE} starts at once all handed over and ended')

        if pw.end_program(program, display, [window, two]) != 0:
            raise pw.Failure('the program did not end cleanly')
    finally:
        for connection in silent:
            connection.close()
        pw.stop(program)


class Talkers:
    """Clients of the program's socket on a thread of their own, each sending a hand-over without
    files every TALK_EVERY_SECONDS, answering each "ok" with "go", and connecting again at once
    whenever the program drops it."""

    def __init__(self, path, count):
        self.path = path
        self.sockets = [None] * count
        self.next_at = [0.0] * count
        self.sent = [0] * count
        self.dropped = 0
        self.running = True
        self.thread = threading.Thread(target=self.talk, daemon=True)
        self.thread.start()

    def connect(self, i):
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.setblocking(False)
        try:
            connection.connect(self.path)
        except OSError:
            connection.close()
            return
        self.sockets[i] = connection

    def turn(self, i):
        if self.sockets[i] is None:
            self.connect(i)
            if self.sockets[i] is None:
                return
        connection = self.sockets[i]
        try:
            heard = connection.recv(64)
            if heard == b'':
                raise ConnectionResetError
            if heard.startswith(b'ok'):
                connection.send(b'go')
        except BlockingIOError:
            pass
        except OSError:
            connection.close()
            self.sockets[i] = None
            self.dropped += 1
            self.connect(i)
            if self.sockets[i] is None:
                return
        if time.monotonic() >= self.next_at[i]:
            try:
                self.sockets[i].send(EMPTY_HAND_OVER)
                self.sent[i] += 1
            except OSError:
                pass
            self.next_at[i] = time.monotonic() + TALK_EVERY_SECONDS

    def talk(self):
        while self.running:
            for i in range(len(self.sockets)):
                self.turn(i)
            time.sleep(0.02)

    def rounds(self):
        """The fewest hand-overs any one client has sent."""
        return min(self.sent)

    def stop(self):
        self.running = False
        self.thread.join()
        for connection in self.sockets:
            if connection is not None:
                connection.close()


def check_talkers(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-talkers')
    document = work / 'Busy.pwd'
    second = work / 'Handed.pwd'
    for path in (document, second):
        subprocess.run([args.driver, 'new', str(path)], check=True, timeout=120, capture_output=True)
    other = subprocess.Popen(['xmessage', '-title', 'Another program', 'Another program'], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    program = talkers = None
    try:
        program = pw.start(args, work, config, [document], 'pagewick-talkers.log')
        window = pw.settled(pw.window_titled(program, document.name), program)
        path = pw.wait_for('the socket the program listens on', pw.WINDOW_TIMEOUT, lambda: socket_of(program), program)
        another = int(pw.wait_for("another program's window", pw.WINDOW_TIMEOUT, lambda: pw.xdotool(
            'search', '--onlyvisible', '--name', 'Another program').split('\n')[0], other))
        pw.xdotool('windowactivate', '--sync', str(another))
        pw.wait_for("another program's window active", pw.WINDOW_TIMEOUT,
                    lambda: pw.xdotool('getactivewindow') == str(another), program)

        talkers = Talkers(path, TALKERS)

        def in_front():
            stacked = stacking()
            if pw.xdotool('getactivewindow') != str(another) or (
                    window in stacked and another in stacked and stacked.index(window) > stacked.index(another)):
                raise pw.Failure(f'a hand-over without files brought {document.name} to the front')
            return talkers.rounds() >= 3
        pw.wait_for(f'{TALKERS} clients each sending three hand-overs without files', pw.WINDOW_TIMEOUT, in_front,
                    program)
        pw.shot(display, another, work, 'talkers-another-window-in-front')
        log(f'{TALKERS} clients sent {sum(talkers.sent)} hand-overs without files; '
            f'the other program\'s window stayed in front')

        later = subprocess.Popen([args.program, str(second)], env=pw.program_environment(config),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        started = time.monotonic()
        try:
            output, _ = later.communicate(timeout=HAND_OVER_SECONDS)
        except subprocess.TimeoutExpired:
            raise pw.Failure(f'a second start was not through within {HAND_OVER_SECONDS} s while {TALKERS} clients '
                             f'kept talking ({sum(talkers.sent)} hand-overs, dropped {talkers.dropped} times)')
        finally:
            pw.stop(later)
        if later.returncode != 0:
            raise pw.Failure(f'the second start ended with {later.returncode}: {output}')
        two = pw.window_titled(program, second.name, 'the file of the second start in the running program')
        log(f'a second start handed {second.name} over in {time.monotonic() - started:.1f} s while the clients '
            f'kept talking')
        talkers.stop()
        talkers = None
        if pw.end_program(program, display, [window, two]) != 0:
            raise pw.Failure('the program did not end cleanly')
    finally:
        if talkers is not None:
            talkers.stop()
        pw.stop(program)
        pw.stop(other)


def stacking():
    """The managed windows, bottom first, as the window manager stacks them."""
    found = subprocess.run(['xprop', '-root', '_NET_CLIENT_LIST_STACKING'], capture_output=True, text=True,
                           timeout=30).stdout
    return [int(word.strip(','), 16) for word in found.split('#', 1)[-1].split() if word.startswith('0x')]


def windows_named(words):
    return pw.xdotool('search', '--onlyvisible', '--name', words).split()


def check_starts_at_once(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-together')
    document = work / 'One.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
    for round in range(ROUNDS):
        starts = [pw.start(args, work, config, [document], f'pagewick-together-{round}-{i}.log') for i in range(2)]
        try:
            def one_program():
                shown = [start for start in starts if pw.visible_window_titled(start, document.name)]
                if len(shown) > 1:
                    raise pw.Failure(f'round {round}: both starts opened {document.name}')
                ended = [start for start in starts if start.poll() is not None]
                if len(ended) > 1 or any(start.returncode != 0 for start in ended):
                    raise pw.Failure(f'round {round}: the starts ended with {[s.returncode for s in starts]}')
                return shown[0] if shown and ended else None
            program = pw.wait_for(f'one program with {document.name} and the other start ended', pw.WINDOW_TIMEOUT,
                                  one_program)
            pw.stays(f'round {round}: {document.name} shows in more than one window', 1.0,
                     lambda: len(windows_named(document.name)) > 1, program)
            if pw.end_program(program, display, [pw.visible_window_titled(program, document.name)]) != 0:
                raise pw.Failure(f'round {round}: the program did not end cleanly')
        finally:
            for start in starts:
                pw.stop(start)
    log(f'two starts of {document.name} at the same moment, {ROUNDS} times: one program, one window each time')


def document_windows_of(program, name):
    """The program's document windows on the file named (its title marked * when edited)."""
    return [window for window in pw.document_windows(program) if pw.title(window).split(':')[0].rstrip('*') == name]


def hand_over_file(args, config, path):
    """A later start on the file, which hands it over and ends."""
    later = subprocess.run([args.program, str(path)], env=pw.program_environment(config), timeout=pw.WINDOW_TIMEOUT,
                           capture_output=True, text=True)
    if later.returncode != 0:
        raise pw.Failure(f'the start on {path.name} ended with {later.returncode}: {later.stderr}')


def check_one_document_per_file(args, work, display):
    config = pw.settings_without_welcome(args, work, 'settings-one-document')
    document = work / 'Older.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120, capture_output=True)
    # Written by an earlier version: its open asks whether to update the format.
    older, count = re.subn(rb'year="\d+"', b'year="2019"', document.read_bytes(), count=1)
    if count != 1:
        raise pw.Failure(f'{document.name} names no version year to make older')
    document.write_bytes(older)
    link = work / 'Link to Older.pwd'
    link.symlink_to(document)
    program = pw.start(args, work, config, [document], 'pagewick-one-document.log')
    try:
        question = pw.window_titled(program, 'Version Update Warning', 'the question of the open')
        for path in (document, link):
            hand_over_file(args, config, path)
        pw.stays('a second question, or a window, of the file handed over again while its question was up', 1.5,
                 lambda: len(windows_named('Version Update Warning')) > 1 or pw.document_windows(program), program)
        pw.shot(display, question, work, 'one-question')
        pw.xdotool('windowfocus', '--sync', str(question))
        pw.xdotool('key', '--window', str(question), 'Return')
        window = pw.settled(int(pw.wait_for('the document once accepted', pw.WINDOW_TIMEOUT,
                                            lambda: document_windows_of(program, document.name), program)[0]), program)
        pw.stays(f'a second window of {document.name}, or a second question', 1.5,
                 lambda: len(document_windows_of(program, document.name)) > 1
                 or windows_named('Version Update Warning'), program)
        log(f'{document.name} handed over twice more (once by a link) under its question: one question, one window')

        moved = work / 'moved'
        moved.mkdir()
        renamed = moved / 'Renamed.pwd'
        os.rename(document, renamed)
        hand_over_file(args, config, renamed)
        pw.stays(f'a second document of {document.name} once moved and renamed', 1.5,
                 lambda: len(pw.document_windows(program)) > 1, program)
        log(f'{document.name} moved and renamed, then handed over by its new name: its one window still')
        if pw.end_program(program, display, [window]) != 0:
            raise pw.Failure('the program did not end cleanly')
    finally:
        pw.stop(program)


def check(args, work, display):
    check_one_document_per_file(args, work, display)
    check_silent_connections(args, work, display)
    with pw.window_manager(work):
        check_talkers(args, work, display)
    check_starts_at_once(args, work, display)


def inside_display(args):
    return pw.check_on_display(args, check, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log)


if __name__ == '__main__':
    sys.exit(main())
