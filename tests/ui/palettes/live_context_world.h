#pragma once

#include "palette_input.h"

#include "core_engine/presentation/presentation_fixture.h"
#include "support/persisted.h"
#include "support/qt_test_application.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// A one-page document in a presentation context that the application manager holds as its
/// current one, as a document window makes it: what the palettes send reaches the document
/// through the manager, and the context's notifications reach the palettes.
struct GraphicPaletteWorld {
    GraphicPaletteWorld()
    {
        manager->adoptEngineRegistries();
        view = Q7_NS::test::makeRecordingView(Q7_NS::PWExtents(400, 300));
        context = std::make_unique<Q7_NS::DocPresentationContext>(document, *view);
        context->rebuildView();
        context->activate(Q7_NS::PWPosition(200, 150), 0);
        manager->activatePC(*context);
    }
    ~GraphicPaletteWorld()
    {
        manager->deactivatePC();
        context.reset();
    }
    GraphicPaletteWorld(const GraphicPaletteWorld&) = delete;
    GraphicPaletteWorld& operator=(const GraphicPaletteWorld&) = delete;

    /// A w by h mm rectangle with its origin at (x, y) on the page, on top of the others.
    Q7_NS::LE_IF* addRectangle(double x, double y, double w, double h)
    {
        auto element = Q7_NS::makeDefaultShapeDE(
            std::make_unique<Q7_NS::GenericShape>(Q7_NS::PWPathDef(Q7_NS::PWBounds(w, h)), false));
        element->setLocation(Q7_NS::PWLocation(Q7_NS::PWPosition(x, y), Q7_NS::PWOrientation(0.0)));
        Q7_NS::Page& page = document.getBodyPages().getPage(0);
        return page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(element));
    }

    /// Makes exactly these graphics selected, as clicking them does.
    void select(const std::vector<Q7_NS::LE_IF*>& graphics)
    {
        context->selection().clearSelection(true);
        for (Q7_NS::LE_IF* graphic : graphics)
            context->selection().addGraphic(graphic, true);
    }

    /// Gives the graphic a value of the operation through the manager, as another control
    /// would, and leaves it selected.
    template <class Op>
    void apply(Q7_NS::LE_IF* graphic, const typename Op::Value& value)
    {
        select({graphic});
        manager->sendPCDocCommand(std::make_unique<Q7_NS::SelectionCMD_ModifyGraphics<Op>>(value));
    }

    std::string saved() { return persisted(document); }

    QApplication& application = qtTestApplication();
    std::shared_ptr<Q7_NS::ApplicationManagerImpl> manager = std::make_shared<Q7_NS::ApplicationManagerImpl>();
    Q7_NS::ApplicationManagerSeam::Scoped installed{manager};
    Q7_NS::Document document{210.0, 297.0, 1, 1, false};
    std::unique_ptr<Q7_NS::BoundedView> view;
    std::unique_ptr<Q7_NS::DocPresentationContext> context;
};

} // namespace pw_test
