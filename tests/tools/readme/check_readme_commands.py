#!/usr/bin/env python3
"""Checks the README as a newcomer meets it: it renders with pandoc without a warning (its
pictures found), every command it shows runs as written, and every section fits a screen.

Every code block of the README carries a marker on the line before it:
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
  <!-- readme-check: dry-run -->   each line is a command of the checkout's top (./run, ./test),
                                   run as written from the README's folder with `make` in its
                                   dry-run mode (make -n): the scripts, the make targets and
                                   the arguments they reach must exist, and nothing is built or
                                   installed (apt-get and sudo are refused).
A block without a marker, an indented block among them, fails the check: a command shown must be
a command checked. The "Command line" section must hold a run block.

No paragraph and no list item's own text runs over 12 lines (a line over 100 characters counts
as the lines it fills at that width; tables and code blocks are not prose). Links to places in
the README lead to one of its headings, and links to files lead to files that exist.

--self-check plants faults in small copies (a broken command, a verb the driver lacks, a block
without a marker, an indented block, a missing picture, a link to no heading or to no file, a
long paragraph and a long list item, a dry run of a missing script or target, a warning of
pandoc's) and fails unless each is caught.

usage: check_readme_commands.py --readme README.md --build BUILD --work FOLDER [--self-check]
"""
import argparse
import json
import os
import pathlib
import re
import shlex
import shutil
import signal
import subprocess
import sys
import textwrap
import time
import zlib

SECTION = 'Command line'
MARKER = re.compile(r'^<!--\s*readme-check:\s*(run|synopsis|dry-run)\s*-->\s*$')
MARKERS = ('"<!-- readme-check: run -->", "<!-- readme-check: synopsis -->" or '
           '"<!-- readme-check: dry-run -->"')
# The most lines a paragraph or a list item's own text may run to, and the width of a line.
MOST_LINES = 12
LINE_WIDTH = 100
# A loaded machine may take long to start the program or lay out a book.
COMMAND_TIMEOUT = 300
WINDOW_TIMEOUT = 120
# The virtual display's screen, as the end-to-end checks have it.
SCREEN = '-screen 0 1280x1024x24'


class Failure(Exception):
    pass


# ---------------------------------------------------------------- reading the README

def command_blocks(text):
    """The fenced blocks of the README: (kind, [(line number, line)...]); kind is 'run',
    'synopsis' or 'dry-run'. A block without a marker is a failure, and so is a "Command line"
    section without a run block."""
    blocks = []
    marker = None
    fence = None
    body = []
    previous = ''
    section = None
    sections_with_runs = set()
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if fence is None:
            if line.startswith('## '):
                section = line[3:].strip()
            if stripped.startswith('```') or stripped.startswith('~~~'):
                fence = stripped[:3]
                match = MARKER.match(previous)
                if match is None:
                    raise Failure(f'README line {number}: a code block without a {MARKERS} marker')
                marker = match.group(1)
                body = []
            elif stripped:
                previous = stripped
        elif stripped.startswith(fence):
            blocks.append((marker, body))
            if marker == 'run':
                sections_with_runs.add(section)
            fence = None
            previous = ''
        else:
            body.append((number, line))
    if fence is not None:
        raise Failure('a code block of the README is never closed')
    if SECTION not in sections_with_runs:
        raise Failure(f'"{SECTION}" has no block of commands marked "<!-- readme-check: run -->"')
    return blocks


def pandoc_code_blocks(readme):
    """The text of every code block pandoc finds in the README, fenced or indented, in order."""
    result = subprocess.run(['pandoc', '-f', 'gfm', '-t', 'json', str(readme)], capture_output=True, text=True,
                            timeout=120)
    if result.returncode != 0:
        raise Failure(f'pandoc -f gfm -t json on {readme.name}: status {result.returncode}\n{result.stderr.strip()}')
    found = []

    def walk(node):
        if isinstance(node, dict):
            if node.get('t') == 'CodeBlock':
                found.append(node['c'][1])
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(json.loads(result.stdout))
    return found


