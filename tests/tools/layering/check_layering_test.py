#!/usr/bin/env python3
"""The layering check as CTest runs it: the repository passes, and a tree with a fault of any one
rule fails with that rule's line and the count, run from the command line."""
import subprocess
import sys
import unittest

from layering_support import REPO, planted, tree_of
from layering import bare_numbers, dispatch_cases

CHECKER = REPO / 'tools' / 'check_layering.py'
# What a small tree needs for every rule to read it: the named lists, the dispatching files and the
# application manager the desktop's uses of the window in front are found from.
NEEDED = [name for rows in bare_numbers.DEF_LISTS.values() for name, _, _ in rows] + \
    [name for name, _ in bare_numbers.ENUM_LISTS.values()] + list(dispatch_cases.DISPATCH_FILES) + \
    [f'engine/source/application/q7_application_manager.{suffix}' for suffix in ('h', 'cpp')]


def run(repo):
    result = subprocess.run([sys.executable, str(CHECKER), '--repo', str(repo)], capture_output=True, text=True)
    return result.returncode, result.stdout


class TheCheck(unittest.TestCase):
    def test_the_repository_passes(self):
        code, out = run(REPO)
        self.assertEqual(code, 0, out)
        self.assertEqual(out, 'every include follows the arrows\n')

    def test_a_fault_of_any_rule_fails_the_run(self):
        cases = [
            ({}, None),
            ({'engine/source/core_engine/geometry/q7_a.cpp': '#include <QString>\n'}, 'includes no platform library'),
            ({'ui/window/Planted.cpp': planted('bool f(int tag) { return tag == 5002; }')}, 'window tags'),
            ({'engine/source/core_engine/tools/q7_a.cpp': planted('void f(ApplicationManager_IF* m) { m->getCurrentPC(); }')},
             'looks up the window in front'),
            ({'ui/shell/Planted.cpp': planted('void f(long id) { applicationManager()->sendPresentationCommand(id); }')},
             'application manager'),
        ]
        for files, fault in cases:
            with self.subTest(fault=fault):
                with tree_of(files, NEEDED) as tree:
                    code, out = run(tree.repo)
                if fault is None:
                    self.assertEqual((code, out), (0, 'every include follows the arrows\n'))
                    continue
                self.assertEqual(code, 1, out)
                lines = out.splitlines()
                self.assertEqual(len(lines), 2, out)
                self.assertIn(fault, lines[0])
                self.assertTrue(lines[1].startswith('1 include(s), case(s), row(s), number(s) or use(s) break'), out)


if __name__ == '__main__':
    unittest.main()
