#!/usr/bin/env python3
"""Checks the README as a newcomer meets it: it renders with pandoc without a warning (its
pictures found), and every command its "Command line" section shows runs as written.

In that section every fenced block carries a marker on the line before it:
  <!-- readme-check: run -->       each line is a command, run by bash from a folder whose
                                   `build` is the build folder, as from the top of a clone; a
                                   command must end with status 0. A line ending in `&` is left
                                   running. A start of the program with a document (no
                                   --headless) needs a display: the whole check then runs on a
                                   virtual one (xvfb-run -a), and a window titled with the
                                   document's name must show for that start.
  <!-- readme-check: synopsis -->  each line is a usage line of `pagewick --headless` or of a
                                   `pw_driver` verb: the verb and every option it names must be
                                   in that program's own usage text.
A block without a marker, or a section without a run block, fails the check: a command shown
must be a command checked.

Links to places in the README must lead to one of its headings.

--self-check plants faults in small copies (a broken command, a verb the driver lacks, a block
without a marker, a missing picture, a link to no heading, a warning of pandoc's) and fails
unless each is caught.

usage: check_readme_commands.py --readme README.md --build BUILD --work FOLDER [--self-check]
"""
import argparse
import os
import pathlib
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time
import zlib

SECTION = 'Command line'
MARKER = re.compile(r'^<!--\s*readme-check:\s*(run|synopsis)\s*-->\s*$')
# A loaded machine may take long to start the program or lay out a book.
COMMAND_TIMEOUT = 300
WINDOW_TIMEOUT = 120
# The virtual display's screen, as the end-to-end checks have it.
SCREEN = '-screen 0 1280x1024x24'


class Failure(Exception):
    pass


# ---------------------------------------------------------------- reading the README

def section_lines(text, title):
    """The lines of the level-2 section `title` (up to the next level-2 heading), each with its
    line number in the file."""
    lines = text.splitlines()
    start = None
    for number, line in enumerate(lines, 1):
        if line.startswith('## '):
            if start is not None:
                return [(n, lines[n - 1]) for n in range(start, number)]
            if line[3:].strip() == title:
                start = number + 1
    if start is None:
        raise Failure(f'the README has no "## {title}" section')
    return [(n, lines[n - 1]) for n in range(start, len(lines) + 1)]


def command_blocks(text):
    """The fenced blocks of the command-line section: (kind, [(line number, line)...]); kind is
    'run' or 'synopsis'. A block without a marker is a failure."""
    blocks = []
    marker = None
    fence = None
    body = []
    previous = ''
    for number, line in section_lines(text, SECTION):
        stripped = line.strip()
        if fence is None:
            if stripped.startswith('```') or stripped.startswith('~~~'):
                fence = stripped[:3]
                match = MARKER.match(previous)
                if match is None:
                    raise Failure(f'README line {number}: a block in "{SECTION}" without a '
                                  '"<!-- readme-check: run -->" or "<!-- readme-check: synopsis -->" marker')
                marker = match.group(1)
                body = []
            elif stripped:
                previous = stripped
        elif stripped.startswith(fence):
            blocks.append((marker, body))
            fence = None
            previous = ''
        else:
            body.append((number, line))
    if fence is not None:
        raise Failure(f'a block in "{SECTION}" is never closed')
    if not any(kind == 'run' for kind, _ in blocks):
        raise Failure(f'"{SECTION}" has no block of commands marked "<!-- readme-check: run -->"')
    return blocks


def commands_of(body):
    """The command lines of a block: (line number, line), comments and blank lines left out."""
    return [(number, line.strip()) for number, line in body if line.strip() and not line.strip().startswith('#')]


def words_of(line):
    return shlex.split(line, comments=True)


def in_background(words):
    return bool(words) and words[-1] == '&'


def opens_window(words):
    """A start of the desktop program with documents, not a headless one."""
    return bool(words) and os.path.basename(words[0]) == 'pagewick' and '--headless' not in words \
        and any(word.endswith('.pwd') for word in words)


def needs_display(blocks):
    return any(opens_window(words_of(line)) for kind, body in blocks if kind == 'run'
               for _, line in commands_of(body))


# ---------------------------------------------------------------- pandoc

