/*
 * Puts a document into a real, shown window and makes its presentation context the current one, so
 * that palettes can be tested against it. The constructor installs a fake screen and a separate
 * application manager before it opens the window; tests then reach the context, selection and
 * document through the window.
 */
#pragma once

#include "palette_input.h"

#include "support/fake_screen_resolution.h"
#include "support/persisted.h"
#include "support/qt_test_application.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_selection_manager.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>

namespace pw_test {

/// A shown, active document window over the document, current in an application manager of
/// its own, as the palettes meet it while the user works; closed at the end.
struct ActiveDocumentWindow {
    explicit ActiveDocumentWindow(std::unique_ptr<Q7_NS::Document> document)
    {
        qtTestApplication();
        manager->adoptEngineRegistries();
        window = std::make_unique<Q7_NS::DocWindowController>(std::move(document), "fixture.pwd");
        // The unique_ptr owns the window; with this attribute set, closing it would have Qt delete
        // it too.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Activating the window may already have made its context current; this covers the case
        // where it did not.
        if (manager->getCurrentPC() == nullptr)
            manager->activatePC(context());
    }
    // Runs before any member is destroyed, so the window closes while the manager and the screen
    // are still installed.
    ~ActiveDocumentWindow() { window->close(); }
    ActiveDocumentWindow(const ActiveDocumentWindow&) = delete;
    ActiveDocumentWindow& operator=(const ActiveDocumentWindow&) = delete;

    Q7_NS::DocPresentationContext& context() { return *window->getDocPresentationContext(); }
    Q7_NS::SelectionManager& selection() { return context().selection(); }
    Q7_NS::Document& document() { return *context().getDocument(); }
    std::string saved() { return persisted(document()); }

    /// The working units as the preferences set them.
    void setWorkingUnits(int units)
    {
        // The value is stored before the notice goes out, so listeners that read it back find the
        // new units.
        manager->getAppRuntimeConfig().setWorkingUnits(units);
        manager->getAppRuntimeConfig().notifyUnitChange();
    }

    // Declaration order counts: the window comes last, so it is destroyed before the manager and
    // the fake screen.
    Q7_NS::ScreenResolutionSeam::Scoped screen{
        std::make_shared<FakeScreenResolutionService>(Q7_NS::ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<Q7_NS::ApplicationManagerImpl> manager = std::make_shared<Q7_NS::ApplicationManagerImpl>();
    Q7_NS::ApplicationManagerSeam::Scoped installed{manager};
    std::unique_ptr<Q7_NS::DocWindowController> window;
};

} // namespace pw_test
