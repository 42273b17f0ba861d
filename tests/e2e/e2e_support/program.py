"""Starting the program under test and ending it: the virtual display a check runs itself on,
the window manager, the settings folder, the program's and its helpers' processes, the driver's
reading of a saved document, and waiting for a condition with a limit that says what it waited for."""
import argparse
import contextlib
import os
import pathlib
import resource
import shutil
import subprocess
import sys
import time

from .display import xvfb_run

# Generous limits: a loaded two-core machine may take long to start the program and draw.
WINDOW_TIMEOUT = 120
PAINT_TIMEOUT = 60
EXIT_TIMEOUT = 60
SAVE_TIMEOUT = 60
# The server never repeats a key on its own: on a busy machine xdotool's release of a key can
# come late enough for a repeat, and a stray Return then answers the next dialog (the checks'
# Display also switches repeating off, for a key left down for longer than this delay).
SCREEN = '-screen 0 1280x1024x24 -ardelay 100000'
SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024
# A program built with the sanitizers (PW_SANITIZED_PROGRAM=1, set by the build) runs a few
# times slower than the one a user gets: a check of how long the window may pause allows it
# that much more, and still finds a window that freezes.
SANITIZER_SLOWDOWN = 3 if os.environ.get('PW_SANITIZED_PROGRAM') == '1' else 1
# The logical resolution the program is told to use, so that 100 % is a known size.
SCREEN_DPI = 96


class Failure(Exception):
    pass


def wait_for(what, timeout, probe, program=None):
    """Calls probe until it returns something true, failing after timeout seconds or as soon
    as the program has ended."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if program is not None and program.poll() is not None:
            raise Failure(f'the program ended (status {program.returncode}) while waiting for {what}')
        if time.monotonic() > deadline:
            raise Failure(f'no {what} after {timeout} s')
        time.sleep(0.2)


# The xdotool commands that only look: run again when a window went while they looked.
LOOKING_COMMANDS = ('search', 'getwindowname', 'getwindowgeometry', 'getwindowpid', 'getactivewindow')


def xdotool(*arguments):
    """xdotool's output, empty when it failed. A search that meets a window closing under it (a
    dialog just answered) fails with an X error and finds nothing, which would read as no window
    at all: a look that fails so is made again."""
    for _ in range(5):
        result = subprocess.run(['xdotool', *arguments], capture_output=True, text=True, timeout=30)
        if result.returncode == 0 or arguments[0] not in LOOKING_COMMANDS or 'X Error' not in result.stderr:
            break
    return result.stdout.strip() if result.returncode == 0 else ''


def program_environment(config=None):
    environment = dict(os.environ)
    environment['QT_QPA_PLATFORM'] = 'xcb'
    environment['QT_FONT_DPI'] = str(SCREEN_DPI)
    if config is not None:
        environment['XDG_CONFIG_HOME'] = str(config)
    return environment


def settings_without_welcome(args, work, name='settings-no-welcome', startup_action=None):
    """A settings folder of its own in which the welcome panel has been switched off (and the
    start-up action set, when given)."""
    config = work / name
    dump = subprocess.run([args.program, '--dump-defaults'], capture_output=True, text=True, timeout=120,
                          env=program_environment(config), check=True).stdout
    keys = [line.split('=', 1)[0] for line in dump.splitlines() if line.startswith('ShowWelcomeScreenAtStartup')]
    if len(keys) != 1:
        raise Failure(f'the registered defaults name {len(keys)} welcome switches')
    settings = f'[General]\n{keys[0]}=false\n'
    if startup_action is not None:
        if not any(line.startswith('StartupAction=') for line in dump.splitlines()):
            raise Failure('the registered defaults have no StartupAction')
        settings += f'StartupAction={startup_action}\n'
    (config / 'pagewick').mkdir(parents=True, exist_ok=True)
    (config / 'pagewick' / 'pagewick.ini').write_text(settings)
    return config


def settings_with(args, work, name, extra=''):
    """A settings folder of its own without the welcome panel, with the further lines of extra
    (such as 'AutosaveDelay=1\n') in its settings file."""
    config = settings_without_welcome(args, work, name)
    ini = config / 'pagewick' / 'pagewick.ini'
    ini.write_text(ini.read_text() + extra)
    return config


def autosaves(work):
    """The autosaves in the data folder that the checks give the program (check_on_display)."""
    return sorted((work / 'data' / 'pagewick' / 'autosave').glob('*.xml'))


def setting(config, key):
    """The value of a key in the settings file of the folder; None while it has none."""
    settings = config / 'pagewick' / 'pagewick.ini'
    for line in settings.read_text().splitlines() if settings.exists() else []:
        if line.startswith(f'{key}='):
            return line.split('=', 1)[1]
    return None


def start(args, work, config, files=(), name='pagewick.log', environment=None, open_files=None, file_size=None):
    """The program started on files with the settings folder config, its output in work/name,
    allowed open_files descriptors and files of file_size bytes at most when given (as a user's
    session allows them: `ulimit -n`, `ulimit -f`, soft limits it may raise); end it with stop()."""
    output = open(work / name, 'w')
    env = program_environment(config)
    env.update(environment or {})
    limits = [(kind, value) for kind, value in ((resource.RLIMIT_NOFILE, open_files),
                                                (resource.RLIMIT_FSIZE, file_size)) if value is not None]

    def limit():
        for kind, value in limits:
            resource.setrlimit(kind, (value, resource.getrlimit(kind)[1]))
    try:
        program = subprocess.Popen([args.program, *map(str, files)], stdout=output, stderr=subprocess.STDOUT,
                                   env=env, preexec_fn=limit if limits else None)
    except BaseException:
        output.close()
        raise
    program.log = output
    return program


def stop(process):
    """Kills a process of the check that is still running, waits for it and closes its output."""
    if process is not None and process.poll() is None:
        process.kill()
        process.wait()
    if process is not None and getattr(process, 'log', None) is not None:
        process.log.close()


@contextlib.contextmanager
def running_program(args, work, files=(), config=None, environment=None, name='pagewick.log', mode='w'):
    """The program started on files, its output in work/name (mode 'a' adds to it), with the
    settings folder config (by default one without the welcome panel) and the further environment
    variables given. Whatever is still running when the block ends, the program and the helper
    programs started for it (drag_source), is killed, and the output file closed."""
    if config is None:
        config = settings_without_welcome(args, work)
    output = open(work / name, mode)
    environment_of_program = program_environment(config)
    environment_of_program.update(environment or {})
    try:
        program = subprocess.Popen([args.program, *map(str, files)], stdout=output, stderr=subprocess.STDOUT,
                                   env=environment_of_program)
    except BaseException:
        output.close()
        raise
    program.log = output
    program.helpers = []
    try:
        yield program
    finally:
        for process in (program, *program.helpers):
            stop(process)
        for helper in program.helpers:
            helper.log.close()
        output.close()


def drag_source(args, work, program, picture, name='drag-source'):
    """Starts the small drag-source program (another program to drag from) on picture, its output
    in work/name.log, and waits for its window; it is stopped with the program. Returns the
    drag source and its window."""
    output = open(work / f'{name}.log', 'w')
    source = subprocess.Popen([args.drag_source, str(picture)], stdout=output, stderr=subprocess.STDOUT,
                              env=program_environment())
    source.log = output
    program.helpers.append(source)
    window = int(wait_for('the drag source window', WINDOW_TIMEOUT,
                          lambda: xdotool('search', '--onlyvisible', '--pid', str(source.pid)).split('\n')[0],
                          source))
    return source, window


def driver_dump(args, document, work):
    """The document as the driver reads its file."""
    steps = work / 'nothing.txt'
    steps.write_text('')
    return subprocess.run([args.driver, 'script', str(document), str(steps), '--dump'], check=True,
                          capture_output=True, text=True, timeout=120).stdout


def under_xvfb(args, script, tools=(), options=(), screen=SCREEN):
    """Runs the script again inside xvfb-run, on a display number of its own; tools are the
    further programs the check needs, options its further command-line options, screen the
    virtual server's screen when not the usual one."""
    missing = [tool for tool in ('xvfb-run', 'Xvfb', 'xauth', 'xdotool', 'xprop', *tools) if not shutil.which(tool)]
    if missing:
        raise Failure(f'{", ".join(missing)} not found: install them with tools/install-deps.sh')
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    command = [sys.executable, str(script), '--inside', '--program', args.program, '--driver', args.driver,
               '--work', args.work]
    for option in options:
        command += [f'--{option}', getattr(args, option.replace('-', '_'))]
    return xvfb_run(command, screen, work / 'xvfb.log')


