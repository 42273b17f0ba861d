/*
 * Checks label boxes and the image tool shortcut through the node trees they build and the drawing
 * calls they make. The label tests call a builder, walk the children of the box it returns and
 * read text, style and position from them. The shortcut tests wrap a leaf for a graphic, then
 * portray, hit or clone the wrapper. Drawing goes to the fixture's view, whose log of text lines
 * lets a test assert what was drawn, what was not and in which order.
 */
#include "core_engine/portrayal/q7_overlay_builders.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_box_nodes.h"
#include "core_engine/portrayal/q7_image_tool_shortcut.h"
#include "core_engine/portrayal/q7_label.h"
#include "core_engine/shapes/q7_shape.h"
#include "portrayal_fixture.h"
#include "support/fake_fonts.h"
#include "support/fake_render_image.h"

#include <memory>
#include <utility>

using namespace Q7_NS;
using namespace pw_test;

namespace {

class OverlayBuildersTest : public PortrayalTest {
protected:
    void SetUp() override
    {
        PortrayalTest::SetUp();
        // The result is kept in a member because a local would be destroyed when SetUp returns,
        // before the test body builds its labels.
        fonts = Q7_NS::test::installStandardFonts();
    }

    /// The labels of a built label box, in order: border, background, group, labels.
    static std::vector<const LELabel*> labelsOf(const LE_IF& box)
    {
        std::vector<const LELabel*> labels;
        auto it = box.getChildIteratorRO();
        // A child that is not a label enters the list as null instead of being skipped, so the
        // size counts every child and a caller can detect a stranger among them.
        for (it->first(); !it->isAtEnd(); it->next())
            labels.push_back(dynamic_cast<const LELabel*>(it->current()));
        return labels;
    }

    static std::unique_ptr<DEGraphic> graphic(double w, double h)
    {
        return std::make_unique<DEGraphic>(
            std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(PWBounds(w, h)), false)));
    }

    Q7_NS::test::InstalledFonts fonts;
};

} // namespace

TEST_F(OverlayBuildersTest, StyledLabelStacksLinesDownwardsWithALargerFirstLine)
{
    const double s = 0.5;
    // The scale of 0.5 multiplies every expected size: the first line's text is 9 * 0.5 * 0.3528 =
    // 1.5875 wide, the following lines' 8 * 0.5 * 0.3528 = 1.4111.
    const auto box = makeStyledTextLabel({"Width", "10 mm", "20 mm"}, kAllLabelCorners, true, s, 0.85f);
    const auto* border = dynamic_cast<const LEStrokedPath*>(box.get());
    ASSERT_NE(border, nullptr);
    EXPECT_NEAR(border->impl().style()->strokeAttributes.width, s * 0.35277777777777775, 1e-12);
    const std::vector<const LELabel*> labels = labelsOf(*box);
    ASSERT_EQ(labels.size(), 3u);
    for (const LELabel* label : labels)
        ASSERT_NE(label, nullptr);
    EXPECT_NEAR(labels[0]->style()->textAttributes.size.width, 9 * s * 0.35277777777777775, 1e-12);
    EXPECT_NEAR(labels[1]->style()->textAttributes.size.width, 8 * s * 0.35277777777777775, 1e-12);
    // Compares addresses, not values: the lines after the first must share one style object.
    EXPECT_EQ(labels[1]->style().get(), labels[2]->style().get());
    EXPECT_EQ(labels[0]->getLocation().position.y, 0.0);
    EXPECT_LT(labels[1]->getLocation().position.y, labels[0]->getLocation().position.y);
    EXPECT_LT(labels[2]->getLocation().position.y, labels[1]->getLocation().position.y);
    // y grows upwards, so the first line at 0 is the highest and the gap is positive. It is the
    // first line's height plus 2 * 0.5 = 1.0.
    const double gap = labels[0]->getLocation().position.y - labels[1]->getLocation().position.y;
    EXPECT_NEAR(gap, labels[0]->getBounds().extents.height + 2 * s, 1e-5);

    // The background's margins of 1.5 device units lie around the lines.
    const PWBounds lines = labels[0]->getBounds();
    // Only a bound: the box must begin at least 1.5 * 0.5 = 0.75 to the left of the first line,
    // and may reach further.
    EXPECT_LE(box->getBounds().origin.x, lines.origin.x - 1.5 * s + 1e-6);
}

TEST_F(OverlayBuildersTest, ToolLabelOfNoTextShowsQuestionMarks)
{
    const auto box = makeToolLabel(nullptr, 1.0);
    const auto labels = labelsOf(*box);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text(), U"??");
    const std::string text = "Angle";
    // The box is a temporary that lives until the end of the full expression, so the label pointer
    // taken from it is still valid while its text is compared.
    EXPECT_EQ(labelsOf(*makeToolLabel(&text, 1.0))[0]->text(), U"Angle");
}

TEST_F(OverlayBuildersTest, ImageTypeLabelHasNoBorder)
{
    const std::string text = "PNG";
    const auto box = makeImageTypeLabel(&text, 1.0);
    // The outermost node tells the two kinds of box apart: here it is the background, while the
    // styled label above has a stroked path outside.
    EXPECT_NE(dynamic_cast<const LEBackground*>(box.get()), nullptr);
    EXPECT_EQ(labelsOf(*box)[0]->style()->textAttributes.size.width, 8 * 0.35277777777777775);
}

