"""Every #include under engine/source, ui and uikit follows the folder arrows of
engine/source/layers.txt.

A quoted include names a path from engine/source ("core_engine/geometry/q7_path.h"), a file of
the including folder ("q7_curve_p.h") or, rarely, a path relative to the includer ("../x.h"),
which is checked where it leads. The engine (core_engine) and application/ never include a
platform library's header, and a folder's private header (*_p.h) is included only from its own
folder."""
import re

from layering.source_tree import resolved

# Headers of the platform libraries, which only integration/, ui/ and uikit/ may include.
PLATFORM = re.compile(r'^(Q[A-Z][A-Za-z]*|Qt[A-Za-z]*/|cairo|ft2build\.h|freetype|fontconfig/|'
                      r'lcms2|poppler|glib|gtk|hunspell|cups/)')
# The folders that stay free of platform libraries (besides their own table rows).
PLATFORM_FREE = ('core_engine', 'application')


def owner(table, relative):
    """The longest table folder that holds the path, or the path's own folder when none does."""
    parts = relative.parts[:-1]
    for end in range(len(parts), 0, -1):
        candidate = '/'.join(parts[:end])
        if candidate in table:
            return candidate
    return '/'.join(parts)


def faults(tree):
    table = tree.table
    found = []
    for source in tree.sources:
        folder = owner(table, source.relative)
        allowed = table.get(folder, set())
        platform_free = any(folder == f or folder.startswith(f + '/') for f in PLATFORM_FREE)
        for number, kind, name in source.includes:
            where = f'{source.shown}:{number}'
            if kind == '<':
                if platform_free and PLATFORM.match(name):
                    found.append(f'{where}: {folder} -> <{name}>: {folder} includes no platform library')
                continue
            target_path = resolved(source.relative, name)
            if len(target_path.parts) == 1:
                continue  # a file beside the includer
            target = owner(table, target_path)
            if target_path.stem.endswith('_p') and target_path.parent != source.relative.parent:
                found.append(f'{where}: {folder} -> "{name}": a private header is used only in its own folder')
                continue
            if target == folder or any(target == a or target.startswith(a + '/') for a in allowed):
                continue
            found.append(f'{where}: {folder} -> {target} ("{name}") is not an allowed arrow')
    return found
