#!/usr/bin/env python3
"""The layering check on a copy of the repository's lists with one planted source file: a bare
number of a named list, compared or handed to a call, fails it; the same code with the name, or
with a number of no list, passes."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = pathlib.Path(__file__).resolve().parents[3]
CHECKER = REPO / 'tools' / 'check_layering.py'
sys.path.insert(0, str(CHECKER.parent))
import check_layering  # noqa: E402

# What the check reads besides the planted file: the arrow table, the named lists and the files
# that dispatch the window's commands.
NEEDED = ['engine/source/layers.txt'] + [name for rows in check_layering.DEF_LISTS.values() for name, _, _ in rows] + \
    [name for name, _ in check_layering.ENUM_LISTS.values()] + list(check_layering.DISPATCH_FILES)

PLANTED = 'ui/window/Planted.cpp'


class BareNumbers(unittest.TestCase):
    def run_check(self, body):
        with tempfile.TemporaryDirectory() as folder:
            top = pathlib.Path(folder)
            for name in set(NEEDED):
                (top / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(REPO / name, top / name)
            (top / PLANTED).write_text('namespace Q7_NS {\n' + body + '\n}\n', encoding='utf-8')
            result = subprocess.run([sys.executable, str(CHECKER), '--repo', str(top)], capture_output=True, text=True)
            return result.returncode, result.stdout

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
                code, out = self.run_check(body)
                self.assertEqual(code, 1, out)
                self.assertIn(f'{PLANTED}:2:', out)
                self.assertIn(kind, out)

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
                code, out = self.run_check(body)
                self.assertEqual(code, 0, out)

    def test_the_repository_passes(self):
        result = subprocess.run([sys.executable, str(CHECKER), '--repo', str(REPO)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)


class WindowInFront(unittest.TestCase):
    """Commands, tools and the context act in the window that asked, never the one in front."""

    def run_check(self, planted, body):
        with tempfile.TemporaryDirectory() as folder:
            top = pathlib.Path(folder)
            for name in set(NEEDED):
                (top / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(REPO / name, top / name)
            (top / planted).parent.mkdir(parents=True, exist_ok=True)
            (top / planted).write_text('namespace Q7_NS {\n' + body + '\n}\n', encoding='utf-8')
            result = subprocess.run([sys.executable, str(CHECKER), '--repo', str(top)], capture_output=True, text=True)
            return result.returncode, result.stdout

    COMMANDS = 'engine/source/core_engine/commands/q7_planted.cpp'
    TOOLS = 'engine/source/core_engine/tools/q7_planted.cpp'
    PRESENTATION = 'engine/source/core_engine/presentation/q7_planted.cpp'
    WINDOW = 'ui/window/Planted.cpp'
    PALETTES = 'ui/palettes/Planted.cpp'

    def test_a_look_up_or_a_send_around_the_own_context_fails(self):
        cases = [
            (self.COMMANDS, 'void f(ApplicationManager_IF& m) { m.getCurrentPC()->setZoom(100); }', 'window in front'),
            (self.TOOLS, 'void f(ApplicationManager_IF* m) { m->getCurrentPC(); }', 'window in front'),
            (self.TOOLS, 'void f() { actingPresentationContext()->setTool(kTextToolId); }', 'window in front'),
            (self.TOOLS, 'void f(ApplicationManager_IF* app, Cmd c) { app->sendPCDocCommand(std::move(c)); }',
             'application manager'),
            (self.TOOLS, 'void f(ApplicationManager_IF& app, Stream s) { app.addDocCommand(std::move(s)); }',
             'application manager'),
            (self.TOOLS, 'void f(DocPresentationContext* c, Cmd s) { c->getDocument()->executeCommand(std::move(s)); }',
             "document's history"),
            (self.TOOLS, 'void f(Document* document, Stream& s, Cmd c) { document->executeStreamStep(s, c, k); }',
             "document's history"),
            (self.PRESENTATION, 'void f(ApplicationManager_IF* app) { app->sendPresentationCommand(kZoom); }',
             'application manager'),
            (self.PRESENTATION, 'bool f(ApplicationManager_IF* app) { return app->getCurrentPC() == this; }',
             'window in front'),
            (self.PRESENTATION, 'void f(Document& document) { document.addCommand(nullptr); }', "document's history"),
            # A window's keys, bars and controls: the window in front is not always theirs.
            (self.WINDOW, 'void f(long c) { if (auto* m = applicationManager()) m->sendPresentationCommand(c); }',
             'application manager'),
            (self.WINDOW, 'void f(Cmd c) { applicationManager()->executePresentationCommand(std::move(c)); }',
             'application manager'),
            (self.WINDOW, 'void f(ApplicationManager_IF& app, Cmd c) { app.sendPCDocCommand(std::move(c)); }',
             'application manager'),
            (self.WINDOW, 'void f(ApplicationManager_IF* app, Stream s) { app->addDocCommand(std::move(s)); }',
             'application manager'),
        ]
        for planted, body, kind in cases:
            with self.subTest(planted=planted, body=body):
                code, out = self.run_check(planted, body)
                self.assertEqual(code, 1, out)
                self.assertIn(f'{planted}:2:', out)
                self.assertIn(kind, out)

    def test_the_own_context_and_the_application_wide_services_pass(self):
        cases = [
            (self.TOOLS, 'void f(DocPresentationContext& c, Cmd s) { c.sendDocCommand(std::move(s)); }'),
            (self.TOOLS, 'void f(DocPresentationContext& c, Stream& s, Cmd t) { c.sendStreamStep(s, std::move(t), k); }'),
            (self.TOOLS, 'void f(Tool& t) { t.sendCommand([] { return make(); }); }'),
            (self.TOOLS, 'void f(DocCMDStream_IF& s, Document& d, Cmd c) { s.addCommand(std::move(c), d, true); }'),
            (self.TOOLS, 'double f() { return applicationManager()->getEngineDefaults().spreadSpacingFactor; }'),
            (self.TOOLS, 'void f() { q7Log("sendPCDocCommand() INVALID"); } // getCurrentPC()'),
            (self.PRESENTATION, 'void f(ApplicationManager_IF& app, Context& c) { app.releasePC(c); }'),
            # Commands may ask for the acting context: that is the one whose scope made them.
            (self.COMMANDS, 'void f() { actingPresentationContext()->setZoom(100); }'),
            (self.WINDOW, 'void f(Context& c, long id) { c.runPresentationCommand(makePresentationCommand(id)); }'),
            (self.WINDOW, 'AppRuntimeConfig& f() { return applicationManager()->getAppRuntimeConfig(); }'),
            (self.WINDOW, 'void f() { q7Log("sendPresentationCommand() NONE"); } // addDocCommand(s)'),
            # The palettes follow the window in front by design.
            (self.PALETTES, 'void f(ApplicationManager_IF* app, Cmd c) { app->sendPCDocCommand(std::move(c)); }'),
        ]
        for planted, body in cases:
            with self.subTest(planted=planted, body=body):
                code, out = self.run_check(planted, body)
                self.assertEqual(code, 0, out)


if __name__ == '__main__':
    unittest.main()
