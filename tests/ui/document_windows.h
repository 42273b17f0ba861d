#pragma once

#include "support/geometry.h"
#include "support/qt_test_application.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/scope_guards.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"

#include <QPointer>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pw_test {

/// Document windows on new documents, in an application manager and a data folder of the
/// test's own; every window a test shows is closed at its end, whatever it asked.
class DocumentWindowsTest : public ::testing::Test {
protected:
    DocumentWindowsTest()
    {
        qtTestApplication();
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        manager->adoptEngineRegistries();
    }
    ~DocumentWindowsTest() override
    {
        for (const QPointer<Q7_NS::DocWindowController>& window : windows)
            closeForGood(window);
    }

    /// A new one-page document with nothing on it yet.
    std::unique_ptr<Q7_NS::DocumentProxy> newDocument()
    {
        Q7_NS::NewDocumentSettings settings;
        settings.pageCount = 1;
        QString error;
        std::unique_ptr<Q7_NS::DocumentProxy> proxy = Q7_NS::DocumentProxy::createNew(settings, *manager, error);
        EXPECT_TRUE(proxy) << error.toStdString();
        return proxy;
    }

    /// Adds a rectangle of the given size with its top-left corner at the point of the first spread.
    static void addRectangle(Q7_NS::Document& document, const Q7_NS::PWPosition& corner, double width, double height)
    {
        auto rectangle = Q7_NS::makeDefaultShapeDE(
            std::make_unique<Q7_NS::GenericShape>(Q7_NS::PWPathDef(Q7_NS::test::box(0, 0, width, height)), false));
        rectangle->setLocation(Q7_NS::PWLocation(corner, Q7_NS::PWOrientation(0.0)));
        rectangle->update();
        layer(document).appendGraphic(std::move(rectangle));
    }

    /// Shows the window at the size, kept to be closed at the test's end.
    Q7_NS::DocWindowController* shown(Q7_NS::DocWindowController* window, QSize size)
    {
        windows.append(window);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    /// Makes the window the one worked in, as a click on it would.
    void workIn(Q7_NS::DocWindowController& window)
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        manager->activatePC(*window.getDocPresentationContext());
    }

    static Q7_NS::WorkspaceLayer& layer(Q7_NS::Document& document)
    {
        return document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    }

    QTemporaryDir data;
    /// Where a test keeps the files it saves; it outlives the windows.
    QTemporaryDir folder;
    std::shared_ptr<Q7_NS::ApplicationManagerImpl> manager = std::make_shared<Q7_NS::ApplicationManagerImpl>();
    Q7_NS::ApplicationManagerSeam::Scoped installed{manager};
    /// Every window a test made, closed at its end whatever it asked.
    QList<QPointer<Q7_NS::DocWindowController>> windows;
};

} // namespace pw_test
