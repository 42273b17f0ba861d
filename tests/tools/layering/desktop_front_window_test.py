#!/usr/bin/env python3
"""The desktop rule on the repository's application layer and its deliberate uses (the palettes,
the spread gallery, the Spelling panel, the command table) with one planted source: every way of
reaching the window in front from a window fails, through the manager, a look-up kept or acted
on, the acting window outside a real scope, an allowed helper, a second kind of use inside an
allowed function, or a new wrapper of the application layer; the own window, a test of the front
one and the allowed uses pass; an allowance no use needs fails."""
import unittest

from layering_support import REPO, faults_of, planted, tree_of
from layering import desktop_front_window, desktop_front_window_uses


def files_of(*folders):
    return [p.relative_to(REPO).as_posix() for folder in folders for p in sorted((REPO / folder).glob('*'))
            if p.suffix in ('.h', '.cpp')]


# The application manager the uses are found from; the helpers allowed to use the window in
# front; and the whole of the application layer and the desktop's allowed places.
MANAGER = ['engine/source/application/q7_application_manager.h', 'engine/source/application/q7_application_manager.cpp',
           'engine/source/core_engine/document/q7_application_manager_if.h',
           'engine/source/core_engine/document/q7_application_manager_if.cpp']
HELPERS = MANAGER + [f'ui/palettes/{name}.{suffix}' for name in ('PaletteControls', 'AppManPaletteController',
                                                                 'PagePaletteController', 'QCHUDSpreadGallery')
                     for suffix in ('h', 'cpp')] + ['ui/window/SpellingPanel.h', 'ui/window/SpellingPanel.cpp']
EVERYTHING = files_of('engine/source/application', 'ui/palettes') + MANAGER[2:] + [
    'ui/window/SpellingPanel.h', 'ui/window/SpellingPanel.cpp', 'ui/window/WindowCommandTable.h',
    'ui/window/WindowCommandTable.cpp']

WINDOW = 'ui/window/Planted.cpp'
PALETTES = 'ui/palettes/Planted.cpp'
SHELL = 'ui/shell/Planted.cpp'
SERVICES = 'ui/services/Planted.cpp'
WIDGETS = 'ui/widgets/Planted.h'
DOCUMENTS = 'ui/documents/Planted.cpp'


def faults(files, copies=MANAGER):
    return faults_of(desktop_front_window, files, copies)


