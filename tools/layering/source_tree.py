"""What the layering rules read: the sources of the engine and the desktop, each read once, with
its code (comments and literals blanked), its functions and its includes; and the arrow table."""
import bisect
import collections
import functools
import os
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import check_function_length  # noqa: E402  (its reading of C++: comments and strings blanked, functions found)

SOURCE_SUFFIXES = {'.h', '.hpp', '.cpp', '.cc', '.inl'}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
NAMESPACE = re.compile(r'\bnamespace\s+([\w:]+)\s*\{')
WORD = re.compile(r'[A-Za-z_]\w*')
STRING = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')
# The folders whose sources are read, each with the folder its includes are named from.
ROOTS = (('engine/source', 'engine/source'), ('ui', '.'), ('uikit', '.'))


def code_of(line):
    """The line without its comment and its string and character literals."""
    return STRING.sub('""', line).split('//', 1)[0]


# A text read again (the rules' tests plant one file beside the same copies, case after case) is
# not taken apart again.
@functools.lru_cache(maxsize=512)
def blanked(text):
    return check_function_length.blank_out(text)


@functools.lru_cache(maxsize=512)
def functions_of(text):
    return check_function_length.functions(text, blanked(text), qualified=True)


class Source:
    """One source file: its path from the repository's top (`shown`), its path as includes name
    it (`relative`), and what is read from it, each made on first need."""

    def __init__(self, path, relative, shown):
        self.path = path
        self.relative = relative
        self.shown = shown

    @functools.cached_property
    def text(self):
        return self.path.read_text(encoding='utf-8', errors='replace')

    @functools.cached_property
    def lines(self):
        return self.text.splitlines()

    @functools.cached_property
    def words(self):
        """Every word of the text, comments and literals included: a quick sieve before the code."""
        return set(WORD.findall(self.text))

    @functools.cached_property
    def namespaces(self):
        """The names of the namespaces the source opens (each part of a::b)."""
        return {part for spelled in NAMESPACE.findall(self.code) for part in spelled.split('::')}

    @functools.cached_property
    def code(self):
        return blanked(self.text)

    @functools.cached_property
    def functions(self):
        """(qualified name, first line, last line) of each function, lambdas outside functions
        included."""
        return functions_of(self.text)

    @functools.cached_property
    def line_starts(self):
        starts = [0]
        for line in self.lines:
            starts.append(starts[-1] + len(line) + 1)
        return starts

    def line_of(self, offset):
        return bisect.bisect_right(self.line_starts, offset)

    def function_at(self, number):
        """The innermost function holding the line: (name, first line, last line), or None."""
        holding = [f for f in self.functions if f[1] <= number <= f[2]]
        return min(holding, key=lambda f: f[2] - f[1]) if holding else None

    @functools.cached_property
    def includes(self):
        """(line number, '<' or '"', name) of each include."""
        found = []
        for number, line in enumerate(self.lines, 1):
            match = INCLUDE.match(line)
            if match:
                found.append((number, match.group(1), match.group(2)))
        return found


class SourceTree:
    """The repository's sources and arrow table, for every rule to share."""

    def __init__(self, repo, table_path=None):
        self.repo = pathlib.Path(repo)
        self.table_path = table_path or self.repo / 'engine' / 'source' / 'layers.txt'
        self._includers = {}

    @functools.cached_property
    def sources(self):
        found = []
        for base, top in ROOTS:
            folder = self.repo / base
            if not folder.is_dir():
                continue
            for path in sorted(folder.rglob('*')):
                if path.suffix in SOURCE_SUFFIXES and path.is_file():
                    found.append(Source(path, path.relative_to(self.repo / top), path.relative_to(self.repo).as_posix()))
        return found

    @functools.cached_property
    def pairs(self):
        """The sources by their path without its suffix: a header and its source."""
        found = {}
        for source in self.sources:
            found.setdefault(source.shown.rsplit('.', 1)[0], []).append(source)
        return found

    @functools.cached_property
    def include_graph(self):
        """For each source of the tree, the sources that include it directly (quoted includes,
        named from the include root or beside the includer)."""
        by_name = {str(s.relative): s.shown for s in self.sources}
        users = collections.defaultdict(set)
        for source in self.sources:
            for _, kind, name in source.includes:
                if kind != '"':
                    continue
                target = resolved(source.relative, name)
                if len(target.parts) == 1:
                    target = source.relative.parent / target
                shown = by_name.get(str(target))
                if shown is not None:
                    users[shown].add(source.shown)
        return users

    def includers(self, shown):
        """The sources that include the source, directly or through others."""
        if shown not in self._includers:
            seen, todo = set(), [shown]
            while todo:
                for user in self.include_graph.get(todo.pop(), ()):
                    if user not in seen:
                        seen.add(user)
                        todo.append(user)
            self._includers[shown] = seen
        return self._includers[shown]

    def under(self, folder):
        """The sources whose path from the top lies under the folder."""
        return [s for s in self.sources if s.shown.startswith(folder.rstrip('/') + '/')]

    @functools.cached_property
    def by_path(self):
        return {s.shown: s for s in self.sources}

    def source(self, shown):
        return self.by_path.get(shown)

    @functools.cached_property
    def table(self):
        return read_table(self.table_path)


def read_table(path):
    """The arrow table: each folder with the folders it may include besides itself."""
    table = {}
    for number, raw in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        folder, sep, rest = line.partition(':')
        if not sep:
            sys.exit(f'{path}:{number}: a row is "folder: allowed folders..."')
        table[folder.strip()] = set(rest.split())
    return table


def resolved(relative, name):
    """The included path as seen from the include root: relative paths are followed from the
    includer's folder."""
    target = pathlib.PurePosixPath(name)
    if target.parts[0] in ('.', '..'):
        return pathlib.PurePosixPath(os.path.normpath(relative.parent / target))
    return target


def loops(edges):
    """Each loop of a directed graph ({node: the nodes it leads to}) found by a walk from every
    node in order, as the path that closes it (a -> b -> a)."""
    found, state = [], {}

    def visit(node, path):
        state[node] = 'open'
        for next_node in sorted(edges.get(node, ())):
            if state.get(next_node) == 'open':
                found.append(path[path.index(next_node):] + [next_node])
            elif next_node not in state:
                visit(next_node, path + [next_node])
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return found
