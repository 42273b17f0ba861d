// What the tools find under the mouse: graphics of the current spread, the tool's controllers
// and handles before them, the image under other graphics, and the image predicates.

#include "core_engine/presentation/presentation_fixture.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_image_tool_shortcut.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_hit_tests.h"
#include "support/fake_application_manager.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"

#include "core_engine/portrayal/q7_pickers.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

// Builds a filled rectangle whose shape starts at the origin and whose location carries the
// offset. For example, rectangle(50, 50, 40, 30) covers x 50 to 90 and y 50 to 80 on the spread.
// The style is a local copy, so the fill takes effect only once it is set back.
std::unique_ptr<DEGraphic> rectangle(double x, double y, double width, double height)
{
    auto shape = std::make_unique<GenericShape>(PWPathDef(box(0, 0, width, height)), false);
    std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
    GraphicStyle style = graphic->getGraphicStyle();
    style.has_fill = true;
    graphic->setGraphicStyle(style);
    graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    return graphic;
}

/// An active context over a one-page document, fitted to a 400 by 300 mm view, with graphics
/// the test adds to the first spread.
class ToolHitTest : public ::testing::Test {
protected:
    // The view has to exist before the context, which is constructed on a reference to it.
    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300));
        m_app.tools[kPointerToolId] = &m_tool;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
    }
    // Releases the controller tree and then the context while the view, the document and the tool
    // they were built on still exist.
    void TearDown() override
    {
        m_controllers.reset();
        m_context.reset();
    }

    // Appends to layer 0 of the first spread, which takes ownership; the reference is taken before
    // the move and is valid as long as the layer keeps the graphic. Order matters: a graphic added
    // later lies over the earlier ones.
    DEGraphic& add(std::unique_ptr<DEGraphic> graphic)
    {
        DEGraphic& added = *graphic;
        m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
        return added;
    }
    // Tests call this after adding their graphics and before using at(), which reads the spread
    // location from the context.
    void open()
    {
        showFirstPageFitted(*m_context, *m_view);
    }
    // Looks up the layout node that stands for a document element under the layer's layout root.
    // Hit results point to layout nodes, not to document elements, so expectations are compared
    // with this node.
    LE_IF& nodeOf(DEGraphic& element)
    {
        LE_IF* node = graphicUnderIndex(
            static_cast<DE_IF&>(element),
            m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot());
        EXPECT_NE(node, nullptr);
        return *node;
    }
    /// The main-view position of a point of the first spread.
    PWPosition at(double x, double y) { return m_context->getSpreadLocation().position + PWPosition(x, y); }
    /// The tool's controller tree in main-view coordinates: the controller placed over its
    /// graphic.
    LE_IF* controllers(std::unique_ptr<LE_IF> node, const LE_IF& graphic)
    {
        // The fixture owns the tree and callers get a plain pointer. A second call destroys the
        // previous tree, so pointers into that one must no longer be used.
        m_controllers = std::make_unique<LEGroupHost>();
        // A graphic at (50, 50) puts its controller at the spread position plus (50, 50), the same
        // point at(50, 50) gives, so controller and graphic coincide under the mouse.
        node->setLocation(PWLocation(m_context->getSpreadLocation().position + graphic.getLocation().position,
                                     PWOrientation(0.0)));
        m_controllers->appendChild(std::move(node));
        return m_controllers.get();
    }

    // Declared first so that the timer replacement is in place before the tool, document and
    // context are constructed, and is removed only after they are gone.
    PlatformTimerSeam::Scoped m_timers{makeStillTimer};
    pw_test::FakeApplicationManager m_app;
    QuietTool m_tool;
    Document m_document{210.0, 297.0, 1, 1, true};
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
    std::unique_ptr<LEGroupHost> m_controllers;
    pw_test::FakeRenderImage m_icon{30, 20};
};

