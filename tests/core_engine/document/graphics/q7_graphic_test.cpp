/*
 * Checks how a graphic ties together its shape, style, two layout containers and image. The
 * containers and the style point to the graphic's current outline, which is the shape's path or,
 * once update() has applied corners, a separate filleted path. Setting an image, its fill or its
 * alignment works out the placement at once, whereas changes to the shape or corners are followed
 * by update(). A graphic read from a file is put together piece by piece and finished by
 * refreshGeometry(). The last tests cover flows, which a copy leaves and a loaded container
 * rejoins, and the hyperlink's text form.
 */
#include "core_engine/document/q7_graphic.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "support/fake_render_image.h"
#include "support/graphics_xml_reader.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Q7_NS {
namespace {

using pw_test::FakeRenderImage;
using pw_test::parseXMLElement;
using pw_test::persisted;

std::unique_ptr<PWShape_IF> rectangleShape(double w, double h)
{
    return std::make_unique<GenericShape>(PWPathDef(PWBounds(w, h)), /*constrained=*/false);
}

// The position counts from the outline's corner, so negative values mean that the image reaches
// past the left or upper edge of the shape.
void expectPlacement(const ImagePlacement& placement, double x, double y, double w, double h)
{
    EXPECT_TRUE(placement.bounds.valid);
    EXPECT_NEAR(placement.bounds.origin.x, x, 1e-9);
    EXPECT_NEAR(placement.bounds.origin.y, y, 1e-9);
    EXPECT_NEAR(placement.bounds.extents.width, w, 1e-9);
    EXPECT_NEAR(placement.bounds.extents.height, h, 1e-9);
}

// The comparisons are exact because no placement is a cleared state, not a computed one. A
// leftover from an earlier image would show up here.
void expectNoPlacement(const PWGraphic& graphic)
{
    const ImagePlacement& placement = graphic.getImagePlacement();
    EXPECT_EQ(placement.extents, PWExtents(0, 0));
    EXPECT_FALSE(placement.bounds.valid);
    EXPECT_EQ(placement.bounds.origin, PWPosition(0, 0));
    EXPECT_EQ(placement.bounds.extents, PWExtents(0, 0));
}

TEST(Graphic, NewGraphicFollowsItsShapesOutline)
{
    PWGraphic graphic(rectangleShape(20, 10));
    // These checks compare addresses: the containers and the style share the shape's own path, so
    // there is no copy that could fall out of step.
    EXPECT_EQ(graphic.getOutline(), &graphic.getShape()->getPath());
    EXPECT_EQ(graphic.getBoundedLayoutContainer().outline(), graphic.getOutline());
    EXPECT_EQ(graphic.getPathLayoutContainer().outline(), graphic.getOutline());
    EXPECT_EQ(graphic.getGraphicStyle().outline(), graphic.getOutline());
    EXPECT_EQ(graphic.getBoundedLayoutContainer().noColumns(), 1u);
    EXPECT_EQ(graphic.getBoundedLayoutContainer().inset(), 0.0);
    EXPECT_FALSE(graphic.hasImage());
    expectNoPlacement(graphic);
    EXPECT_EQ(graphic.getClassName(), "PWShape_IF");
}

// A graphic without a shape is a normal stage while a file is being read. Asking for its geometry
// or moving it throws, but update() has to pass quietly.
TEST(Graphic, AnUnfinishedGraphicRefusesShapeOperations)
{
    PWGraphic unfinished;
    EXPECT_EQ(unfinished.getOutline(), nullptr);
    EXPECT_THROW(unfinished.getBounds(), Q7ProgramError);
    EXPECT_THROW(unfinished.translate(PWPosition(1, 1)), Q7ProgramError);
    EXPECT_NO_THROW(unfinished.update());
    expectNoPlacement(unfinished);
}

// Setting the corner switch leaves the outline alone; update() builds the filleted path and points
// the graphic and its containers to it. Code that needs the new outline must call update() first.
TEST(Graphic, CornersApplyAtTheNextUpdate)
{
    PWGraphic graphic(rectangleShape(20, 10));
    graphic.setHasFillets(true);
    EXPECT_EQ(graphic.getOutline(), &graphic.getShape()->getPath());  // not before update
    graphic.update();
    EXPECT_TRUE(graphic.isFilletApplied());
    EXPECT_EQ(graphic.getOutline(), &graphic.getFilletedOutline());
    EXPECT_EQ(graphic.getBoundedLayoutContainer().outline(), &graphic.getFilletedOutline());
    EXPECT_GT(graphic.getFilletedOutline().contours().front().curves().size(), 1u);

    // Switching off must also empty the filleted path, besides pointing the outline back to the
    // shape.
    graphic.setHasFillets(false);
    graphic.update();
    EXPECT_TRUE(graphic.getFilletedOutline().isEmpty());
    EXPECT_EQ(graphic.getOutline(), &graphic.getShape()->getPath());

    // An ellipse has no corner to decorate.
    PWGraphic ellipse(std::make_unique<GenericShape>(buildEllipseContour(5.0, 400, PWPosition()), false));
    // The switch and its effect are separate: it is on here, but with nothing to decorate
    // isFilletApplied() is false and the shape's path stays the outline.
    ellipse.setHasFillets(true);
    ellipse.update();
    EXPECT_FALSE(ellipse.isFilletApplied());
    EXPECT_EQ(ellipse.getOutline(), &ellipse.getShape()->getPath());
}

// Corners are asked for on the 5 × 5 shape and the shape is replaced before any update. The result
// must come wholly from the 30 × 20 shape. The outlines are separate objects, so they are compared
// by their text.
TEST(Graphic, SetShapeThenUpdateMatchesANewGraphic)
{
    PWGraphic changed(rectangleShape(5, 5));
    changed.setHasFillets(true);
    changed.setShape(rectangleShape(30, 20));
    changed.update();

    PWGraphic fresh(rectangleShape(30, 20));
    fresh.setHasFillets(true);
    fresh.update();
    EXPECT_EQ(persisted(*changed.getOutline()), persisted(*fresh.getOutline()));
}

/// A 100 × 50 mm image in a 50 × 50 mm shape.
class ImagePlacementTest : public ::testing::Test {
protected:
    ImagePlacementTest() : graphic(rectangleShape(50, 50)) { graphic.setImage(FakeRenderImage::withExtents(100, 50)); }

