#!/usr/bin/env python3
"""The engine's identifier lists keep one macro form: a row in another macro fails, a Q7_ row,
a comment and a blank line pass, and a list outside the engine is not held to it."""
import unittest

from layering_support import faults_of
from layering import identifier_lists


class IdentifierLists(unittest.TestCase):
    # (the list, its rows, the line the check names; None when it passes)
    CASES = [
        ('engine/source/core_engine/commands/q7_ids.def', 'Q7_COMMAND(Cut, 5002)\nQ7_COMMAND(Copy, 5003)\n', None),
        ('engine/source/core_engine/commands/q7_ids.def', 'Q7_COMMAND(Cut, 5002)\nCOMMAND(Copy, 5003)\n', 2),
        ('engine/source/core_engine/commands/q7_ids.def', '// COMMAND(Old, 1)\n\nPW_COMMAND(Cut, 5002)\n', 3),
        ('engine/source/core_engine/commands/q7_ids.def', '  // rows: Q7_COMMAND(Name, value)\nQ7_COMMAND(A, 1)\n', None),
        ('ui/window/Tags.def', 'PW_WINDOW_TAG(Cut, 5002)\n', None),
    ]

    def test_a_row_in_another_form_fails(self):
        for path, rows, line in self.CASES:
            with self.subTest(rows=rows):
                found = faults_of(identifier_lists, {path: rows})
                if line is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f'{path}:{line}: the row is not in the Q7_ macro form'), found)


if __name__ == '__main__':
    unittest.main()