TEST_F(ToolHitTest, ControllersAndShortcutsComeBeforeGraphicsOnlyWithASelection)
{
    // The icon is supplied before the controller node is made. The cast below confirms that the
    // node is a shortcut, without which the icon row of the table would have nothing to hit.
    m_app.images[kImageToolIconImage] = &m_icon;
    auto pictured = rectangle(50, 50, 40, 30);
    pictured->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    DEGraphic& element = add(std::move(pictured));
    open();
    LE_IF& node = nodeOf(element);
    auto scale = makeScaleControllerNode(node);
    ASSERT_NE(dynamic_cast<LEImageToolShortcut*>(scale.get()), nullptr);
    LE_IF* tree = controllers(std::move(scale), node);
    // The icon finds its place, about 5 by 3.5 mm inside the top-right corner, when drawn.
    tree->portray(*m_view, PWLocation(), PortrayContext(), false);

    // Nothing selected: the tree is not asked, whatever lies under the mouse.
    const SelectionToolHit unselected = pickForSelectionTools(*m_context, at(50, 50), tree);
    EXPECT_EQ(unselected.graphic, &node);
    EXPECT_EQ(unselected.controller, nullptr);

    // From here the same tree is consulted. The point (50, 50), which gave the graphic and no
    // controller above, now gives corner handle 10 and no graphic.
    m_context->selection().addGraphic(&node, false);
    struct Case {
        const char* where;
        double x, y;
        bool graphic;
        int code; // the controller's handle code; -1 for none
        int shortcut; // the image-tool shortcut answers 1
    };
    // The graphic covers x 50 to 90 and y 50 to 80. So (62, 60) is in the body, (50, 50) and (90,
    // 80) are opposite corners, (87, 78) is 3 and 2 mm inside the far edges and so on the icon,
    // and (20, 20) is outside. Handles and icon suppress the graphic beneath them; only the body
    // reports graphic and controller together.
    const Case cases[] = {
        {"body", 62, 60, true, 1, 0},
        {"corner handle", 50, 50, false, 10, 0},
        {"opposite corner handle", 90, 80, false, 12, 0},
        {"shortcut icon", 87, 78, false, -1, 1},
        {"beside the graphic", 20, 20, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const SelectionToolHit hit = pickForSelectionTools(*m_context, at(c.x, c.y), tree);
        EXPECT_EQ(hit.graphic, c.graphic ? &node : nullptr);
        EXPECT_EQ(hit.controller ? int(hit.controller->handleCode()) : -1, c.code);
        EXPECT_EQ(hit.shortcut, c.shortcut);
        // True only for the body row, where the controller has code 1 and the graphic is reported
        // too; a corner handle has a controller but does not qualify.
        EXPECT_EQ(controllerOfGraphic(hit), c.graphic && c.code == 1);
    }
    EXPECT_EQ(pickForSelectionTools(*m_context, at(62, 60), tree).textGraphic, &node);
    EXPECT_EQ(textGraphicContainer(pickForSelectionTools(*m_context, at(62, 60), tree)),
              element.getBoundedLayoutContainer());

    // Outside the view, or with the context inactive, nothing is under the mouse.
    EXPECT_EQ(pickForSelectionTools(*m_context, at(5000, 60), tree).graphic, nullptr);
    // Deactivation comes last because it affects every later pick. The point is the body point
    // that gave a graphic, a text graphic and a controller before, so the empty results come from
    // the inactive context.
    m_context->deactivate();
    const SelectionToolHit inactive = pickForSelectionTools(*m_context, at(62, 60), tree);
    EXPECT_EQ(inactive.graphic, nullptr);
    EXPECT_EQ(inactive.textGraphic, nullptr);
    EXPECT_EQ(inactive.controller, nullptr);
}

TEST_F(ToolHitTest, AnImageCoveredByAnotherGraphicIsNotReportedAndATiledOneFindsItsController)
{
    auto pictured = rectangle(50, 50, 40, 30);
    pictured->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    GraphicStyle tiled = pictured->getGraphicStyle();
    tiled.setImageFillType(kImageTile);
    pictured->setGraphicStyle(tiled);
    DEGraphic& element = add(std::move(pictured));
    // Covers x 80 to 110 and y 40 to 60, overlapping the image in x 80 to 90 and y 50 to 60. The
    // point (85, 55) is in that overlap and (60, 60) is not.
    add(rectangle(80, 40, 30, 20)); // over the image's lower right part
    open();
    LE_IF& node = nodeOf(element);
    EXPECT_EQ(pickForImageTool(*m_context, at(60, 60), nullptr).graphic, &node);
    EXPECT_EQ(pickForImageTool(*m_context, at(85, 55), nullptr).graphic, nullptr) << "covered";

    m_context->selection().addGraphic(&node, false);
    LE_IF* tree = controllers(makeImageControllerNode(node, 0), node);
    const ImageToolHit body = pickForImageTool(*m_context, at(60, 60), tree);
    // Stops the test if no controller is found, because the tile check at the end compares against
    // this pointer and two nulls would match.
    ASSERT_NE(body.controller, nullptr);
    EXPECT_EQ(body.graphic, &node);
    EXPECT_TRUE(controllerOfImageGraphic(body));

    // No controller lies under (88, 78), yet the tiled image's own body is the one meant.
    LEControllerPicker direct;
    double tolerance = 1.0;
    tree->hit(*m_view, at(88, 78), tolerance, &direct, false);
    // The direct pick finds nothing, so the controller reported next cannot come from a plain hit
    // on the tree. At y 78 the point is also clear of the covering graphic, which ends at y 60.
    EXPECT_EQ(direct.getPicked(), nullptr);
    const ImageToolHit tile = pickForImageTool(*m_context, at(88, 78), tree);
    EXPECT_EQ(tile.graphic, &node);
    EXPECT_EQ(tile.controller, body.controller);
}

TEST_F(ToolHitTest, ImagePredicatesReadTheImageFillAlignmentAndScaleOfTheGraphic)
{
    // The first four fields set up the graphic; the last four are the expected answers of the
    // predicates.
    struct Case {
        bool image;
        int fill;
        int align;
        double scale;
        bool tiledOrManual, fitAligned, notTiledFit, natural;
    };
    // The not-tiled-fit answer is false only where tiled-or-manual and fit-aligned both hold, as
    // in rows one and three. Scale 2 makes a manual image lose its natural size but not an
    // original-size one. With the fit fill, the fit alignment does not count as fit-aligned.
    // Without an image, the tile fill and fit alignment are ignored.
    const Case cases[] = {
        {true, kImageTile, kAlignFit, 1.0, true, true, false, true},
        {true, kImageManual, kAlignCentre, 1.0, true, false, true, true},
        {true, kImageManual, kAlignFit, 2.0, true, true, false, false},
        {true, kImageOriginalSize, kAlignFit, 2.0, false, true, true, true},
        {true, kImageFit, kAlignFit, 1.0, false, false, true, false},
        {false, kImageTile, kAlignFit, 1.0, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "image " << c.image << " fill " << c.fill << " align " << c.align
                                           << " scale " << c.scale);
        // Each row gets a new element, so no image or style carries over from the row before.
        auto element = rectangle(0, 0, 40, 30);
        if (c.image)
            element->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
        GraphicStyle style = element->getGraphicStyle();
        style.setImageFillType(c.fill);
        style.setImageAlignType(c.align);
        // Only the first factor varies: scale 2 means factors 2 and 1.
        style.setImageScaleFactors({c.scale, 1.0});
        style.setImageScaleAspectLocked(true);
        element->setGraphicStyle(style);
        // The node is created after the style is set and needs no document or context. It must
        // outlive the hit, which holds only a plain pointer to it.
        const std::unique_ptr<LE_IF> graphic = element->createLE();
        const ImageToolHit hit{graphic.get(), nullptr, 0};
        EXPECT_EQ(imageIsTiledOrManual(hit), c.tiledOrManual);
        EXPECT_EQ(imageIsFitAligned(hit), c.fitAligned);
        EXPECT_EQ(imageIsNotTiledFit(hit), c.notTiledFit);
        EXPECT_EQ(imageAtNaturalSize(hit), c.natural);
        // Holds in every row, including the one without an image, since the lock is set in each
        // style.
        EXPECT_TRUE(imageAspectLocked(hit));
        EXPECT_EQ(imageGraphicOf(hit), graphic.get());
    }
    // A hit without a graphic differs from a graphic without an image: natural size is false here
    // but true in the last row of the table, while not-tiled-fit is true for both.
    const ImageToolHit none;
    EXPECT_TRUE(imageIsNotTiledFit(none));
    EXPECT_FALSE(imageIsTiledOrManual(none) || imageIsFitAligned(none) || imageAspectLocked(none) ||
                 imageAtNaturalSize(none));
    EXPECT_EQ(imageGraphicOf(none), nullptr);
}

} // namespace
} // namespace Q7_NS::test