class WindowInFront(unittest.TestCase):
    def assert_caught(self, files, path, line, kind, copies=MANAGER):
        """The plant is caught on its line; nothing else is, but the allowances it leaves unneeded
        where it takes the place of a file."""
        found = faults(files, copies)
        self.assertTrue(found, 'passed the check')
        self.assertTrue(all(f.startswith(f'{path}:') or ' is allowed in ALLOWED ' in f for f in found), found)
        self.assertTrue(any(f.startswith(f'{path}:{line}:') and kind in f for f in found), found)

    # The ways a window reaches the window in front, one planted file each: the file, its body,
    # the line the check names (the body starts on line 2) and what it says.
    THROUGH_THE_MANAGER = [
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
        (WINDOW, 'void f(ApplicationManager_IF& app, Cmd c) { app.sendPCDocCommand(std::move(c)); }', 2,
         'application manager'),
        (DOCUMENTS, 'void f(Stream s) { applicationManager()->addDocCommand(std::move(s)); }', 2,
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
        # An allowed use is allowed in its own function, not in its file or class alone.
        ('ui/window/SpellingPanel.cpp',
         'Context* DesktopSpelling::another() { return applicationManager()->getCurrentPC(); }', 2, 'window in front'),
        (SHELL, 'struct Keeper {\n    void take() { m_front = applicationManager()->getCurrentPC(); }\n'
                '    Context* m_front = nullptr;\n};', 3, 'keeps a look-up'),
        (SHELL, 'struct Keeper {\n    Keeper() : m_front(applicationManager()->getCurrentPC()) {}\n'
                '    void zoom() { m_front->setZoom(1); }\n    Context* m_front;\n};', 4, 'm_front'),
        (SHELL, 'struct Keeper {\n    void take() { m_front = applicationManager()->getCurrentPC(); }\n'
                '    Context* front() const { return m_front; }\n    Context* m_front = nullptr;\n};\n'
                'void f(Keeper& k) { k.front()->setZoom(1); }', 7, 'front'),
    ]

    def test_the_window_in_front_reached_through_the_manager_fails(self):
        for path, body, line, kind in self.THROUGH_THE_MANAGER:
            with self.subTest(path=path, body=body):
                self.assert_caught({path: planted(body)}, path, line, kind)

    # A window that calls a helper allowed to use the window in front uses it too, spelled with
    # its namespace or class, or seen through its header.
    ALLOWED_HELPERS = [
        (WINDOW, 'void f(Cmd c) { PaletteControls::sendToCurrentDocument(std::move(c)); }', 2, 'sendToCurrentDocument'),
        (WINDOW, '#include "ui/palettes/PaletteControls.h"\nnamespace Q7_NS {\nusing namespace PaletteControls;\n'
                 'void f(float w) { sendGraphicCommand<GraphicOp_SetWidth>(w); }\n}\n', 4, 'sendGraphicCommand'),
        (SHELL, 'void f() { DesktopSpelling::currentContext()->setZoom(1); }', 2, 'currentContext'),
        (WINDOW, '#include "ui/palettes/QCHUDSpreadGallery.h"\nnamespace Q7_NS {\n'
                 'void f(QCHUDSpreadGalleryController& g) { g.currentPC()->setZoom(1); }\n}\n', 3, 'currentPC'),
        (WINDOW, '#include "ui/palettes/PagePaletteController.h"\nnamespace Q7_NS {\n'
                 'void f(PagePaletteController& pages) { pages.clickRemoveButton(); }\n}\n', 3, 'clickRemoveButton'),
        (SERVICES, 'void f(Cmd c) { Q7_NS::PaletteControls::sendToCurrentDocument(std::move(c)); }', 2,
         'sendToCurrentDocument'),
    ]

    def test_a_window_calling_an_allowed_helper_fails(self):
        for path, text, line, name in self.ALLOWED_HELPERS:
            with self.subTest(path=path, text=text):
                files = {path: text if text.startswith('#include') else planted(text)}
                self.assert_caught(files, path, line, name, HELPERS)

    # An allowed place that makes a second kind of use, or uses the window in front through
    # another name than its allowance says: the file replaced by the plant.
    SECOND_KIND = [
        ('ui/window/SpellingPanel.cpp',
         'DocPresentationContext* DesktopSpelling::currentContext()\n{\n'
         '    applicationManager()->sendPresentationCommand(kZoomIn);\n'
         '    return dynamic_cast<DocPresentationContext*>(applicationManager()->getCurrentPC());\n}\n'
         'void DesktopSpelling::check() { m_controller->checkSpelling(currentContext(), true); }', 4,
         'sendPresentationCommand'),
        ('ui/palettes/PaletteControls.cpp',
         'namespace PaletteControls {\nvoid sendToCurrentDocument(std::unique_ptr<DocCMD_IF> command)\n{\n'
         '    applicationManager()->getCurrentPC()->setZoom(100);\n'
         '    applicationManager()->sendPCDocCommand(std::move(command));\n}\n}', 5, 'getCurrentPC'),
        ('ui/palettes/AppManPaletteController.cpp',
         'void AppManPaletteController::receivePCChanged()\n{\n    ApplicationManager_IF* manager = applicationManager();\n'
         '    m_CurrentPC = manager ? manager->getCurrentPC() : nullptr;\n    manager->sendPresentationCommand(kFit);\n}',
         6, 'sendPresentationCommand'),
        ('ui/window/WindowCommandTable.cpp',
         'namespace {\nvoid send(std::unique_ptr<DocCMD_IF> command)\n{\n'
         '    if (DocPresentationContext_IF* context = actingPresentationContext())\n'
         '        context->sendDocCommand(std::move(command));\n'
         '    applicationManager()->executePresentationCommand(makeZoom());\n}\n'
         'void order(long operation) { send(makeOrder(operation)); }\n}', 7, 'executePresentationCommand'),
        ('ui/palettes/QCHUDSpreadGallery.cpp',
         'DocPresentationContext_IF* QCHUDSpreadGalleryController::currentPC() const\n{\n'
         '    ApplicationManager_IF* manager = applicationManager();\n'
         '    manager->sendPCDocCommand(makeNothing());\n    return manager ? manager->getCurrentPC() : nullptr;\n}', 5,
         'sendPCDocCommand'),
    ]

    def test_a_second_kind_of_use_in_an_allowed_place_fails(self):
        for path, body, line, name in self.SECOND_KIND:
            with self.subTest(path=path):
                self.assert_caught({path: planted(body)}, path, line, name)

    # A new wrapper in the application layer (or the engine below it) is a use as its body is:
    # every desktop call of it fails; a test of its answer passes.
    WRAPPERS = [
        ({'engine/source/application/q7_front.h': planted('DocCMD_IF* sendToFront(std::unique_ptr<DocCMD_IF> c);'),
          'engine/source/application/q7_front.cpp': planted(
              'DocCMD_IF* sendToFront(std::unique_ptr<DocCMD_IF> c)\n{\n'
              '    return applicationManager()->sendPCDocCommand(std::move(c));\n}'),
          WINDOW: planted('void f(Cmd c) { sendToFront(std::move(c)); }')}, 'sendToFront'),
        ({'engine/source/application/q7_front.h': planted('DocPresentationContext_IF* frontContext();'),
          'engine/source/application/q7_front.cpp': planted(
              'DocPresentationContext_IF* frontContext()\n{\n    ApplicationManager_IF* m = applicationManager();\n'
              '    return m != nullptr ? m->getCurrentPC() : nullptr;\n}'),
          WINDOW: planted('void f() { frontContext()->setZoom(100); }')}, 'frontContext'),
        ({'engine/source/core_engine/document/q7_front.h': planted('Document* frontDocument();'),
          'engine/source/core_engine/document/q7_front.cpp': planted(
              'Document* frontDocument() { return applicationManager()->getCurrentPC()->getDocument(); }'),
          SHELL: planted('void f(Cmd c) { frontDocument()->executeCommand(std::move(c)); }')}, 'frontDocument'),
    ]

    def test_a_new_wrapper_of_the_window_in_front_fails_where_it_is_called(self):
        for files, name in self.WRAPPERS:
            path = next(p for p in files if p.startswith('ui/'))
            with self.subTest(wrapper=name):
                self.assert_caught(files, path, 2, name)

    def test_a_new_member_of_the_manager_is_a_use_as_its_body_is(self):
        # The manager's own member, the window in front behind getCurrentPC, reached by a new
        # member function: a window's call of it fails.
        source = 'engine/source/application/q7_application_manager.cpp'
        header = 'engine/source/application/q7_application_manager.h'
        with tree_of({}, MANAGER) as tree:
            text = (tree.repo / source).read_text()
            declarations = (tree.repo / header).read_text()
        files = {
            source: text.replace('} // namespace Q7_NS',
                                 'void ApplicationManagerImpl::zoomFront()\n{\n    if (m_currentPC != nullptr)\n'
                                 '        m_currentPC->setZoom(100);\n}\n\n} // namespace Q7_NS'),
            header: declarations.replace('    void addOpenDocument(Document* document);',
                                         '    void zoomFront();\n    void addOpenDocument(Document* document);'),
            WINDOW: planted('void f(ApplicationManagerImpl& manager) { manager.zoomFront(); }'),
        }
        self.assert_caught(files, WINDOW, 2, 'zoomFront')

    # A mention of ActingContext that opens no scope, and a scope that has closed.
    NO_SCOPE = [
        'void f(Context& own) { ActingContext* none = nullptr; actingPresentationContext()->setZoom(1); }',
        'void f(Context& own) { using Scope = ActingContext; actingPresentationContext()->setZoom(1); }',
        'void f(Context& own) { ActingContext{own}; actingPresentationContext()->setZoom(1); }',
        'void f(Context& own) { std::optional<ActingContext> acting; actingPresentationContext()->setZoom(1); }',
        'void f(Context& own) { static_assert(sizeof(ActingContext) > 0); actingPresentationContext()->setZoom(1); }',
        'void f(Context& own) { // ActingContext acting(own);\n    actingPresentationContext()->setZoom(1); }',
        'void f(Context& own) { { ActingContext acting(own); } actingPresentationContext()->setZoom(1); }',
        'void g(Context& own) { ActingContext acting(own); }\nvoid f() { actingPresentationContext()->setZoom(1); }',
        'void f() { const auto later = [] { actingPresentationContext()->setZoom(1); }; later(); }',
        'void f(Context& own)\n{\n    ActingContext acting(own);\n'
        '    QTimer::singleShot(0, [] { actingPresentationContext()->setZoom(1); });\n}',
    ]

    def test_the_acting_window_outside_a_real_scope_fails(self):
        for body in self.NO_SCOPE:
            with self.subTest(body=body):
                line = 1 + next(n for n, text in enumerate(body.splitlines(), 1) if 'actingPresentationContext' in text)
                self.assert_caught({WINDOW: planted(body)}, WINDOW, line, 'acting scope')

    PASSES = [
        (WINDOW, 'void f(Context& own, Cmd c)\n{\n    ActingContext acting(own);\n'
                 '    actingPresentationContext()->sendDocCommand(std::move(c));\n}'),
        (WINDOW, 'void f(Context& own) { ActingContext acting{own}; actingPresentationContext()->setZoom(1); }'),
        (SHELL, 'void f(Context* own) { std::optional<ActingContext> a; if (own) a.emplace(*own); '
                'send(actingPresentationContext()); }'),
        (WINDOW, 'void f(Context& own)\n{\n    QTimer::singleShot(0, [&own] {\n        ActingContext acting(own);\n'
                 '        if (own.ready()) {\n            actingPresentationContext()->setZoom(1);\n        }\n'
                 '    });\n}'),
        (WINDOW, 'bool f(Context& own) { auto* m = applicationManager(); '
                 'return m != nullptr && m->getCurrentPC() == &own; }'),
        (SERVICES, 'bool f(Context& own) { return &own != applicationManager()->getCurrentPC(); }'),
        (WINDOW, 'bool f(Document& own) { auto* m = applicationManager(); '
                 'return m->getCurrentPC() && m->getCurrentPC()->getDocument() == &own; }'),
        (PALETTES, 'bool f() { if (applicationManager()->getCurrentPC()) return true; return !currentDocument(); }'),
        (PALETTES, 'class P {\n    Document* currentDocument() const;\n};\n'
                   'Document* P::currentDocument() const { return m_document; }'),
        (WIDGETS, 'inline void f() { q7Log("getCurrentPC()->setZoom(1)"); } // sendPresentationCommand(1)'),
        (SHELL, 'void f(Context& c, long id) { c.runPresentationCommand(makePresentationCommand(id)); }'),
        (SERVICES, 'AppRuntimeConfig& f() { return applicationManager()->getAppRuntimeConfig(); }'),
        (WINDOW, 'void f(Context& c, long id) { c.runPresentationCommand(makePresentationCommand(id)); }'),
        (WINDOW, 'void f() { q7Log("sendPresentationCommand() NONE"); } // addDocCommand(s)'),
        # The own window's sends, and a name of an allowed helper that is another one here.
        (WINDOW, 'void f(Context& own, Cmd c) { own.sendDocCommand(std::move(c)); }'),
        (WINDOW, 'namespace {\nvoid send(Context& own, Cmd c) { own.sendDocCommand(std::move(c)); }\n}\n'
                 'void f(Context& own, Cmd c) { send(own, std::move(c)); }'),
        # The allowed uses, as they are written.
        ('ui/window/SpellingPanel.cpp',
         'DocPresentationContext* DesktopSpelling::currentContext()\n{\n'
         '    ApplicationManager_IF* manager = applicationManager();\n'
         '    return manager != nullptr ? dynamic_cast<DocPresentationContext*>(manager->getCurrentPC()) : nullptr;\n}\n'
         'void DesktopSpelling::check() { m_controller->checkSpelling(currentContext(), true); }'),
        ('ui/palettes/PaletteControls.cpp',
         'namespace PaletteControls {\nvoid sendToCurrentDocument(std::unique_ptr<DocCMD_IF> command)\n{\n'
         '    if (ApplicationManager_IF* manager = applicationManager())\n'
         '        manager->sendPCDocCommand(std::move(command));\n}\n}'),
    ]

    def test_the_own_window_a_test_and_the_allowed_uses_pass(self):
        for path, body in self.PASSES:
            with self.subTest(path=path, body=body):
                self.assertEqual(faults({path: planted(body)}), [])

    def test_the_repositorys_allowed_uses_are_all_needed(self):
        self.assertEqual(faults({}, EVERYTHING), [])


class Allowances(unittest.TestCase):
    def test_an_allowance_no_use_needs_fails(self):
        found = faults({'ui/window/SpellingPanel.cpp': planted(
            'DocPresentationContext* DesktopSpelling::currentContext() { return m_own; }\n'
            'void DesktopSpelling::check() { m_controller->checkSpelling(currentContext(), true); }')})
        self.assertTrue(any('DesktopSpelling::currentContext is allowed in ALLOWED' in f and
                            'looks up through getCurrentPC' in f for f in found), found)
        self.assertTrue(any('DesktopSpelling is allowed in ALLOWED' in f and 'acts through currentContext' in f
                            for f in found), found)

    def test_every_allowance_has_a_reason_and_a_place(self):
        for allowance in desktop_front_window_uses.ALLOWED + desktop_front_window_uses.AWAITING_MEND:
            with self.subTest(where=allowance.where, within=allowance.within):
                self.assertTrue(any(p.exists() for p in (REPO / allowance.where,
                                                         REPO / (allowance.where + '.cpp'))), allowance.where)
                self.assertTrue(allowance.where.startswith('ui/'))
                self.assertGreater(len(allowance.why.split()), 8)
                self.assertTrue(set(allowance.does) <= {'looks up', 'acts', 'acting'})


class Derivation(unittest.TestCase):
    def test_the_managers_sends_and_look_ups_are_found_from_its_code(self):
        # Nothing names them: they are found from what the manager's functions do.
        with tree_of({}, files_of('engine/source/application') + MANAGER[2:]) as tree:
            names, _ = desktop_front_window.derive(tree)
        kinds = {name: front.kinds for name, front in names.items()}
        for send in ('sendPCDocCommand', 'addDocCommand', 'sendPresentationCommand', 'executePresentationCommand'):
            self.assertEqual(kinds.get(send), {'acts'}, send)
            self.assertTrue(names[send].manager, send)
        for look_up in ('m_currentPC', 'currentDocument'):
            self.assertEqual(kinds.get(look_up), {'looks up'}, look_up)
        for other in ('activatePC', 'deactivatePC', 'releasePC', 'getTool', 'addOpenDocument'):
            self.assertNotIn(other, kinds)


if __name__ == '__main__':
    unittest.main()