def run_check(description, inside_display, script, say, tools=(), options=(), screen=SCREEN):
    """The command line of a check of the program: run under xvfb-run (on the screen given, when
    not the usual one), it runs itself again with --inside on the virtual display, where
    inside_display does the checking."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument('--program', required=True)
    parser.add_argument('--driver', required=True)
    parser.add_argument('--work', required=True)
    for option in options:
        parser.add_argument(f'--{option}', required=True)
    parser.add_argument('--inside', action='store_true', help=argparse.SUPPRESS)
    args = parser.parse_args()
    try:
        return inside_display(args) if args.inside else under_xvfb(args, script, tools, options, screen)
    except (Failure, subprocess.SubprocessError) as failure:
        say(f'FAILED: {failure}')
        return 1


@contextlib.contextmanager
def window_manager(work):
    """A small window manager (openbox) on the virtual display while the block runs: windows get
    frames, are placed and activated as on a desktop, so that what depends on a window's place on
    the screen is checked too. Its output goes to work/openbox.log."""
    if not shutil.which('openbox'):
        raise Failure('openbox not found: install it with tools/install-deps.sh')
    ready = (work / 'openbox-ready').resolve()
    ready.unlink(missing_ok=True)
    output = open(work / 'openbox.log', 'w')
    manager = subprocess.Popen(['openbox', '--sm-disable', '--startup', f'touch "{ready}"'], stdout=output,
                               stderr=subprocess.STDOUT)
    try:
        wait_for('the window manager', WINDOW_TIMEOUT, ready.exists, manager)
        yield manager
    finally:
        manager.terminate()
        try:
            manager.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            manager.kill()
            manager.wait()
        output.close()
