"""The files of each desktop folder (but the widget kit's) include each other without a loop (a
file and its header count as one): what a window's parts need of the window they learn through an
interface."""
import pathlib

from layering.source_tree import loops

LOOP_FREE_FOLDERS = ('uikit', 'ui/services', 'ui/documents', 'ui/palettes', 'ui/window', 'ui/shell')


def uses_of(tree, folder):
    """For each file stem of the folder (not its subfolders), the stems of the folder it includes."""
    uses = {}
    for source in tree.under(folder):
        if source.path.parent != tree.repo / folder:
            continue
        stem = source.path.stem
        for _, kind, name in source.includes:
            target = pathlib.PurePosixPath(name)
            if kind == '"' and str(target.parent) in (folder, '.') and target.stem != stem:
                uses.setdefault(stem, set()).add(target.stem)
    return uses


def faults(tree):
    return [f'{folder}: its files include each other in a loop: ' + ' -> '.join(loop)
            for folder in LOOP_FREE_FOLDERS for loop in loops(uses_of(tree, folder))]
