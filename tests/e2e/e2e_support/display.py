"""A virtual display of a check's own while checks run side by side: xvfb-run -a takes the first
number no server holds, and two runs started together can take the same one, the later server
then failing to start. A number is taken here under a lock that only ends with the process that
holds it, and xvfb-run is given that number.

As a command: `display.py COMMAND...` runs COMMAND under xvfb-run on a number of its own."""
import contextlib
import fcntl
import os
import pathlib
import subprocess
import sys
import tempfile

# Far above the numbers xvfb-run -a and a desktop take (from 0 and 99 up).
FIRST_NUMBER = 200
NUMBERS = 400


def _server_holds(number):
    return (pathlib.Path(f'/tmp/.X{number}-lock').exists()
            or pathlib.Path(f'/tmp/.X11-unix/X{number}').exists())


@contextlib.contextmanager
def own_display_number():
    """A display number no other check holds and no server uses, kept while the block runs."""
    folder = pathlib.Path(tempfile.gettempdir()) / f'pw-e2e-displays-{os.getuid()}'
    folder.mkdir(mode=0o700, exist_ok=True)
    for number in range(FIRST_NUMBER, FIRST_NUMBER + NUMBERS):
        lock = open(folder / f'{number}.lock', 'w')
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            lock.close()
            continue
        # A server of another run may hold it without our lock (a killed check left it).
        if _server_holds(number):
            lock.close()
            continue
        try:
            yield number
        finally:
            lock.close()
        return
    raise RuntimeError(f'no free display number from {FIRST_NUMBER} to {FIRST_NUMBER + NUMBERS - 1}')


def xvfb_run(command, server_arguments=None, error_log=None):
    """Runs command under xvfb-run on a display number of its own; its exit status."""
    with own_display_number() as number:
        options = ['-n', str(number)]
        if error_log is not None:
            options += ['-e', str(error_log)]
        if server_arguments is not None:
            options += ['-s', server_arguments]
        return subprocess.run(['xvfb-run', *options, *command]).returncode


if __name__ == '__main__':
    sys.exit(xvfb_run(sys.argv[1:]))
