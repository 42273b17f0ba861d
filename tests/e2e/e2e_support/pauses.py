"""The program's pauses as its probe logs them, told from the machine's own: a check of how long
the window may pause holds on a machine busy with other work."""
import threading
import time

from .program import SANITIZER_SLOWDOWN

LONGEST_PAUSE_MS = 100 * SANITIZER_SLOWDOWN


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