def check_every_block_marked(readme, blocks):
    """Every code block pandoc sees is one of the marked fenced blocks: an indented block (which
    takes no marker) is a command shown and not checked."""
    marked = [textwrap.dedent('\n'.join(line for _, line in body)).strip() for _, body in blocks]
    lines = readme.read_text().splitlines()
    for code in pandoc_code_blocks(readme):
        if code.strip() in marked:
            marked.remove(code.strip())
            continue
        first = code.strip().splitlines()[0]
        number = next((n for n, line in enumerate(lines, 1) if line.strip() == first.strip()), '?')
        raise Failure(f'README line {number}: a code block without a {MARKERS} marker (an indented block takes '
                      f'none: fence it and mark it): {first}')


# ---------------------------------------------------------------- prose that fits a screen

LIST_ITEM = re.compile(r'^\s*(?:[-*+]|\d+[.)])\s+')


def screen_lines(line):
    """The lines a line of the README fills at the house width."""
    return max(1, -(-len(line.rstrip()) // LINE_WIDTH))


def prose_units(text):
    """Each paragraph and each list item's own text, as (kind, first line number, lines it fills):
    a run of non-blank lines outside code blocks, tables, headings and comments, cut where a list
    item starts."""
    units = []
    fence = None
    in_comment = False
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if fence is not None:
            fence = None if stripped.startswith(fence) else fence
            continue
        if in_comment:
            in_comment = '-->' not in stripped
            continue
        if stripped.startswith(('```', '~~~')):
            fence, current = stripped[:3], None
            continue
        if stripped.startswith('<!--'):
            in_comment, current = '-->' not in stripped, None
            continue
        if not stripped or stripped.startswith(('|', '#')):
            current = None
            continue
        if current is None or LIST_ITEM.match(line):
            current = ['list item' if LIST_ITEM.match(line) else 'paragraph', number, 0]
            units.append(current)
        current[2] += screen_lines(line)
    return units


def check_prose(text):
    """No paragraph or list item runs over MOST_LINES lines: a section whose parts each fit a
    screen is read, a wall of text is skipped."""
    for kind, number, lines in prose_units(text):
        if lines > MOST_LINES:
            raise Failure(f'README line {number}: a {kind} of {lines} lines, more than {MOST_LINES}: split it, '
                          'or move its detail to docs/')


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


def check_file_links(readme):
    """Every link to a file of the checkout leads to a file that exists: pandoc does not look."""
    outside_fences = re.sub(r'^```.*?^```', '', readme.read_text(), flags=re.M | re.S)
    for target in re.findall(r'\]\(([^)#\s]+)(?:#[^)]*)?\)', outside_fences):
        if re.match(r'[a-z][a-z0-9+.-]*:', target):
            continue  # a web address, mail
        if not (readme.parent / target).exists():
            raise Failure(f'a link to {target}, which is no file beside the README')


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


def run_line(line, folder, environment, log, shown):
    """Runs a command line with bash in the folder; a failure or a hang names the README line."""
    try:
        result = subprocess.run(['bash', '-c', line], cwd=folder, env=environment, capture_output=True, text=True,
                                timeout=COMMAND_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f'{shown}\n  did not end within {COMMAND_TIMEOUT} s') from None
    log.write(result.stdout + result.stderr)
    if result.returncode != 0:
        raise Failure(f'{shown}\n  ended with status {result.returncode}:\n{result.stdout}{result.stderr}')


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
        run_line(line, clone, environment, log, shown)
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


# What a dry run puts first on the PATH: make that only says what it would do, and the installers
# refused, so that a script shown in the README runs as written and changes nothing.
DRY_RUN_TOOLS = {
    'make': '#!/bin/sh\nexec "{make}" -n "$@"\n',
    'apt-get': '#!/bin/sh\necho "the dry run does not install: apt-get $*" >&2\nexit 97\n',
    'sudo': '#!/bin/sh\necho "the dry run does not act as root: sudo $*" >&2\nexit 97\n',
}


def check_dry_run(body, top, work, log):
    """Runs each line from the README's folder with the dry-run tools first on the PATH."""
    make = shutil.which('make')
    if make is None:
        raise Failure('make not found: install it with tools/install-deps.sh')
    tools = work / 'dry-run-tools'
    tools.mkdir(parents=True, exist_ok=True)
    for name, script in DRY_RUN_TOOLS.items():
        (tools / name).write_text(script.format(make=make))
        (tools / name).chmod(0o755)
    environment = dict(os.environ)
    environment['PATH'] = f'{tools}{os.pathsep}{environment.get("PATH", "")}'
    for number, line in commands_of(body):
        log.write(f'$ {line}    (dry run)\n')
        run_line(line, top, environment, log, f'README line {number}: {line}    (as a dry run)')


def check_commands(readme, build, work, blocks):
    clone, environment = prepare_folder(build, work)
    started = []
    with open(work / 'commands.log', 'w') as log:
        try:
            for kind, body in blocks:
                if kind == 'run':
                    run_block(body, clone, environment, log, started)
                elif kind == 'synopsis':
                    check_synopsis(body, build, environment)
                else:
                    check_dry_run(body, readme.parent, work, log)
        finally:
            stop(started)
            # The link back to the build folder goes, so that nothing walking the build folder
            # meets a loop.
            (clone / 'build').unlink()


def check(readme, build, work):
    check_pandoc(readme)
    text = readme.read_text()
    check_anchors(text)
    check_file_links(readme)
    check_prose(text)
    blocks = command_blocks(text)
    check_every_block_marked(readme, blocks)
    check_commands(readme, build, work, blocks)


# ---------------------------------------------------------------- the check of the check

# A small README: a picture, two top commands shown for a dry run, a paragraph and a list item of
# the most lines allowed, links to a heading and to a file, and the command-line section.
FIXTURE_HEAD = ('# Fixture\n\n![window](window.png)\n\n'
                '## Two commands\n\n<!-- readme-check: dry-run -->\n```sh\n./run JOBS=2    # builds\n```\n\n' +
                ''.join(f'Line {k} of a paragraph that fits.\n' for k in range(1, 12)) +
                'See [the next section](#next) and [the picture](window.png).\n\n' +
                '- An item of twelve lines.\n' + ''.join(f'  Line {k} of it.\n' for k in range(2, 13)) +
                '  - A nested item, counted apart.\n\n'
                '## Command line\n\n')
GOOD_RUN = ('<!-- readme-check: run -->\n```sh\n'
            'build/tools/pw_driver new --pages 2 one.pwd\n'
            'build/tools/pw_driver info one.pwd    # counts\n```\n\n')
GOOD_SYNOPSIS = '<!-- readme-check: synopsis -->\n```sh\npw_driver info IN\n```\n\n'
FIXTURE_TAIL = '## Next\n\nText.\n'
# The fixture's top: scripts that call make as ./run and ./test do, and the make targets there are.
FIXTURE_FILES = {
    'run': '#!/usr/bin/env bash\nset -euo pipefail\ncd "$(dirname "$0")"\nexec make sample "$@"\n',
    'test': '#!/usr/bin/env bash\nset -euo pipefail\ncd "$(dirname "$0")"\nexec make absent "$@"\n',
    'install': '#!/usr/bin/env bash\nset -euo pipefail\napt-get install -y make\nexec make sample\n',
    'Makefile': 'sample:\n\trm -rf everything\n',
}
THIRTEEN = ''.join(f'Line {k} of a paragraph too long.\n' for k in range(1, 14))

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
    ('a block without a marker in another section', GOOD_RUN + '## Other\n\n```sh\nrm -rf build\n```\n\n',
     'without a', ''),
    ('an indented block', GOOD_RUN + 'Then:\n\n    build/tools/pw_driver info one.pwd\n\n', 'indented block',
     'pw_driver info one.pwd'),
    ('a paragraph of 13 lines', GOOD_RUN + THIRTEEN + '\n', 'a paragraph of 13 lines', ''),
    ('a list item of 13 lines', GOOD_RUN + '- ' + THIRTEEN + '- The next item.\n\n', 'a list item of 13 lines', ''),
    ('a paragraph on one line of 13 screens', GOOD_RUN + 'Word ' * 256 + '\n\n', 'of 13 lines', ''),
    ('a dry run of a script that is not there', GOOD_RUN + '<!-- readme-check: dry-run -->\n```sh\n./walk\n```\n\n',
     'as a dry run', './walk'),
    ('a dry run of a make target that is not there', GOOD_RUN + '<!-- readme-check: dry-run -->\n```sh\n./test\n```\n\n',
     'ended with status', 'absent'),
    ('a dry run that would install', GOOD_RUN + '<!-- readme-check: dry-run -->\n```sh\n./install\n```\n\n',
     'does not install', ''),
    ('a link to no file', GOOD_RUN + 'See [the tour](docs/gone.md).\n\n', 'a link to docs/gone.md', ''),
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
    for name, text in FIXTURE_FILES.items():
        (work / name).write_text(text)
        (work / name).chmod(0o755)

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