def check_pandoc(readme):
    """GitHub's flavour with its pictures fetched, and pandoc's own reader, which warns about
    more (duplicate references among them): neither may warn."""
    if not shutil.which('pandoc'):
        raise Failure('pandoc not found: install it with tools/install-deps.sh')
    runs = [
        ['-f', 'gfm', '--self-contained', '--metadata', 'pagetitle=README', f'--resource-path={readme.parent}'],
        ['-f', 'markdown'],
    ]
    for options in runs:
        result = subprocess.run(['pandoc', *options, '-t', 'html', '--fail-if-warnings', str(readme), '-o', os.devnull],
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0 or result.stderr.strip():
            raise Failure(f'pandoc {" ".join(options[:2])} on {readme.name}: status {result.returncode}\n'
                          f'{result.stderr.strip()}')


def heading_id(title):
    """The anchor GitHub (and pandoc's gfm) gives a heading."""
    return re.sub(r'[^\w\- ]', '', title.strip().lower()).replace(' ', '-')


def check_anchors(text):
    """Every link to a place in the README leads to one of its headings: pandoc says nothing of
    a link to a heading renamed since."""
    outside_fences = re.sub(r'^```.*?^```', '', text, flags=re.M | re.S)
    headings = {heading_id(line.lstrip('#')) for line in outside_fences.splitlines() if re.match(r'#{1,6} ', line)}
    for anchor in re.findall(r'\]\(#([^)]+)\)', outside_fences):
        if anchor not in headings:
            raise Failure(f'a link to #{anchor}, which no heading of the README is')


# ---------------------------------------------------------------- running the commands

def xdotool_windows(name):
    result = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', re.escape(name)],
                            capture_output=True, text=True, timeout=30)
    return result.stdout.split() if result.returncode == 0 else []


def wait_for(what, timeout, probe, process=None):
    deadline = time.monotonic() + timeout
    while True:
        if probe():
            return
        if process is not None and process.poll() is not None:
            raise Failure(f'the command ended (status {process.returncode}) before {what}')
        if time.monotonic() > deadline:
            raise Failure(f'no {what} after {timeout} s')
        time.sleep(0.2)


def settings_without_welcome(program, config, environment):
    """The settings folder for the program's starts, with the welcome panel switched off so that
    the documents' windows are what shows."""
    dump = subprocess.run([str(program), '--dump-defaults'], capture_output=True, text=True, timeout=COMMAND_TIMEOUT,
                          env=environment)
    keys = [line.split('=', 1)[0] for line in dump.stdout.splitlines()
            if line.startswith('ShowWelcomeScreenAtStartup')]
    (config / 'pagewick').mkdir(parents=True, exist_ok=True)
    (config / 'pagewick' / 'pagewick.ini').write_text(''.join(f'[General]\n{key}=false\n' for key in keys[:1]))


def prepare_folder(build, work):
    """A fresh folder to run in, whose `build` is the build folder, with settings and data
    folders of its own: the commands meet neither the user's autosaves nor a program the user
    runs."""
    shutil.rmtree(work, ignore_errors=True)
    (work / 'clone').mkdir(parents=True)
    (work / 'clone' / 'build').symlink_to(build.resolve(), target_is_directory=True)
    environment = dict(os.environ)
    environment.pop('QT_QPA_PLATFORM', None)
    environment['XDG_CONFIG_HOME'] = str(work / 'config')
    environment['XDG_DATA_HOME'] = str(work / 'data')
    # The program's hand-over socket and temporary files stay in the work folder too.
    environment['TMPDIR'] = str(work / 'tmp')
    (work / 'tmp').mkdir()
    program = build / 'bin' / 'pagewick'
    if program.exists():
        settings_without_welcome(program, work / 'config', environment)
    return work / 'clone', environment


def document_of(words):
    return next(os.path.basename(word) for word in reversed(words) if word.endswith('.pwd'))