    PWGraphic graphic;
};

TEST_F(ImagePlacementTest, FillTypesScaleAndPlaceTheImage)
{
    struct Case {
        const char* name;
        int fill;
        int align;
        double x, y, w, h;
        std::pair<double, double> factors;
    };
    const Case cases[] = {
        {"fit, whatever the align", kImageFit, kAlignTopRight, 0, 12.5, 50, 25, {0.5, 0.5}},
        {"fill", kImageFill, kAlignCentre, -25, 0, 100, 50, {1, 1}},
        {"stretch", kImageStretch, kAlignCentre, 0, 0, 50, 50, {0.5, 1}},
        {"original size, top", kImageOriginalSize, kAlignTop, -25, 0, 100, 50, {1, 1}},
        {"original size, right", kImageOriginalSize, kAlignRight, -50, 0, 100, 50, {1, 1}},
        {"original size, bottom left", kImageOriginalSize, kAlignBottomLeft, 0, 0, 100, 50, {1, 1}},
        {"original size, top left", kImageOriginalSize, kAlignTopLeft, 0, 0, 100, 50, {1, 1}},
        {"original size, centre", kImageOriginalSize, kAlignCentre, -25, 0, 100, 50, {1, 1}},
    };
    // The cases share one graphic, so each must also undo the one before: after stretch leaves
    // factors of {0.5, 1}, original size has to return to {1, 1}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphic.setImageAlignType(c.align);
        graphic.setImageFillType(c.fill);
        expectPlacement(graphic.getImagePlacement(), c.x, c.y, c.w, c.h);
        EXPECT_NEAR(graphic.getImageScaleFactors().first, c.factors.first, 1e-12);
        EXPECT_NEAR(graphic.getImageScaleFactors().second, c.factors.second, 1e-12);
        // The computed position is stored as the image location too, replacing what was there, and
        // any turn is set to 0.
        EXPECT_EQ(graphic.getImageLocation().position, graphic.getImagePlacement().bounds.origin);
        EXPECT_EQ(graphic.getImageLocation().orientation.angle, 0.0);
    }
}

