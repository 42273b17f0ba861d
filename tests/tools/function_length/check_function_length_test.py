#!/usr/bin/env python3
"""The function-length check on planted sources: what it counts as a function and its lines (a lambda
outside every function included), that a function one line over the limit fails the run while one
at the limit passes, that every folder of the product is measured and the tests and benchmarks are
not, and that only the Unicode generator's own tables are passed over."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

REPO = pathlib.Path(__file__).resolve().parents[3]
CHECKER = REPO / 'tools' / 'check_function_length.py'
sys.path.insert(0, str(CHECKER.parent))
import check_function_length  # noqa: E402
import gen_unicode_tables  # noqa: E402


def body(lines):
    """Statements filling the given number of lines."""
    return ''.join(f'    total += {k};\n' for k in range(lines))


# The folders a planted path may start from; any other path is under engine/source.
TOP_FOLDERS = ('engine', 'ui', 'uikit', 'tools', 'tests', 'bench')


def lengths(text):
    return {name: last - first + 1 for name, first, last in check_function_length.functions(text)}


class WhatIsCounted(unittest.TestCase):
    def test_a_function_runs_from_its_name_to_its_closing_brace(self):
        text = ('namespace Q7_NS {\n'
                'std::optional<int>\n'
                'measured(int a,\n'
                '         int b)\n'
                '{\n' + body(3) + '}\n'
                '}\n')
        self.assertEqual(lengths(text), {'measured': 7})

    def test_what_stands_inside_a_function_counts_with_it(self):
        text = ('int outer()\n{\n'
                '    const auto step = [&](int k) {\n' + body(4) + '    };\n'
                '    struct Local { int f() { return 1; } };\n'
                '    if (x) {\n        // a brace in a comment {\n        s = "}{";\n        c = \'{\';\n    }\n'
                '    return 4\'000;\n'
                '}\n')
        self.assertEqual(lengths(text), {'outer': 16})

    def test_constructors_members_operators_and_templates_are_functions(self):
        text = ('class Box : public Base {\n'
                'public:\n'
                '    Box() : m_a{1}, m_b(2) {}\n'
                '    int size() const { return m_a; }\n'
                '    bool operator==(const Box&) const = default;\n'
                '    Box& operator=(const Box& other)\n    {\n        return *this;\n    }\n'
                '    std::array<int, kCount()> m_values{};\n'
                '    int m_a{0};\n'
                '};\n'
                'template <class T>\n    requires std::is_arithmetic_v<T>\n'
                'auto twice(T value) -> T\n{\n    return value * 2;\n}\n'
                'Box::Box(int a, std::string reason = {})\n    : m_a{a}\n    , m_b{reason.size()}\n{\n' + body(2) + '}\n')
        self.assertEqual(lengths(text), {'Box': 1, 'size': 1, 'operator=': 4, 'twice': 4, 'Box::Box': 7})

    def test_tables_and_values_outside_functions_are_not_functions(self):
        text = ('namespace {\n'
                'const int kTable[] = {\n' + ''.join(f'    {k},\n' for k in range(200)) + '};\n'
                'enum class Kind : int {\n    A,\n    B,\n};\n'
                'struct Pair {\n    int a;\n    int b;\n} kPair{1, 2};\n'
                '} // namespace\n'
                'extern "C" {\nint exported(void) { return 0; }\n}\n')
        self.assertEqual(lengths(text), {'exported': 1})


    def test_a_lambda_outside_every_function_is_a_function(self):
        # Kept in a variable, handed to a call, in a table's rows and in a class's member: each
        # runs from its introducer to its closing brace, and what is inside it counts with it.
        text = ('namespace {\n'
                'const auto kMade = [] {\n' + body(200) + '    return 1;\n}();\n'
                'const bool kAdded = registry().add(7,\n    [](const Context& c) -> bool\n    {\n'
                '        if (c.ready()) {\n' + body(3) + '        }\n        return true;\n    });\n'
                'const Services kServices{\n    .open = &openFile,\n'
                '    .make = []<class T>(T v) mutable noexcept(false) {\n' + body(2) + '    },\n'
                '    .rows = {{1, [](int k) { return k; }}},\n};\n'
                '} // namespace\n'
                'struct Holder {\n    std::function<void()> m_run = [this] {\n' + body(4) + '    };\n'
                '    int& operator[](std::size_t i) { return m_values[i]; }\n'
                '    [[nodiscard]] int size() const { return 3; }\n'
                '    int m_values[3]{1, 2, 3};\n};\n'
                'int kPlain[] {4, 5};\n')
        self.assertEqual(lengths(text), {'lambda in kMade': 203, 'lambda in kAdded': 9, 'lambda in make': 4,
                                         'lambda in kServices': 1, 'lambda in m_run': 6, 'operator[]': 1, 'size': 1})

    def test_a_lambda_inside_a_function_counts_with_it_alone(self):
        text = ('void outer()\n{\n    const auto inner = [] {\n' + body(4) + '    };\n    inner();\n}\n'
                'const auto kOuter = [] {\n    auto inner = [] { return 1; };\n    return inner();\n}();\n')
        self.assertEqual(lengths(text), {'outer': 10, 'lambda in kOuter': 4})


class TheLimit(unittest.TestCase):
    def run_check(self, files):
        """The check's run on a tree of the planted files (their paths under engine/source, or from
        the repository's top when they start with one of the top folders)."""
        with tempfile.TemporaryDirectory() as folder:
            top = pathlib.Path(folder)
            for name, text in files.items():
                path = top / name if name.split('/')[0] in TOP_FOLDERS else top / 'engine' / 'source' / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text, encoding='utf-8')
            result = subprocess.run([sys.executable, str(CHECKER), '--repo', str(top)], capture_output=True, text=True)
            return result.returncode, result.stdout

    def function(self, name, lines):
        """A function of exactly `lines` lines."""
        return f'void {name}()\n{{\n' + body(lines - 3) + '}\n'

    def test_one_line_over_the_limit_fails_and_the_limit_passes(self):
        at_limit = self.function('atLimit', check_function_length.LIMIT)
        over = self.function('over', check_function_length.LIMIT + 1)
        self.assertEqual(lengths(at_limit), {'atLimit': check_function_length.LIMIT})
        code, out = self.run_check({'core_engine/a.cpp': at_limit})
        self.assertEqual((code, out), (0, ''))
        code, out = self.run_check({'core_engine/a.cpp': at_limit, 'integration/b.cpp': '\n' + over})
        self.assertEqual(code, 1)
        self.assertEqual(out, f'engine/source/integration/b.cpp:2: over is {check_function_length.LIMIT + 1} '
                              f'lines long, more than {check_function_length.LIMIT}\n')

    def test_only_the_generators_own_tables_are_not_looked_at(self):
        over = self.function('over', 400)
        header = gen_unicode_tables.HEADER.format(source='LineBreak.txt 5.1.0')
        table = 'core_engine/unicode/' + gen_unicode_tables.OUTPUT_NAMES[1]
        code, out = self.run_check({table: header + over, 'core_engine/small.cpp': self.function('small', 5)})
        self.assertEqual((code, out), (0, ''))
        # Any other comment, another file under the generator's header, or its header further
        # down: the file is the engine's own and is counted.
        counted = [
            {'core_engine/table.cpp': '// Tables the generator reads.\n' + over},
            {'core_engine/table.cpp': '// Generated by tools/gen.py. Do not edit.\n' + over},
            {'core_engine/made.cpp': '// Written by the layout team, 2009.\n' + over},
            {'core_engine/made.cpp': '/* written by hand */\n' + over},
            {'core_engine/unicode/q7_other_table.cpp': header + over},
            {table: '// The line-break classes.\n' + header + over},
            {table: header.replace('Do not edit', 'Edit freely') + over},
        ]
        for files in counted:
            name, text = next(iter(files.items()))
            with self.subTest(file=name, opening=text.splitlines()[0]):
                code, out = self.run_check(files)
                self.assertEqual(code, 1, out)
                self.assertIn('over is 400 lines long', out)

    def test_every_kind_of_long_function_fails_the_run(self):
        # Seven functions of 163 lines: each is named in the run's report.
        long = body(160)
        files = {
            'core_engine/a.cpp': 'void plain()\n{\n' + long + '}\n',
            'core_engine/b.cpp': 'Box::Box(int a)\n    : m_a(a)\n{\n' + body(159) + '}\n',
            'core_engine/c.h': 'struct Box {\n    int member()\n    {\n' + long + '    }\n};\n',
            'core_engine/d.h': 'template <class T>\nT twice(T v)\n{\n' + long + '}\n',
            'core_engine/e.cpp': 'namespace {\nconst auto kBuilt = [] {\n' + body(161) + '}();\n}\n',
            'core_engine/f.cpp': '// Written by the layout team.\nint written()\n{\n' + long + '}\n',
            'core_engine/g.cpp': 'const Table kTable{\n    .run = [](int k) {\n' + body(161) + '    },\n};\n',
        }
        code, out = self.run_check(files)
        self.assertEqual(code, 1)
        for name in ('plain', 'Box::Box', 'member', 'twice', 'lambda in kBuilt', 'written', 'lambda in run'):
            self.assertIn(f' {name} is 163 lines long', out)
        self.assertEqual(len(out.splitlines()), 7, out)

    def test_every_product_folder_is_measured_and_the_tests_are_not(self):
        # A function of 163 lines in each folder of the product fails the run, named by its path;
        # the same function in a test or a benchmark is not the product's and is not measured.
        long = 'void planted()\n{\n' + body(160) + '}\n'
        measured = ['ui/window/Planted.cpp', 'ui/shell/Planted.h', 'uikit/Planted.cpp', 'tools/pw_planted.cpp',
                    'tools/script/pw_planted_verbs.cpp', 'engine/source/application/q7_planted.cpp',
                    'engine/source/integration/canvas/q7_planted.cpp']
        not_measured = ['tests/ui/window/Planted_test.cpp', 'bench/planted_bench.cpp', 'tools/planted.py']
        small = {'core_engine/small.cpp': self.function('small', 5)}
        for name in measured + not_measured:
            with self.subTest(file=name):
                code, out = self.run_check({**small, name: long})
                if name in measured:
                    self.assertEqual(code, 1, out)
                    self.assertEqual(out, f'{name}:1: planted is 163 lines long, more than {check_function_length.LIMIT}\n')
                else:
                    self.assertEqual((code, out), (0, ''))

    def test_no_function_at_all_is_an_error(self):
        code, out = self.run_check({'core_engine/empty.cpp': '// nothing\n'})
        self.assertEqual(code, 1)
        self.assertIn('no function found', out)


if __name__ == '__main__':
    unittest.main()
