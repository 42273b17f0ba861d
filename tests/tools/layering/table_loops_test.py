#!/usr/bin/env python3
"""The arrow table's own rule: a table whose arrows come back to a folder fails, naming the loop;
a stack of layers, the repository's own table among them, passes."""
import unittest

from layering_support import REPO, faults_of
from layering import table_loops


class TableLoops(unittest.TestCase):
    # (the table, the loop it has; None for a stack)
    TABLES = [
        ('a:\nb: a\nc: a b\n', None),
        ('a: b\nb: a\n', 'a -> b -> a'),
        ('a:\nb: a c\nc: d\nd: b\n', 'b -> c -> d -> b'),
        # A folder's arrow to a parent reaches every folder under it.
        ('core:\ncore/low: core/high\ncore/high: core\n', 'core/high -> core/low -> core/high'),
        ((REPO / 'engine/source/layers.txt').read_text(), None),
    ]

    def test_a_table_with_a_loop_fails_and_a_stack_passes(self):
        for table, loop in self.TABLES:
            with self.subTest(table=table[:40]):
                found = faults_of(table_loops, {}, table=table)
                if loop is None:
                    self.assertEqual(found, [])
                else:
                    self.assertIn(f'the table loops: {loop}', found)


if __name__ == '__main__':
    unittest.main()
