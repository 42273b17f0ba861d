"""The arrow table of engine/source/layers.txt has no loop: a folder never may include, through
other folders, itself. A table without loops is a stack of layers, so no arrow can point up."""

from layering.source_tree import loops


def faults(tree):
    table = tree.table
    below = {folder: {t for a in allowed for t in table if t == a or t.startswith(a + '/')} - {folder}
             for folder, allowed in table.items()}
    return ['the table loops: ' + ' -> '.join(loop) for loop in loops(below)]
