// Zooming a window to its selected graphics: the rotated outline of a graphic is fitted, not its
// unrotated box, and nothing selected changes nothing.

#include "presentation_fixture.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/fake_application_manager.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Q7_NS::test {
namespace {

// Answers true to isSelectionTool and adds nothing else to QuietTool; the fixture registers it
// under kPointerToolId.
class PointerTool : public QuietTool {
public:
    PointerTool() : QuietTool("Pointer") {}
    bool isSelectionTool() const override { return true; }
};

// Holds a one-spread document, a recording view of 400 by 300 and the context that ties them
// together. Each zoom is measured in the same steps: add a square, make it the whole selection, go
// back to 100, run the command and read the zoom.
class ZoomToSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerPresentationCommands();
        m_view = makeRecordingView(PWExtents(400, 300));
        // The map gets a plain pointer to a fixture member, and gets it before the context is
        // built and activated.
        m_app.tools[kPointerToolId] = &m_tool;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        m_context->rebuildView();
        m_context->activate(PWPosition(200, 150), 0);
        m_context->drawView();
    }
    // The context was built on the document and the view, so it goes while both still exist.
    void TearDown() override { m_context.reset(); }

    /// A 20 mm square centred at (100, 150), turned by angle, selected alone.
    void selectSquare(double angle)
    {
        // The path runs from -10 to 10 on both axes, so the element's origin is the centre of the
        // square and stays at (100, 150) at any angle.
        auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(-10, -10, 20, 20)), false));
        element->setLocation(PWLocation(PWPosition(100, 150), PWOrientation(angle)));
        LE_IF* node =
            m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(element));
        // Squares from earlier calls stay in the layer. Without clearing, the first one could
        // still be selected when the turned one is measured.
        m_context->selection().clearSelection(false);
        m_context->selection().addGraphic(node, true);
    }
    double zoomToSelection()
    {
        // Both measurements start from the same zoom, so their ratio depends on the outlines
        // alone.
        m_context->setZoom(100.0);
        m_context->runPresentationCommand(makePresentationCommand(4030));
        return m_context->getZoom();
    }

    // The two scoped seams stand before the document, view and context, so they are in place when
    // those are made and outlast them.
    PlatformTimerSeam::Scoped m_timers{makeStillTimer};
    ElementLayoutFactorySeam::Scoped m_layoutNodes{std::make_shared<PortrayalElementLayoutFactory>()};
    pw_test::FakeApplicationManager m_app;
    PointerTool m_tool;
    Document m_document{210.0, 297.0, 1, 1, false};
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
};

TEST_F(ZoomToSelectionTest, TheRotatedOutlineIsFittedAndNothingSelectedChangesNothing)
{
    // No graphic selected: the zoom stays and no redraw is asked for.
    m_context->setZoom(150.0);
    // Drawing settles the redraw that the zoom change may have asked for, so a mode pending after
    // the command could only come from the command.
    m_context->drawView();
    ASSERT_EQ(m_context->pendingDrawMode(), DWM_NONE);
    makePresentationCommand(4030)->execute(*m_context);
    EXPECT_DOUBLE_EQ(m_context->getZoom(), 150.0);
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_NONE);

    selectSquare(0.0);
    const double straight = zoomToSelection();
    EXPECT_GT(straight, 100.0) << "a 20 mm square fills more of the view than the page";
    selectSquare(std::numbers::pi / 4);
    // At 45 degrees the outline measures 20 × √2, about 28.3 mm, in both directions. Fitting the
    // unrotated box would give the same zoom twice and a ratio of 1.
    const double turned = zoomToSelection();
    // The turned square's outline is √2 times as wide as the straight one's.
    EXPECT_NEAR(straight / turned, std::numbers::sqrt2, 1e-6);
}

} // namespace
} // namespace Q7_NS::test
