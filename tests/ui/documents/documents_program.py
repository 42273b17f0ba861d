#!/usr/bin/env python3
"""Runs the program's headless document verbs as a user's scripts would: a new facing-page
document saved, checked with xmllint and opened again; a newer file refused; an autosave left
alone while the process writing it runs; an autosave left by a process killed with SIGKILL
recovered by the next start with its edit; and the temporary file of a save killed before its
commit removed by the next start, which leaves a file that only looks like one.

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
    killed.write_text('the file as last saved')
    probe = subprocess.Popen([args.save_probe, str(killed)], env=env, stdout=subprocess.PIPE, stdin=subprocess.PIPE,
                             text=True)
    line = probe.stdout.readline()
    probe.send_signal(signal.SIGKILL)
    probe.wait(timeout=60)
    left = [path for path in work.glob('killed.xml.*') if re.fullmatch(r'killed\.xml\.[A-Za-z0-9]{6}', path.name)]
    if line.strip() != 'writing' or len(left) != 1:
        sys.exit(f'the killed save left no temporary file: {line!r}, {left}')
    lookalike = work / 'killed.xml.AbC123'
    lookalike.write_text('no save made this')
    run([args.program, '--headless', '--open', str(out)], env, 0)
    if left[0].exists():
        sys.exit('the next start left the killed save\'s temporary file')
    if not lookalike.exists() or killed.read_text() != 'the file as last saved':
        sys.exit('the next start removed or changed a file that no save of its left')
    print('documents_program: all checks passed')


if __name__ == '__main__':
    main()
