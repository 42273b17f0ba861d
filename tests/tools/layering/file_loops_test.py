#!/usr/bin/env python3
"""The desktop folders' files include each other without a loop: a file and its header count as
one, a subfolder's files and the widget kit's are not held to it."""
import unittest

from layering_support import faults_of
from layering import file_loops


class FileLoops(unittest.TestCase):
    # (the files and their includes, the loop the folder has; None for none)
    CASES = [
        ({'ui/window/A.h': '#include "ui/window/B.h"\n', 'ui/window/B.h': '', 'ui/window/B.cpp': '#include "C.h"\n',
          'ui/window/C.h': ''}, None),
        ({'ui/window/A.h': '#include "ui/window/B.h"\n', 'ui/window/B.h': '',
          'ui/window/B.cpp': '#include "ui/window/A.h"\n'}, 'ui/window: its files include each other in a loop: A -> B -> A'),
        ({'ui/palettes/A.cpp': '#include "B.h"\n', 'ui/palettes/B.cpp': '#include "C.h"\n',
          'ui/palettes/C.h': '#include "ui/palettes/A.h"\n', 'ui/palettes/A.h': ''}, 'A -> B -> C -> A'),
        # A file and its own header are one.
        ({'ui/documents/A.cpp': '#include "ui/documents/A.h"\n', 'ui/documents/A.h': ''}, None),
        ({'uikit/A.cpp': '#include "uikit/B.h"\n', 'uikit/B.cpp': '#include "uikit/A.h"\n'},
         'uikit: its files include each other in a loop'),
        ({'ui/widgets/A.cpp': '#include "ui/widgets/B.h"\n', 'ui/widgets/B.cpp': '#include "ui/widgets/A.h"\n'}, None),
        ({'ui/window/sub/A.cpp': '#include "ui/window/sub/B.h"\n', 'ui/window/sub/B.cpp': '#include "A.h"\n'}, None),
    ]

    def test_a_loop_among_a_folders_files_fails(self):
        for files, loop in self.CASES:
            with self.subTest(files=sorted(files)):
                found = faults_of(file_loops, files)
                if loop is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(loop, found[0])


if __name__ == '__main__':
    unittest.main()
