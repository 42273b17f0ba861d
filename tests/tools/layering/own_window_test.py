#!/usr/bin/env python3
"""Commands, tools and the presentation context act in the window that asked, on one planted
source each: a look-up of the window in front, a send through the application manager and a
call into a document's history around the context fail where they are barred; the own context,
the acting one for a command, and the application-wide services pass. The window's command table
goes through its own scope."""
import unittest

from layering_support import faults_of, planted
from layering import own_window

COMMANDS = 'engine/source/core_engine/commands/q7_planted.cpp'
TOOLS = 'engine/source/core_engine/tools/q7_planted.cpp'
PRESENTATION = 'engine/source/core_engine/presentation/q7_planted.cpp'
TABLE = own_window.COMMAND_TABLE


class OwnWindow(unittest.TestCase):
    # (the planted file, its body, what the fault says; the body starts on line 2)
    FAULTS = [
        (COMMANDS, 'void f(ApplicationManager_IF& m) { m.getCurrentPC()->setZoom(100); }', 'window in front'),
        (COMMANDS, 'void f() { if (auto* pc = currentPresentationContext()) pc->setZoom(1); }', 'window in front'),
        (TOOLS, 'void f(ApplicationManager_IF* m) { m->getCurrentPC(); }', 'window in front'),
        (TOOLS, 'void f() { actingPresentationContext()->setTool(kTextToolId); }', 'window in front'),
        (TOOLS, 'void f(ApplicationManager_IF* app, Cmd c) { app->sendPCDocCommand(std::move(c)); }',
         'application manager'),
        (TOOLS, 'void f(ApplicationManager_IF& app, Stream s) { app.addDocCommand(std::move(s)); }',
         'application manager'),
        (TOOLS, 'void f(DocPresentationContext* c, Cmd s) { c->getDocument()->executeCommand(std::move(s)); }',
         "document's history"),
        (TOOLS, 'void f(Document* document, Stream& s, Cmd c) { document->executeStreamStep(s, c, k); }',
         "document's history"),
        (PRESENTATION, 'void f(ApplicationManager_IF* app) { app->sendPresentationCommand(kZoom); }',
         'application manager'),
        (PRESENTATION, 'bool f(ApplicationManager_IF* app) { return app->getCurrentPC() == this; }',
         'window in front'),
        (PRESENTATION, 'void f(Document& document) { document.addCommand(nullptr); }', "document's history"),
        (PRESENTATION, 'void f(Document& document) { document.undo(); }', "document's history"),
        (TABLE, 'void f(Cmd c) { applicationManager()->sendPCDocCommand(std::move(c)); }', 'around its own scope'),
        (TABLE, 'Document* f(ApplicationManagerImpl* m) { return m->currentDocument(); }', 'around its own scope'),
    ]
    PASSES = [
        (TOOLS, 'void f(DocPresentationContext& c, Cmd s) { c.sendDocCommand(std::move(s)); }'),
        (TOOLS, 'void f(DocPresentationContext& c, Stream& s, Cmd t) { c.sendStreamStep(s, std::move(t), k); }'),
        (TOOLS, 'void f(Tool& t) { t.sendCommand([] { return make(); }); }'),
        (TOOLS, 'void f(DocCMDStream_IF& s, Document& d, Cmd c) { s.addCommand(std::move(c), d, true); }'),
        (TOOLS, 'double f() { return applicationManager()->getEngineDefaults().spreadSpacingFactor; }'),
        (TOOLS, 'void f() { q7Log("sendPCDocCommand() INVALID"); } // getCurrentPC()'),
        (PRESENTATION, 'void f(ApplicationManager_IF& app, Context& c) { app.releasePC(c); }'),
        # Commands may ask for the acting context: that is the one whose scope made them.
        (COMMANDS, 'void f() { actingPresentationContext()->setZoom(100); }'),
        (TABLE, 'void f(const Scope& s, Cmd c) { s.context().sendDocCommand(std::move(c)); }'),
    ]

    def test_a_look_up_or_a_send_around_the_own_context_fails(self):
        for path, body, kind in self.FAULTS:
            with self.subTest(path=path, body=body):
                found = faults_of(own_window, {path: planted(body)})
                self.assertTrue(found, body)
                self.assertTrue(all(f.startswith(f'{path}:2:') for f in found), found)
                self.assertTrue(any(kind in f for f in found), found)

    def test_the_own_context_and_the_application_wide_services_pass(self):
        for path, body in self.PASSES:
            with self.subTest(path=path, body=body):
                self.assertEqual(faults_of(own_window, {path: planted(body)}), [])

    def test_the_acting_contexts_own_module_may_fall_back_to_the_window_in_front(self):
        body = 'Context* f() { return applicationManager()->getCurrentPC(); }'
        self.assertEqual(faults_of(own_window, {own_window.FRONT_WINDOW_FALLBACK: planted(body)}), [])


if __name__ == '__main__':
    unittest.main()