TEST_F(OverlayBuildersTest, LabelAtNoScaleIsAnEmptyBoxAndDrawsNoGlyph)
{
    const auto box = makeToolLabel(nullptr, 0.0);
    box->portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(count("portray styled glyph"), 0);
    const PWBounds bounds = box->getBounds();
    // Accepts either invalid bounds or valid bounds without width, as both count as empty.
    EXPECT_FALSE(bounds.valid && bounds.extents.width > 0);
}

TEST_F(OverlayBuildersTest, ImageToolShortcutOnlyForUnlockedGraphicsWithAnImage)
{
    FakeRenderImage icon(30, 20);
    auto withImage = graphic(40, 30);
    withImage->setImage(std::make_unique<FakeRenderImage>(10, 10));
    const auto plain = graphic(40, 30);

    struct Case {
        DEGraphic* graphic;
        bool locked;
        const RenderImage_IF* icon;
        bool wrapped;
    };
    // The first row meets every condition for wrapping; each later row breaks just one of them:
    // the lock, the graphic's image, then the icon.
    const Case cases[] = {
        {withImage.get(), false, &icon, true},
        {withImage.get(), true, &icon, false},
        {plain.get(), false, &icon, false},
        {withImage.get(), false, nullptr, false},
    };
    for (const Case& c : cases) {
        auto leaf = std::make_unique<LELeafHost>();
        // Taken before the move. The pointer stays valid because the result either is this leaf or
        // holds it as its first child.
        LE_IF* original = leaf.get();
        ImageShortcutTarget target;
        target.graphic = c.graphic;
        target.locked = c.locked;
        target.icon = c.icon;
        const auto result = addImageToolShortcut(std::move(leaf), target);
        EXPECT_EQ(result.get() != original, c.wrapped);
        if (c.wrapped) {
            EXPECT_EQ(result->getFirstChild(), original);
        }
    }
}

TEST_F(OverlayBuildersTest, ShortcutIconKeepsItsScreenSizeInTheTopRightCorner)
{
    FakeRenderImage icon(30, 20);
    auto g = graphic(40, 30);
    LEImageToolShortcut shortcut(&icon, g.get());
    shortcut.appendChild(boxLeaf(rect(0, 0, 40, 30)));
    EXPECT_EQ(interfaceCast<LEToolShortcut_IF>(shortcut, kLEToolShortcutInterface)->getShortcutCode(), 1);
    EXPECT_FALSE(shortcut.supports(kLEGuideInterface));

    view.setDeviceScale(0.5);
    shortcut.portray(view, PWLocation(), PortrayContext(), false);
    const PWBounds atOne = shortcut.iconBounds();
    // The 30 x 20 icon counts as 19.8 x 13.2 device units, which a scale of 0.5 turns into 9.9 x
    // 6.6. Its left edge lies at 40 - 20.5056 * 0.5 = 29.747, so its right edge stays 0.353 inside
    // the graphic's edge at 40.
    expectBounds(atOne, 40 - (19.8 + 0.7055555555555555) * 0.5, 30 - (13.2 + 0.7055555555555555) * 0.5, 9.9, 6.6);
    EXPECT_EQ(count("portray image"), 1);
    const auto& log = view.log();
    EXPECT_LT(std::find(log.begin(), log.end(), "portray image"), std::find(log.begin(), log.end(), "portray path 0 0 40 30"));

    view.setDeviceScale(0.25); // twice the zoom: a quarter of the area in millimetres
    // iconBounds() is given no view, so the shortcut is portrayed again at the new scale before
    // its bounds are read. Both sides halve, to 4.95 x 3.3.
    shortcut.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_NEAR(shortcut.iconBounds().extents.width * shortcut.iconBounds().extents.height,
                0.25 * atOne.extents.width * atOne.extents.height, 1e-9);

    HitRecorder visitor;
    double tolerance = 0.5;
    const PWBounds iconBox = shortcut.iconBounds();
    // The point is 0.4 left of the icon, within the tolerance of 0.5. It also lies inside the 40 x
    // 30 child, so the shortcut has to be the first node visited.
    EXPECT_TRUE(shortcut.hit(view, PWPosition(iconBox.origin.x - 0.4, iconBox.centre.y), tolerance, &visitor, false));
    ASSERT_FALSE(visitor.visited.empty());
    EXPECT_EQ(visitor.visited[0], &shortcut);
    const auto copy = shortcut.clone();
    EXPECT_EQ(copy->getChildCount(), 1u);
    EXPECT_EQ(copy->getDebugName(), "LEImageToolShortcut");
}

TEST_F(OverlayBuildersTest, ShortcutWithoutAUsableIconStillDrawsItsChild)
{
    // An icon of no size must suppress only the image; the child's path is still drawn once.
    FakeRenderImage broken(0, 0);
    auto g = graphic(40, 30);
    LEImageToolShortcut shortcut(&broken, g.get());
    shortcut.appendChild(boxLeaf(rect(0, 0, 40, 30)));
    shortcut.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(count("portray image"), 0);
    EXPECT_EQ(count("portray path 0 0 40 30"), 1);
}
