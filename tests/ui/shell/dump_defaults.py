#!/usr/bin/env python3
"""Runs `pagewick --dump-defaults` and checks its lines: one key=value each, every key once,
the expected count, and the working units the locale should give."""
import argparse
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--count', type=int, required=True)
    parser.add_argument('--working-units', required=True)
    args = parser.parse_args()
    run = subprocess.run([args.program, '--dump-defaults'], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        sys.exit(f'exit status {run.returncode}: {run.stderr}')
    lines = run.stdout.splitlines()
    values = {}
    for line in lines:
        key, sep, value = line.partition('=')
        if not sep or not key:
            sys.exit(f'not a key=value line: {line!r}')
        if key in values:
            sys.exit(f'key listed twice: {key}')
        values[key] = value
    problems = []
    if len(lines) != args.count:
        problems.append(f'{len(lines)} defaults, expected {args.count}')
    if values.get('WorkingUnits') != args.working_units:
        problems.append(f'WorkingUnits={values.get("WorkingUnits")}, expected {args.working_units}')
    expected = {'StartupAction': '1', 'AutosaveDelay': '300', 'ImageDisplayQuality': '5',
                'ShowGrid': 'false', 'ShowRulers': 'true', 'DefaultFontSize': '12'}
    for key, value in expected.items():
        if values.get(key) != value:
            problems.append(f'{key}={values.get(key)}, expected {value}')
    if not any(key.startswith('ShowWelcomeScreenAtStartup') for key in values):
        problems.append('no welcome screen key')
    if not values.get('DefaultFontName'):
        problems.append('no default font name')
    if problems:
        sys.exit('\n'.join(problems) + '\n' + run.stdout)


if __name__ == '__main__':
    main()
