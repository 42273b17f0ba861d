"""The window's command dispatch and menu building select by named tags, never by a `case` on a
bare number, so that a reader sees which command a branch is for."""
import re

# The files that dispatch the window's commands and build its menus and bars.
DISPATCH_FILES = ('ui/window/WindowCommandTable.cpp', 'ui/window/WindowCommands.cpp',
                  'ui/window/WindowMenus.cpp', 'ui/window/WindowBars.cpp')
BARE_CASE = re.compile(r'\bcase\s+[-+]?\s*(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\s*:')


def faults(tree):
    found = []
    for name in DISPATCH_FILES:
        path = tree.repo / name
        if not path.is_file():
            found.append(f'{name}: missing; the list of dispatching files is out of date')
            continue
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            if BARE_CASE.search(line.split('//', 1)[0]):
                found.append(f'{name}:{number}: a case on a bare number; name the tag ({line.strip()})')
    return found