TEST_F(ImagePlacementTest, TiledImagesKeepTheUsersLocationOnlyWhenAlignedToFit)
{
    graphic.setImageFillType(kImageTile);
    graphic.setImageScaleFactors({0.5, 0.5});
    graphic.setImageAlignType(kAlignFit);
    graphic.setImageLocation(PWLocation(PWPosition(10, 5), PWOrientation(M_PI / 2)));
    EXPECT_EQ(graphic.getImageLocation().position, PWPosition(10, 5));
    EXPECT_EQ(graphic.getImageLocation().orientation.angle, M_PI / 2);
    // 50 × 25 turned a quarter: 25 wide, 50 high, to the left of the location.
    expectPlacement(graphic.getImagePlacement(), -15, 5, 25, 50);
    // The extents are those of the image before it is turned, 50 × 25; the bounds are those of the
    // turned image, 25 × 50.
    EXPECT_EQ(graphic.getImagePlacement().extents, PWExtents(50, 25));

    // Any alignment other than fit takes over the location. Centring drops the turn and gives (50
    // - 50) / 2 = 0 and (50 - 25) / 2 = 12.5, while the scale of 0.5 stays.
    graphic.setImageAlignType(kAlignCentre);
    EXPECT_EQ(graphic.getImageLocation().orientation.angle, 0.0);
    expectPlacement(graphic.getImagePlacement(), 0, 12.5, 50, 25);
}

TEST_F(ImagePlacementTest, UnusableImagesGetNoPlacementAndNothingThrows)
{
    // An image without pixels still counts as an image of the graphic, so hasImage() does not
    // promise a placement.
    graphic.setImage(std::make_unique<FakeRenderImage>(0, 10));
    EXPECT_TRUE(graphic.hasImage());
    expectNoPlacement(graphic);

    // Valid, but with a zero natural size: no division by zero, from any entry point.
    EXPECT_NO_THROW(graphic.setImage(FakeRenderImage::withExtents(0, 20)));
    expectNoPlacement(graphic);
    EXPECT_NO_THROW(graphic.update());
    expectNoPlacement(graphic);
    graphic.setImageFillType(kImageTile);
    EXPECT_NO_THROW(graphic.setImageUserDPI(144, 144));

    // The reader's way in: the image arrives by readImage(), and the placement is worked out in
    // refreshGeometry() instead of in setImage().
    PWGraphic read;
    read.readShape(rectangleShape(50, 50));
    read.readImage(FakeRenderImage::withExtents(20, 0));
    EXPECT_NO_THROW(read.refreshGeometry());
    expectNoPlacement(read);
}

