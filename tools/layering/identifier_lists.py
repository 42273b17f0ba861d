"""The engine's identifier lists (*.def) write every row in the engine's one macro form,
Q7_NAME(Name, value)."""
import re

DEF_ROW = re.compile(r'^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(')


def faults(tree):
    found = []
    for path in sorted((tree.repo / 'engine' / 'source').rglob('*.def')):
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            row = DEF_ROW.match(line.split('//', 1)[0])
            if row and not row.group(1).startswith('Q7_'):
                found.append(f'{path.relative_to(tree.repo)}:{number}: the row is not in the Q7_ macro form '
                             f'({line.strip()})')
    return found
