#!/usr/bin/env python3
"""The layering check: every rule of tools/layering/ on the repository, each in a small module that
says what it holds (its docstring) and has its own table of tests in tests/tools/layering/:

  include_arrows        every #include follows the folder arrows of engine/source/layers.txt
  table_loops           the arrow table has no loop
  file_loops            the desktop folders' files include each other without a loop
  dispatch_cases        the window's dispatch selects by named tags, never a case on a number
  identifier_lists      the engine's identifier lists keep one macro form
  bare_numbers          no bare number of a named list is compared or handed on
  own_window            commands, tools and the context act in the window that asked
  desktop_front_window  nothing in the desktop acts on a window that did not ask

Prints one line per fault, then the notes of faults awaiting a mend, and exits 1 if any rule
found a fault.
"""
import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layering import (bare_numbers, desktop_front_window, dispatch_cases, file_loops, identifier_lists,  # noqa: E402
                      include_arrows, own_window, table_loops)
from layering.source_tree import SourceTree  # noqa: E402

RULES = (table_loops, include_arrows, file_loops, dispatch_cases, identifier_lists, bare_numbers, own_window,
         desktop_front_window)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--repo', type=pathlib.Path, required=True, help="the repository's top folder")
    parser.add_argument('--table', type=pathlib.Path, help='the arrow table (default: engine/source/layers.txt)')
    args = parser.parse_args()
    tree = SourceTree(args.repo, args.table)
    faults = [fault for rule in RULES for fault in rule.faults(tree)]
    for fault in faults:
        print(fault)
    for note in desktop_front_window.notes(tree):
        print(note)
    if faults:
        print(f'{len(faults)} include(s), case(s), row(s), number(s) or use(s) break the rules of {tree.table_path} '
              'and of the window commands')
        return 1
    print('every include follows the arrows')
    return 0


if __name__ == '__main__':
    sys.exit(main())