// Doubling the resolution halves the natural width: 720 pixels at 144 dpi are 5 inches, or 127 mm.
// The scale factor goes from 1 to 2 to make up for it, and 127 × 2 is the 254 mm shown before.
TEST(Graphic, UserResolutionKeepsATiledImagesDisplayedSize)
{
    PWGraphic graphic(rectangleShape(50, 50));
    graphic.setImage(std::make_unique<FakeRenderImage>(720, 360));  // 254 × 127 mm at 72 dpi
    graphic.setImageFillType(kImageTile);
    const PWExtents displayed = graphic.getImagePlacement().extents;
    graphic.setImageUserDPI(144, 144);
    EXPECT_NEAR(graphic.getImage()->getExtents().width, 127.0, 1e-9);
    EXPECT_NEAR(graphic.getImageScaleFactors().first, 2.0, 1e-12);
    graphic.updateImagePlacement();
    EXPECT_NEAR(graphic.getImagePlacement().extents.width, displayed.width, 1e-9);

    const auto before = graphic.getImageScaleFactors();
    // One zero is enough for the whole call to be ignored, although the other resolution is
    // usable.
    graphic.setImageUserDPI(0, 300);
    EXPECT_EQ(graphic.getImageScaleFactors(), before);
    PWGraphic without(rectangleShape(5, 5));
    EXPECT_NO_THROW(without.setImageUserDPI(300, 300));
}

// Fit alignment keeps the location set by the user, here (20, 20) from the outline's corner. The
// outline moves by (5, -3), so the location becomes (15, 23) and the image does not move on the
// page.
TEST(Graphic, ImageStaysOnThePageWhenTheOutlineMoves)
{
    PWGraphic graphic(rectangleShape(50, 50));
    graphic.setImage(FakeRenderImage::withExtents(10, 10));
    graphic.setImageFillType(kImageManual);
    graphic.setImageAlignType(kAlignFit);
    graphic.setImageLocation(PWLocation(PWPosition(20, 20), PWOrientation(0)));
    graphic.translate(PWPosition(5, -3));
    graphic.update();
    EXPECT_EQ(graphic.getImageLocation().position, PWPosition(15, 23));
}

TEST(Graphic, CopiesBelongToNoFlowButKeepTheirSettings)
{
    // The manager is declared before the graphic, so it outlives the container that joins one of
    // its flows.
    FlowManager flows;
    PWGraphic graphic(rectangleShape(50, 50));
    graphic.getBoundedLayoutContainer().setNoColumns(3);
    graphic.getBoundedLayoutContainer().setGutter(2.0);
    graphic.getBoundedLayoutContainer().startNewFlow(flows);
    graphic.setImage(FakeRenderImage::withExtents(10, 10));
    ASSERT_TRUE(graphic.getBoundedLayoutContainer().hasFlow());

    // Columns and gutter are copied but the place in the flow is not. The copy's container must
    // point to the copy's own outline, or it would be left with a dangling pointer once the
    // original is gone.
    const std::unique_ptr<PWGraphic> copy = graphic.cloneGraphic();
    EXPECT_FALSE(copy->getBoundedLayoutContainer().hasFlow());
    EXPECT_EQ(copy->getBoundedLayoutContainer().noColumns(), 3u);
    EXPECT_EQ(copy->getBoundedLayoutContainer().gutter(), 2.0);
    EXPECT_EQ(copy->getBoundedLayoutContainer().outline(), copy->getOutline());
    EXPECT_NE(copy->getOutline(), graphic.getOutline());
    ASSERT_TRUE(copy->hasImage());
    EXPECT_NE(copy->getImage(), graphic.getImage());
    // A 10 × 10 image centred in 50 × 50 has (50 - 10) / 2 = 20 on either side.
    expectPlacement(copy->getImagePlacement(), 20, 20, 10, 10);
}