def run_block(body, clone, environment, log, started):
    for number, line in commands_of(body):
        words = words_of(line)
        shown = f'README line {number}: {line}'
        log.write(f'$ {line}\n')
        log.flush()
        if in_background(words):
            command = line[:line.rindex('&')]
            process = subprocess.Popen(['bash', '-c', command], cwd=clone, env=environment, stdout=log,
                                       stderr=subprocess.STDOUT, start_new_session=True)
            started.append(process)
            if opens_window(words):
                wait_for(f'window for {document_of(words)} ({shown})', WINDOW_TIMEOUT,
                         lambda: xdotool_windows(document_of(words)), process)
            continue
        try:
            result = subprocess.run(['bash', '-c', line], cwd=clone, env=environment, capture_output=True, text=True,
                                    timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f'{shown}\n  did not end within {COMMAND_TIMEOUT} s') from None
        log.write(result.stdout + result.stderr)
        if result.returncode != 0:
            raise Failure(f'{shown}\n  ended with status {result.returncode}:\n{result.stdout}{result.stderr}')
        if opens_window(words):
            wait_for(f'window for {document_of(words)} ({shown})', WINDOW_TIMEOUT,
                     lambda: xdotool_windows(document_of(words)))


def stop(started):
    """Ends what the check left running: each command's own process group, by its id, asked
    first and killed when it does not end."""
    for process in started:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def usage_text(command, environment):
    result = subprocess.run(command, capture_output=True, text=True, timeout=COMMAND_TIMEOUT, env=environment)
    return result.stdout + result.stderr


def check_synopsis(body, build, environment):
    """Each usage line names a verb and options the program's own usage has."""
    driver_usage = None
    for number, line in commands_of(body):
        words = line.split()
        shown = f'README line {number}: {line}'
        options = set(re.findall(r'--[a-z][a-z-]*', line))
        if words[0] == 'pw_driver':
            if driver_usage is None:
                driver_usage = usage_text([str(build / 'tools' / 'pw_driver')], environment)
            verb = words[1]
            usage_lines = [usage for usage in driver_usage.splitlines() if usage.split()[:1] == [verb]]
            if not usage_lines:
                raise Failure(f'{shown}\n  the driver has no verb "{verb}":\n{driver_usage}')
            known = set(re.findall(r'--[a-z][a-z-]*', ' '.join(usage_lines)))
        elif words[:2] == ['pagewick', '--headless']:
            known = set(re.findall(r'--[a-z][a-z-]*', usage_text([str(build / 'bin' / 'pagewick'), '--headless'],
                                                                   environment)))
        else:
            raise Failure(f'{shown}\n  a synopsis line is of "pagewick --headless" or of "pw_driver VERB"')
        if not options <= known:
            raise Failure(f'{shown}\n  options the program does not have: {", ".join(sorted(options - known))}')


def check_commands(readme, build, work):
    blocks = command_blocks(readme.read_text())
    clone, environment = prepare_folder(build, work)
    started = []
    with open(work / 'commands.log', 'w') as log:
        try:
            for kind, body in blocks:
                if kind == 'run':
                    run_block(body, clone, environment, log, started)
                else:
                    check_synopsis(body, build, environment)
        finally:
            stop(started)
            # The link back to the build folder goes, so that nothing walking the build folder
            # meets a loop.
            (clone / 'build').unlink()


def check(readme, build, work):
    check_pandoc(readme)
    check_anchors(readme.read_text())
    check_commands(readme, build, work)


# ---------------------------------------------------------------- the check of the check

FIXTURE_HEAD = '# Fixture\n\n![window](window.png)\n\n## Command line\n\n'
GOOD_RUN = ('<!-- readme-check: run -->\n```sh\n'
            'build/tools/pw_driver new --pages 2 one.pwd\n'
            'build/tools/pw_driver info one.pwd    # counts\n```\n\n')
GOOD_SYNOPSIS = '<!-- readme-check: synopsis -->\n```sh\npw_driver info IN\n```\n\n'
FIXTURE_TAIL = '## Next\n\nText.\n'

# Each planted fault, and what the check's report must say.
PLANTED = [
    ('a command that fails', GOOD_RUN.replace('info one.pwd', 'info two.pwd'), 'README line', 'pw_driver info two.pwd'),
    ('a verb the driver lacks', GOOD_RUN.replace('info one.pwd', 'explode one.pwd'), 'ended with status', 'explode'),
    ('a synopsis verb the driver lacks', GOOD_RUN + GOOD_SYNOPSIS.replace('info IN', 'explode IN'),
     'no verb', 'explode'),
    ('a synopsis option the driver lacks', GOOD_RUN + GOOD_SYNOPSIS.replace('info IN', 'info IN --fast'),
     'does not have', '--fast'),
    ('a block without a marker', GOOD_RUN + '```sh\nbuild/tools/pw_driver info one.pwd\n```\n\n', 'without a', ''),
    ('no run block at all', GOOD_SYNOPSIS, 'no block of commands', ''),
]


