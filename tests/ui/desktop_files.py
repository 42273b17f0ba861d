#!/usr/bin/env python3
"""Checks that the desktop's launcher entry and the document MIME type fit the program and
its files: the entry starts the installed program with the files it is given and claims the
MIME type, and the MIME type recognises a document the engine writes, by its extension and by
its root element and namespace.

usage: desktop_files.py --desktop FILE --mime FILE --program NAME --driver PW_DRIVER --work FOLDER
"""
import argparse
import configparser
import pathlib
import shlex
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

MIME_NS = '{http://www.freedesktop.org/standards/shared-mime-info}'
MAIN_CATEGORIES = {'AudioVideo', 'Audio', 'Video', 'Development', 'Education', 'Game', 'Graphics',
                   'Network', 'Office', 'Science', 'Settings', 'System', 'Utility'}


def desktop_problems(path, program, mime_type):
    entry = configparser.ConfigParser(interpolation=None, delimiters=('=',))
    entry.optionxform = str
    entry.read(path, encoding='utf-8')
    if 'Desktop Entry' not in entry:
        return ['no [Desktop Entry] group']
    values = entry['Desktop Entry']
    problems = []
    if values.get('Type') != 'Application':
        problems.append(f'Type is {values.get("Type")!r}, not Application')
    if not values.get('Name'):
        problems.append('no Name')
    command = shlex.split(values.get('Exec', ''))
    if not command or command[0] != program or not {'%f', '%F', '%u', '%U'} & set(command[1:]):
        problems.append(f'Exec {values.get("Exec")!r} does not start {program} with the chosen files')
    if mime_type not in values.get('MimeType', '').split(';'):
        problems.append(f'MimeType does not list {mime_type}')
    if not MAIN_CATEGORIES & set(values.get('Categories', '').split(';')):
        problems.append('Categories name no main category')
    return problems


def mime_problems(mime, document):
    mime_type = mime.find(f'{MIME_NS}mime-type')
    problems = []
    globs = [g.get('pattern') for g in mime_type.findall(f'{MIME_NS}glob')]
    if not any(pathlib.PurePath(document.name).match(g) for g in globs):
        problems.append(f'no glob of {globs} matches {document.name}')
    root_tag = ElementTree.parse(document).getroot().tag
    roots = ['{%s}%s' % (r.get('namespaceURI'), r.get('localName')) for r in mime_type.findall(f'{MIME_NS}root-XML')]
    if root_tag not in roots:
        problems.append(f'the document\'s root {root_tag} is not among the root-XML entries {roots}')
    parents = [p.get('type') for p in mime_type.findall(f'{MIME_NS}sub-class-of')]
    if 'application/xml' not in parents:
        problems.append('the type is not a kind of application/xml')
    return problems


def main():
    parser = argparse.ArgumentParser()
    for option in ('--desktop', '--mime', '--program', '--driver', '--work'):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    document = work / 'desktop files.pwd'
    subprocess.run([args.driver, 'new', str(document)], check=True, timeout=120)

    mime = ElementTree.parse(args.mime).getroot()
    mime_type = mime.find(f'{MIME_NS}mime-type').get('type')
    problems = [f'{args.desktop}: {p}' for p in desktop_problems(args.desktop, args.program, mime_type)]
    problems += [f'{args.mime}: {p}' for p in mime_problems(mime, document)]
    for problem in problems:
        print(f'desktop_files: {problem}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
