#!/usr/bin/env python3
"""The layering check on a copy of the repository's lists with one planted source file: a bare
number of a named list, compared or handed to a call, fails it; the same code with the name, or
with a number of no list, passes. Commands, tools and the desktop act on the window that asked:
each way of reaching the window in front fails the check, but where it is named as deliberate."""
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
    SHELL = 'ui/shell/Planted.cpp'
    SERVICES = 'ui/services/Planted.cpp'
    WIDGETS = 'ui/widgets/Planted.h'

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
        ]
        for planted, body in cases:
            with self.subTest(planted=planted, body=body):
                code, out = self.run_check(planted, body)
                self.assertEqual(code, 0, out)

    # The ways the desktop reaches the window in front, one planted line each, and the line the
    # check names (the body starts on line 2).
    FRONT_WINDOW = [
        (WINDOW, 'void f() { applicationManager()->getCurrentPC()->setZoom(100); }', 2, 'window in front'),
        (WINDOW, 'void f(Cmd c) { currentDocument()->executeCommand(std::move(c)); }', 2, 'window in front'),
        (WINDOW, 'void f(Cmd c) { actingPresentationContext()->sendDocCommand(std::move(c)); }', 2, 'acting scope'),
        (WINDOW, 'void f(long id)\n{\n    auto send = &ApplicationManager_IF::sendPresentationCommand;\n'
                 '    (applicationManager()->*send)(id);\n}', 4, 'application manager'),
        (WINDOW, 'void f(ApplicationManager_IF* m, long id)\n{\n    m->sendPresentationCommand\n        (id);\n}', 4,
         'application manager'),
        (SHELL, 'void f(long id) { applicationManager()->sendPresentationCommand(id); }', 2, 'application manager'),
        (SERVICES, 'void f(ApplicationManager_IF* app, Cmd c) { app->sendPCDocCommand(std::move(c)); }', 2,
         'application manager'),
        (WINDOW, 'void f(long c) { if (auto* m = applicationManager()) m->sendPresentationCommand(c); }', 2,
         'application manager'),
        (WINDOW, 'void f(Cmd c) { applicationManager()->executePresentationCommand(std::move(c)); }', 2,
         'application manager'),
        (WINDOW, 'void f(ApplicationManager_IF* app, Stream s) { app->addDocCommand(std::move(s)); }', 2,
         'application manager'),
        # Kept, handed on, reached by a pointer, split over lines, from any folder of the desktop.
        (WINDOW, 'void f()\n{\n    applicationManager()\n        ->getCurrentPC()\n        ->setZoom(100);\n}', 5,
         'window in front'),
        (WINDOW, 'Context* f() { return applicationManager()->getCurrentPC(); }', 2, 'window in front'),
        (WIDGETS, 'inline void f(ApplicationManager_IF& m) { if (auto* pc = m.getCurrentPC()) pc->setZoom(1); }', 2,
         'window in front'),
        (SERVICES, 'void f(Cmd c) { Document* d = currentDocument(); d->executeCommand(std::move(c)); }', 2,
         'window in front'),
        (SHELL, 'auto f() { return &ApplicationManager_IF::getCurrentPC; }', 2, 'window in front'),
        (PALETTES, 'void f(ApplicationManager_IF* app, Cmd c) { app->sendPCDocCommand(std::move(c)); }', 2,
         'application manager'),
        (PALETTES, 'void f(Context& own) { { ActingContext acting(own); } actingPresentationContext()->setZoom(1); }', 2,
         'acting scope'),
        (WINDOW, 'void f() { const auto later = [] { actingPresentationContext()->setZoom(1); }; later(); }', 2,
         'acting scope'),
        (WINDOW, 'void f(Context& own)\n{\n    ActingContext acting(own);\n'
                 '    QTimer::singleShot(0, [] { actingPresentationContext()->setZoom(1); });\n}', 5, 'acting scope'),
        # A use named in the list is named by its file and its function, not by its file alone.
        ('ui/window/SpellingPanel.cpp', 'Context* DesktopSpelling::another() { return applicationManager()->getCurrentPC(); }',
         2, 'window in front'),
    ]

    def test_the_desktop_acting_on_the_window_in_front_fails(self):
        for planted, body, line, kind in self.FRONT_WINDOW:
            with self.subTest(planted=planted, body=body):
                code, out = self.run_check(planted, body)
                self.assertEqual(code, 1, out)
                self.assertIn(f'{planted}:{line}:', out)
                self.assertIn(kind, out)

    def test_the_own_window_a_test_and_the_named_uses_pass(self):
        cases = [
            (self.WINDOW, 'void f(Context& own, Cmd c)\n{\n    ActingContext acting(own);\n'
                          '    actingPresentationContext()->sendDocCommand(std::move(c));\n}'),
            (self.SHELL, 'void f(Context* own) { std::optional<ActingContext> a; if (own) a.emplace(*own); '
                         'send(actingPresentationContext()); }'),
            (self.WINDOW, 'void f(Context& own)\n{\n    QTimer::singleShot(0, [&own] {\n        ActingContext acting(own);\n'
                          '        if (own.ready()) {\n            actingPresentationContext()->setZoom(1);\n        }\n'
                          '    });\n}'),
            (self.WINDOW, 'bool f(Context& own) { auto* m = applicationManager(); '
                          'return m != nullptr && m->getCurrentPC() == &own; }'),
            (self.SERVICES, 'bool f(Context& own) { return &own != applicationManager()->getCurrentPC(); }'),
            (self.PALETTES, 'bool f() { if (applicationManager()->getCurrentPC()) return true; return !currentDocument(); }'),
            (self.PALETTES, 'class P {\n    Document* currentDocument() const;\n};\n'
                            'Document* P::currentDocument() const { return m_document; }'),
            (self.WIDGETS, 'inline void f() { q7Log("getCurrentPC()->setZoom(1)"); } // sendPresentationCommand(1)'),
            (self.SHELL, 'void f(Context& c, long id) { c.runPresentationCommand(makePresentationCommand(id)); }'),
            (self.SERVICES, 'AppRuntimeConfig& f() { return applicationManager()->getAppRuntimeConfig(); }'),
            # The named uses: the Spelling panel and the shared palettes follow the window in front.
            ('ui/window/SpellingPanel.cpp',
             'DocPresentationContext* DesktopSpelling::currentContext()\n{\n'
             '    ApplicationManager_IF* manager = applicationManager();\n'
             '    return manager != nullptr ? dynamic_cast<DocPresentationContext*>(manager->getCurrentPC()) : nullptr;\n}'),
            ('ui/palettes/PaletteControls.cpp',
             'void sendToCurrentDocument(std::unique_ptr<DocCMD_IF> command)\n{\n'
             '    if (ApplicationManager_IF* manager = applicationManager())\n'
             '        manager->sendPCDocCommand(std::move(command));\n}'),
        ]
        for planted, body in cases:
            with self.subTest(planted=planted, body=body):
                code, out = self.run_check(planted, body)
                self.assertEqual(code, 0, out)

    def test_a_named_use_that_is_gone_fails(self):
        code, out = self.run_check('ui/window/SpellingPanel.cpp',
                                   'DocPresentationContext* DesktopSpelling::currentContext() { return m_own; }')
        self.assertEqual(code, 1, out)
        self.assertIn('DesktopSpelling::currentContext is named in FRONT_WINDOW_USES', out)

    def test_every_named_use_has_a_reason_and_a_file(self):
        for table in (check_layering.FRONT_WINDOW_USES, check_layering.AWAITING_MEND):
            for (relative, name), reason in table.items():
                with self.subTest(file=relative, function=name):
                    self.assertTrue((REPO / relative).is_file())
                    self.assertTrue(relative.startswith('ui/'))
                    self.assertGreater(len(reason.split()), 8)


if __name__ == '__main__':
    unittest.main()
