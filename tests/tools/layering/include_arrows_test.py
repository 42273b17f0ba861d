#!/usr/bin/env python3
"""The include rule on planted sources: every include follows the arrows of the table, the
engine and the application layer include no platform library, a private header stays in its
folder, and a relative include is checked where it leads."""
import unittest

from layering_support import faults_of
from layering import include_arrows


class IncludeArrows(unittest.TestCase):
    # (the including file, its include, what the fault says; None when the include is allowed)
    CASES = [
        ('engine/source/core_engine/text/q7_a.cpp', '#include "core_engine/geometry/q7_b.h"', None),
        ('engine/source/core_engine/geometry/q7_a.cpp', '#include "core_engine/text/q7_b.h"', 'not an allowed arrow'),
        ('engine/source/core_engine/geometry/q7_a.cpp', '#include "../text/q7_b.h"', 'not an allowed arrow'),
        ('engine/source/core_engine/text/q7_a.cpp', '#include "../geometry/q7_b.h"', None),
        ('engine/source/core_engine/geometry/q7_a.cpp', '#include "q7_beside.h"', None),
        ('engine/source/core_engine/geometry/q7_a.cpp', '#include <QString>', 'includes no platform library'),
        ('engine/source/application/q7_a.cpp', '#include <cairo.h>', 'includes no platform library'),
        ('engine/source/application/q7_a.cpp', '#include <vector>', None),
        ('engine/source/integration/q7_a.cpp', '#include <QString>', None),
        ('engine/source/core_engine/text/q7_a.cpp', '#include "core_engine/geometry/q7_clipper_p.h"',
         'private header'),
        ('engine/source/core_engine/geometry/q7_a.cpp', '#include "core_engine/geometry/q7_clipper_p.h"', None),
        ('ui/window/A.cpp', '#include "ui/widgets/B.h"', None),
        ('ui/widgets/A.cpp', '#include "ui/window/B.h"', 'not an allowed arrow'),
        ('ui/services/A.cpp', '#include "ui/documents/B.h"', 'not an allowed arrow'),
        ('uikit/A.cpp', '#include "ui/widgets/B.h"', 'not an allowed arrow'),
        ('ui/shell/A.cpp', '#include "application/q7_b.h"', None),
        ('ui/newfolder/A.cpp', '#include "ui/widgets/B.h"', 'not an allowed arrow'),
    ]

    def test_each_include_against_the_table(self):
        for path, include, fault in self.CASES:
            with self.subTest(path=path, include=include):
                found = faults_of(include_arrows, {path: include + '\n'})
                if fault is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f'{path}:1: '), found)
                    self.assertIn(fault, found[0])


if __name__ == '__main__':
    unittest.main()