// The order of the children is part of the format, and an image adds a fifth child at the end.
// Start distance and stroke width are set so that the text compared at the end holds more than
// default values.
TEST(Graphic, WritesItsChildrenAndReadsBack)
{
    PWGraphic graphic(std::make_unique<StarShape>(5.0, 10.0, 5));
    graphic.setStrokeWidth(2.0);
    graphic.getPathLayoutContainer().setStartDist(3.0);
    const pw_test::XMLElement plain = parseXMLElement(persisted(graphic));
    EXPECT_EQ(plain.name, "Graphic");
    EXPECT_EQ(plain.childNames(), (std::vector<std::string>{"StarShape", "GraphicStyle", "BoundedLC", "PathLC"}));

    graphic.setImage(std::make_unique<FakeRenderImage>(10, 10));
    const std::string xml = persisted(graphic);
    const pw_test::XMLElement withImage = parseXMLElement(xml);
    EXPECT_EQ(withImage.childNames().size(), 5u);
    EXPECT_EQ(withImage.childNames().back(), "Image");

    // The reader's order: shape, style, containers, then the end of "Graphic".
    PWGraphic read;
    read.readShape(pw_test::readShapeXML(withImage.child("StarShape")));
    read.readStyle(pw_test::readGraphicStyleXML(withImage.child("GraphicStyle")));
    // Each container is read into a temporary one. The flow id and index are returned separately,
    // because joining the flow is left to the attach call.
    BoundedLayoutContainer frame;
    const FlowLink frameLink = frame.readAttributes(withImage.child("BoundedLC").attributes);
    read.attachBoundedLayoutContainer(frame, frameLink.flowId, frameLink.indexInFlow);
    PathLayoutContainer path;
    const FlowLink pathLink = path.readAttributes(withImage.child("PathLC").attributes);
    read.attachPathLayoutContainer(path, pathLink.flowId, pathLink.indexInFlow);
    read.readImage(std::make_unique<FakeRenderImage>(10, 10));
    // This comes last because it needs the shape, the style and the image: it binds the outline
    // and works out the placement.
    read.refreshGeometry();
    EXPECT_EQ(persisted(read), xml);
    EXPECT_EQ(read.getPathLayoutContainer().outline(), read.getOutline());
}

TEST(Graphic, LoadedContainersClaimTheirPlaceInTheirFlow)
{
    FlowManager flows;
    Flow& flow = flows.createFlow();
    // Two entries make 0 and 1 the valid places in this flow. Index 1 below is the last that fits,
    // and index 2 is the first past the end.
    flow.lcInfos().resize(2);

    PWGraphic graphic;
    graphic.readShape(rectangleShape(40, 40));
    BoundedLayoutContainer loaded;
    loaded.setFlowManager(&flows);
    loaded.setNoColumns(2);
    graphic.attachBoundedLayoutContainer(loaded, flow.id(), 1);
    EXPECT_EQ(graphic.getBoundedLayoutContainer().flow(), &flow);
    EXPECT_EQ(graphic.getBoundedLayoutContainer().indexInFlow(), 1);
    EXPECT_EQ(graphic.getBoundedLayoutContainer().noColumns(), 2u);

    // An id that no flow has is not an error: the container is attached without a flow. A known
    // flow with an index past its end throws instead.
    PWGraphic unknown;
    unknown.readShape(rectangleShape(40, 40));
    unknown.attachBoundedLayoutContainer(loaded, flow.id() + 100, 0);
    EXPECT_FALSE(unknown.getBoundedLayoutContainer().hasFlow());

    PWGraphic pastTheEnd;
    pastTheEnd.readShape(rectangleShape(40, 40));
    PathLayoutContainer loadedPath;
    loadedPath.setFlowManager(&flows);
    EXPECT_THROW(pastTheEnd.attachPathLayoutContainer(loadedPath, flow.id(), 2), Q7RangeError);
}

// The address is written as CDATA, so characters such as '&' need no escaping.
TEST(GraphicHyperlink, WritesItsUrlAsText)
{
    const PWGraphicHyperlink link("zoziveduvezivazar://page#ABC-123");
    EXPECT_EQ(persisted(link), "<GraphicLink>\n<Url><![CDATA[zoziveduvezivazar://page#ABC-123]]></Url>\n</GraphicLink>\n");
    EXPECT_TRUE(link.hasURL());
    EXPECT_EQ(link.clone()->getURL(), link.getURL());
    PWGraphicHyperlink none;
    EXPECT_FALSE(none.hasURL());
    EXPECT_EQ(none.getClassName(), "PWGraphicHyperlink");
}

} // namespace
} // namespace Q7_NS
