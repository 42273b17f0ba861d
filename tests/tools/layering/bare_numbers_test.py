#!/usr/bin/env python3
"""The named lists' rule on the repository's own lists and one planted source: a bare number of a
named list, compared or handed to a call, fails; the same code with the name, or with a number of
no list, passes; a list that cannot be read fails."""
import unittest

from layering_support import faults_of, planted
from layering import bare_numbers

# The lists the rule reads.
LISTS = [name for rows in bare_numbers.DEF_LISTS.values() for name, _, _ in rows] + \
    [name for name, _ in bare_numbers.ENUM_LISTS.values()]
PLANTED = 'ui/window/Planted.cpp'


def faults(body, copies=LISTS):
    return faults_of(bare_numbers, {PLANTED: planted(body)}, copies)


class BareNumbers(unittest.TestCase):
    def test_a_bare_number_of_a_list_fails(self):
        cases = [
            ('bool f(int tag) { return tag == 5002; }', 'window tags'),
            ('bool f(const Scope& s) { return 1205 != s.tag; }', 'window tags'),
            ('void f(Manager& m) { m.sendPresentationCommand(4080); }', 'presentation commands'),
            ('void f(Context& c) { c.setTool(15); }', 'tools'),
            ('bool f(const Context& c) { return c.getToolId() == 30; }', 'tools'),
            ('bool f(int event) { return event >= 1 && event <= 8; }', 'tool events'),
            ('void f(Tool& t) { t.updateState(13, 0); }', 'tool events'),
            ('bool f(const Context& c) { return c.getEditMode() != 1; }', 'edit modes'),
            ('bool f(int quality) { return quality == 6; }', 'image qualities'),
            ('void f() { distribute(10); }', 'align modes'),
            ('void f(Commands& c) { c.exportPDF(2, QString()); }', 'PDF forms'),
        ]
        for body, kind in cases:
            with self.subTest(body=body):
                found = faults(body)
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(f'{PLANTED}:2:'), found)
                self.assertIn(kind, found[0])

    def test_names_and_numbers_of_no_list_pass(self):
        cases = [
            'bool f(int tag) { return tag == static_cast<int>(W::Cut); }',
            'void f(Context& c) { c.setTool(kTextToolId); }',
            'bool f(int count) { return count == 5002; }',
            'bool f(int tag) { return tag == 0; }',
            'bool f(int tag) { return tag == 3.5; }',
            'const char* f() { return "tag == 5002"; }',
            'int f(int tag) { return tag; } // tag == 5002',
            'void f(Context& c) { c.setZoom(4080); }',
        ]
        for body in cases:
            with self.subTest(body=body):
                self.assertEqual(faults(body), [])

    def test_a_list_that_cannot_be_read_fails(self):
        missing = LISTS[0]
        found = faults('int f() { return 1; }', [name for name in LISTS if name != missing])
        self.assertIn(f'{missing}: missing; the named lists are out of date', found)


if __name__ == '__main__':
    unittest.main()
