#!/usr/bin/env python3
"""Runs the program's headless document verbs as a user's scripts would: a new facing-page
document saved, checked with xmllint and opened again; a newer file refused; an autosave left
alone while the process writing it runs; an autosave left by a process killed with SIGKILL
recovered by the next start with its edit; the temporary file of a save killed before its commit
left by a start that opens another document and removed by one that opens that document, which
leaves files that only look like one and a file an old journal of saves under way names; and a
start whose data folder holds pipes and a folder nobody may read ends as it would without them.

usage: documents_program.py --program PAGEWICK --probe AUTOSAVE_PROBE --save-probe SAVE_PROBE
                            --work FOLDER
"""
import argparse
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys


def run(command, env, expect):
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300)
    if result.returncode != expect:
        sys.exit(f'{command}: exit {result.returncode}, expected {expect}\n{result.stderr}')
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--probe', required=True)
    parser.add_argument('--save-probe', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_DATA_HOME=str(work / 'data'))

    out = work / 'out.xml'
    run([args.program, '--headless', '--new', '--pages', '3', '--facing', '--save', str(out)], env, 0)
    if shutil.which('xmllint'):
        run(['xmllint', '--noout', str(out)], env, 0)
    again = work / 'again.xml'
    run([args.program, '--headless', '--open', str(out), '--save', str(again)], env, 0)
    body = re.search(r'<Body[^>]*no_of_pages="(\d+)"[^>]*facing_pages="(\d)"', again.read_text())
    if not body or body.group(1) != '3' or body.group(2) != '1':
        sys.exit(f'the saved document does not open to 3 facing pages: {body and body.groups()}')

    run([args.program, '--headless', '--new', '--pages', '0', '--save', str(work / 'none.xml')], env, 1)
    if (work / 'none.xml').exists():
        sys.exit('a refused page count wrote a file')

    newer = work / 'newer.xml'
    newer.write_text(out.read_text().replace('year="2026"', 'year="2099"'))
    refused = run([args.program, '--headless', '--answer', 'decline', '--open', str(newer)], env, 1)
    if 'error 259' not in refused.stderr or 'newer than this version' not in refused.stderr:
        sys.exit(f'the newer file was not refused with its reason:\n{refused.stderr}')

    probe = subprocess.Popen([args.probe, '0.2', 'Edited before the crash'], env=env, stdout=subprocess.PIPE,
                             text=True)
    line = probe.stdout.readline()
    if not line.startswith('autosaved '):
        probe.kill()
        sys.exit(f'the probe wrote no autosave: {line!r}')
    # While the probe runs its autosave is its own: another start neither offers nor takes it.
    live = run([args.program, '--headless', '--recover', '--answer', 'ok'], env, 1)
    if 'no autosaved document to recover' not in live.stderr or 'Found Autosaved Document' in live.stderr:
        probe.kill()
        sys.exit(f'the running probe\'s autosave was offered:\n{live.stderr}')
    if not pathlib.Path(line.split(' ', 1)[1].strip()).exists():
        probe.kill()
        sys.exit('the running probe\'s autosave went when another start looked at it')
    probe.send_signal(signal.SIGKILL)
    probe.wait(timeout=60)
    recovered = work / 'recovered.xml'
    result = run([args.program, '--headless', '--recover', '--answer', 'ok', '--save', str(recovered)], env, 0)
    if 'Found Autosaved Document' not in result.stderr:
        sys.exit(f'the autosave was not offered:\n{result.stderr}')
    if 'Edited before the crash' not in recovered.read_text():
        sys.exit('the recovered document lost the edit')
    if any((work / 'data' / 'pagewick' / 'autosave').glob('*.xml')):
        sys.exit('the autosave stayed after the recovered document was saved')

    killed = work / 'killed.xml'
    shutil.copyfile(out, killed)
    before = set(work.iterdir())
    probe = subprocess.Popen([args.save_probe, str(killed)], env=env, stdout=subprocess.PIPE, stdin=subprocess.PIPE,
                             text=True)
    line = probe.stdout.readline()
    probe.send_signal(signal.SIGKILL)
    probe.wait(timeout=60)
    left = [path for path in set(work.iterdir()) - before if 'killed.xml' in path.name]
    if line.strip() != 'writing' or len(left) != 1:
        sys.exit(f'the killed save left no temporary file: {line!r}, {left}')
    # What only looks like it: a file of the same name in another folder, and a link of its look.
    elsewhere = work / 'elsewhere'
    elsewhere.mkdir()
    (elsewhere / left[0].name).write_text('no save made this')
    precious = work / 'precious.txt'
    precious.write_text('the user\'s own')
    link = left[0].with_name(left[0].name[:-1] + ('2' if left[0].name[-1] == '1' else '1'))
    link.symlink_to(precious)
    # The file named by an entry of the journal an earlier version kept of its saves under way.
    journal = work / 'data' / 'pagewick' / 'saves-under-way'
    journal.mkdir(parents=True, exist_ok=True)
    status = precious.stat()
    path = bytes(precious)
    (journal / '999999-abcdefabcdef.entry').write_bytes(
        b'pagewick save temporary 1\npid 999999\ndevice %d\ninode %d\npath %d\n%s\n'
        % (status.st_dev, status.st_ino, len(path), path))

    # A start that opens another document leaves the killed save's temporary: it is not its own.
    run([args.program, '--headless', '--open', str(out)], env, 0)
    if not left[0].exists():
        sys.exit('a start that opened another document removed the killed save\'s temporary file')
    run([args.program, '--headless', '--open', str(killed)], env, 0)
    if left[0].exists():
        sys.exit('opening the document left the killed save\'s temporary file')
    run([args.program, '--headless', '--open', str(killed), '--save', str(killed)], env, 0)
    if not (elsewhere / left[0].name).exists() or not link.is_symlink():
        sys.exit('a start or a save removed a file that only looks like a temporary')
    if not precious.exists() or precious.read_text() != 'the user\'s own':
        sys.exit('a start or a save removed the file an old journal entry named')
    if not killed.read_text().startswith('<?xml'):
        sys.exit('the document was not saved whole')

    # Whatever else lies in the data folder cannot hold a start: pipes where an autosave, its
    # origin and its lock would be, a folder nobody may read, a pipe in the old journal.
    autosave = work / 'data' / 'pagewick' / 'autosave'
    autosave.mkdir(parents=True, exist_ok=True)
    stuck = autosave / 'Stuck-00000000-0000-4000-8000-000000000000.xml'
    stuck.write_text('an autosave whose companions are pipes')
    for pipe in (autosave / 'Pipe-00000000-0000-4000-8000-000000000001.xml', stuck.with_name(stuck.name + '.origin'),
                 stuck.with_name(stuck.name + '.lock'), journal / '1-pipepipepipe.entry',
                 work / 'data' / 'pagewick' / 'pipe'):
        os.mkfifo(pipe)
    for closed in (work / 'data' / 'pagewick' / 'closed', autosave / 'closed.xml'):
        closed.mkdir()
        closed.chmod(0)
    try:
        result = subprocess.run([args.program, '--headless', '--recover', '--answer', 'ok'], env=env,
                                capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        sys.exit('a start hung on a pipe or a closed folder in the data folder')
    finally:
        for closed in (work / 'data' / 'pagewick' / 'closed', autosave / 'closed.xml'):
            closed.chmod(0o755)
    if result.returncode != 1 or 'no autosaved document to recover' not in result.stderr:
        sys.exit(f'a start with pipes in the data folder: exit {result.returncode}\n{result.stderr}')
    run([args.program, '--headless', '--new', '--save', str(work / 'beside-pipes.xml')], env, 0)
    print('documents_program: all checks passed')


if __name__ == '__main__':
    main()