def write_png(path, width=4, height=4):
    """A small grey picture, written with the standard library."""
    def chunk(kind, data):
        return len(data).to_bytes(4, 'big') + kind + data + zlib.crc32(kind + data).to_bytes(4, 'big')
    rows = b''.join(b'\0' + b'\x80' * 3 * width for _ in range(height))
    header = width.to_bytes(4, 'big') + height.to_bytes(4, 'big') + bytes([8, 2, 0, 0, 0])
    path.write_bytes(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) +
                     chunk(b'IEND', b''))


def self_check(build, work):
    """Plants each fault in a small README and fails unless the check catches it; the same
    README without a fault passes."""
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    write_png(work / 'window.png')

    def outcome(name, text):
        readme = work / f'{name}.md'
        readme.write_text(text)
        try:
            check(readme, build, work / f'{name}-run')
            return None
        except Failure as failure:
            return str(failure)

    failures = []
    clean = outcome('clean', FIXTURE_HEAD + GOOD_RUN + GOOD_SYNOPSIS + FIXTURE_TAIL)
    if clean is not None:
        failures.append(f'the README without a fault failed: {clean}')
    planted = [(what, FIXTURE_HEAD + body + FIXTURE_TAIL, first, second) for what, body, first, second in PLANTED]
    planted.append(('a missing picture', FIXTURE_HEAD.replace('window.png', 'gone.png') + GOOD_RUN + FIXTURE_TAIL,
                    'pandoc', ''))
    planted.append(('a link to no heading', FIXTURE_HEAD + 'See [below](#the-next).\n\n' + GOOD_RUN + FIXTURE_TAIL,
                    'a link to #the-next', ''))
    planted.append(('a pandoc warning (a reference defined twice)',
                    FIXTURE_HEAD + 'See [the site][s].\n\n[s]: https://a.example\n[s]: https://b.example\n\n' +
                    GOOD_RUN + FIXTURE_TAIL, 'Duplicate link reference', ''))
    for number, (what, text, first, second) in enumerate(planted):
        report = outcome(f'planted-{number}', text)
        if report is None:
            failures.append(f'{what}: passed the check')
        elif first not in report or second not in report:
            failures.append(f'{what}: caught, but the report does not say "{first}" and "{second}":\n{report}')
        else:
            print(f'caught {what}: {report.splitlines()[0]}')
    for failure in failures:
        print(f'FAILED: {failure}')
    return 1 if failures else 0


# ---------------------------------------------------------------- command line

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--readme', required=True, type=pathlib.Path)
    parser.add_argument('--build', required=True, type=pathlib.Path)
    parser.add_argument('--work', required=True, type=pathlib.Path)
    parser.add_argument('--self-check', action='store_true')
    parser.add_argument('--inside', action='store_true', help=argparse.SUPPRESS)
    args = parser.parse_args()
    readme = args.readme.resolve()
    build = args.build.resolve()
    work = args.work.resolve()
    try:
        if args.self_check:
            return self_check(build, work)
        if not args.inside and needs_display(command_blocks(readme.read_text())):
            missing = [tool for tool in ('xvfb-run', 'Xvfb', 'xauth', 'xdotool') if not shutil.which(tool)]
            if missing:
                raise Failure(f'{", ".join(missing)} not found: install them with tools/install-deps.sh')
            work.mkdir(parents=True, exist_ok=True)
            return subprocess.run(['xvfb-run', '-a', '-e', str(work / 'xvfb.log'), '-s', SCREEN, sys.executable,
                                   __file__, '--inside', '--readme', str(readme), '--build', str(build),
                                   '--work', str(work)]).returncode
        check(readme, build, work)
    except Failure as failure:
        print(f'FAILED: {failure}')
        return 1
    print(f'{readme.name}: renders without a warning, and every command of "{SECTION}" ran')
    return 0


if __name__ == '__main__':
    sys.exit(main())
