#!/usr/bin/env python3
"""The window's dispatch selects by named tags: a case on a bare number in a dispatching file
fails; a named case, a number in a comment, and a case in another file pass; a dispatching file
that is gone fails, so that the list is kept."""
import unittest

from layering_support import faults_of
from layering import dispatch_cases

FILES = dispatch_cases.DISPATCH_FILES


class DispatchCases(unittest.TestCase):
    # (the file, its body, the line the check names; None when it passes)
    CASES = [
        (FILES[0], 'switch (tag) {\ncase 5002:\n    cut();\n}\n', 2),
        (FILES[1], 'switch (tag) { case 0x10: break; }\n', 1),
        (FILES[2], 'switch (tag) {\ncase - 1 :\n    break;\n}\n', 2),
        (FILES[3], 'switch (tag) {\ncase W::Cut:\n    cut();\n}\n', None),
        (FILES[3], 'switch (tag) {\ncase W::Cut: // was case 5002:\n    cut();\n}\n', None),
        ('ui/window/Other.cpp', 'switch (n) { case 2: break; }\n', None),
    ]

    def test_a_case_on_a_bare_number_fails(self):
        for path, body, line in self.CASES:
            with self.subTest(path=path, body=body):
                files = {name: '' for name in FILES}
                files[path] = body
                found = faults_of(dispatch_cases, files)
                if line is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f'{path}:{line}: a case on a bare number'), found)

    def test_a_dispatching_file_that_is_gone_fails(self):
        files = {name: '' for name in FILES[1:]}
        self.assertEqual(faults_of(dispatch_cases, files),
                         [f'{FILES[0]}: missing; the list of dispatching files is out of date'])


if __name__ == '__main__':
    unittest.main()
