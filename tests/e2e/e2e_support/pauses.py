"""The program's pauses as its probe logs them, told from the machine's own: a check of how long
the window may pause holds on a machine busy with other work."""
import os
import pathlib
import threading
import time

from .program import SANITIZER_SLOWDOWN, Failure

# A pause that only a fault makes: the window waiting on the disk, on a converter or on the whole
# of a paste, seconds long. What a machine busy with twice its processors' work adds stays far
# below it, so a check holds the window's own pauses to this. The program's goals for its pauses
# (tens of milliseconds) are the benchmarks' (bench/window_bench.cpp, bench/commands_bench.cpp),
# measured on a quiet machine.
FAULT_PAUSE_MS = 1000 * SANITIZER_SLOWDOWN
# The pauses a check tells with its figures, for the record.
TOLD_PAUSE_MS = 100 * SANITIZER_SLOWDOWN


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


def display_server_pid():
    """The process id of the virtual X server of this check's display; None when none is found."""
    display = os.environ.get('DISPLAY', '')
    for entry in pathlib.Path('/proc').iterdir():
        if not entry.name.isdigit():
            continue
        try:
            arguments = (entry / 'cmdline').read_bytes().split(b'\0')
        except OSError:
            continue
        if arguments and arguments[0].endswith(b'Xvfb') and display.encode() in arguments:
            return int(entry.name)
    return None


class QueueWaits:
    """How long the X server of this check's display waited for a processor, read from the
    kernel's scheduler figures every 10 ms. The program's window thread waits on the server for
    some of what it asks; on a machine busier than its processors the server can be ready to run
    and not run, and that wait is the machine's, not the program's. (The program's own waits for
    a processor are left out by its probe.)"""

    def __init__(self):
        server = display_server_pid()
        self.paths = [pathlib.Path(f'/proc/{server}/task/{server}/schedstat')] if server is not None else []
        self.samples = []
        self.running = bool(self.paths)
        self.thread = threading.Thread(target=self.sample, daemon=True)
        self.thread.start()

    def sample(self):
        while self.running:
            try:
                waited = [int(path.read_text().split()[1]) for path in self.paths]
            except (OSError, IndexError, ValueError):
                return  # no figures here, or the server ended: nothing is taken out
            self.samples.append((time.monotonic(), waited))
            time.sleep(0.01)

    def stop(self):
        self.running = False
        self.thread.join()

    def waited_ms(self, start, end):
        """The server's wait between the first sample in the pause and the last: never more than
        it was."""
        inside = [waited for at, waited in list(self.samples) if start <= at <= end]
        if len(inside) < 2:
            return 0.0
        return max(last - first for first, last in zip(inside[0], inside[-1])) / 1e6


def probe_pauses(probe):
    """The pauses the program's probe wrote: (milliseconds, end, own milliseconds) each, where
    the own part leaves out the time the window thread waited in its event loop or for a
    processor (a thread with nothing to do, woken late on a busy machine)."""
    pauses = []
    for line in probe.read_text().splitlines() if probe.exists() else []:
        milliseconds, end, own = line.split()
        pauses.append((int(milliseconds), float(end), int(own)))
    return pauses


def program_pauses(probe, since, machine, queue=None, until=None, over=FAULT_PAUSE_MS):
    """The program's pauses whose own part is longer than `over` milliseconds, between the times
    given, with the machine's taken out: those this process saw too (the whole machine stopped),
    and the part the X server spent waiting for a processor while the program waited on it. Each
    as (milliseconds, own milliseconds, end)."""
    found = []
    for milliseconds, end, own in probe_pauses(probe):
        start = end - milliseconds / 1000
        if end < since or (until is not None and start > until):
            continue
        if own <= over or machine.explains(start, end):
            continue
        waited = queue.waited_ms(start, end) if queue is not None else 0.0
        if own - waited <= over:
            continue
        found.append((milliseconds, own, end))
    return found


def check_pauses(probe, since, machine, what, say, until=None):
    """Fails when the window paused between the times as only a fault pauses it; tells its
    pauses over TOLD_PAUSE_MS. `machine` is a MachinePauses with its QueueWaits as `queue`."""
    faults = told_pauses(probe, since, machine, until, FAULT_PAUSE_MS)
    if faults:
        raise Failure(f'the window paused {what}: {faults} (ms, own ms, s after; at most {FAULT_PAUSE_MS} ms)')
    tell_pauses(probe, since, machine, what, say, until)


def told_pauses(probe, since, machine, until=None, over=TOLD_PAUSE_MS):
    """The window's own pauses over `over` ms between the times, as (ms, own ms, s after since)."""
    return [(milliseconds, own, round(end - since, 2))
            for milliseconds, own, end in program_pauses(probe, since, machine, machine.queue, until, over)]


def tell_pauses(probe, since, machine, what, say, until=None):
    """Tells the window's own pauses over TOLD_PAUSE_MS between the times, holding them to nothing."""
    told = told_pauses(probe, since, machine, until)
    say(f'the window\'s pauses over {TOLD_PAUSE_MS} ms {what}: {told or "none"} (ms, own ms, s after)')
