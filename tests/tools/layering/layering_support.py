"""What the layering rules' tests share: a small tree of the repository's own lists and planted
sources, read as the check reads the repository, and the faults a rule finds there."""
import contextlib
import pathlib
import shutil
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(REPO / 'tools'))
from layering.source_tree import SourceTree  # noqa: E402


def planted(body):
    """A planted source: the body in the engine's namespace, starting on line 2."""
    return 'namespace Q7_NS {\n' + body + '\n}\n'


@contextlib.contextmanager
def tree_of(files, copies=(), table=None):
    """A tree of the repository's files named in `copies` and the planted `files` (path: text),
    with the repository's arrow table unless `table` gives one."""
    with tempfile.TemporaryDirectory() as folder:
        top = pathlib.Path(folder)
        for name in {'engine/source/layers.txt', *copies}:
            (top / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(REPO / name, top / name)
        if table is not None:
            (top / 'engine/source/layers.txt').write_text(table)
        for name, text in files.items():
            (top / name).parent.mkdir(parents=True, exist_ok=True)
            (top / name).write_text(text, encoding='utf-8')
        yield SourceTree(top)


def faults_of(rule, files, copies=(), table=None):
    """The lines the rule prints for the tree."""
    with tree_of(files, copies, table) as tree:
        return rule.faults(tree)
