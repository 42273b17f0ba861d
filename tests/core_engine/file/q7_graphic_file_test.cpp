/*
 * Feeds hand-written or freshly saved XML to the reader and checks the graphics, flows and images
 * that come out, together with the notes left in the load context. A read takes its surroundings
 * from that context (the flow manager, the placeholder picture) and leaves its objects, issues and
 * error message there. Values out of range are bounded, thinned or brought back, while a frame
 * index past its chain or a missing image reader fails the read. The image tests put their own
 * factory in the seam, so no real decoder runs.
 */
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/file/q7_xml_reader.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/styles/q7_colour.h"
#include "support/fake_render_image.h"
#include "support/file_round_trip.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>

namespace Q7_NS::test {
namespace {

using pw_test::readGraphics;

std::string written(const std::vector<const PWGraphic*>& graphics) { return pw_test::writtenGraphics(graphics); }

// Builds a graphic with a fixed aspect, fillets and a stroke on a path of mixed curves, so that
// the round trip has more to lose than a plain outline.
std::unique_ptr<PWGraphic> curvedGraphic()
{
    const PWPathDef path = test::curvedPath();
    auto graphic = std::make_unique<PWGraphic>(std::make_unique<GenericShape>(path, true));
    graphic->setHasFillets(true);
    graphic->setFilletType(2);
    graphic->setFilletSize(1.5);
    graphic->setHasStroke(true);
    return graphic;
}

TEST(GraphicFileTest, GraphicsRoundTripByteIdenticalFromTheSecondSave)
{
    const std::unique_ptr<PWGraphic> curved = curvedGraphic();
    const PWGraphic rectangle(std::make_unique<GenericShape>(PWPathDef(PWBounds(20, 10)), false));
    // The first text is not compared with the second: byte equality is asked between the second
    // save and the third, once the values have been through the reader.
    const std::string first = written({curved.get(), &rectangle});

    XMLLoadContext context;
    const auto read = readGraphics(first, context);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(context.hasIssues());
    const auto& contour = *read[0]->getShape()->getPath().contours().front().get();
    ASSERT_EQ(contour.curves().size(), 4u);
    std::vector<std::size_t> counts;
    for (const auto& curve : contour.curves())
        counts.push_back(curve.get()->pointCount());
    // The four curves must return in their order with 3, 4, 3 and 2 points; merging or flattening
    // them would change this list.
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 4, 3, 2}));
    EXPECT_TRUE(read[0]->getShape()->isAspectFixed());
    EXPECT_TRUE(read[0]->getHasFillets());
    EXPECT_EQ(read[0]->getFilletType(), 2);

    const std::string second = written({read[0].get(), read[1].get()});
    XMLLoadContext again;
    const auto readAgain = readGraphics(second, again);
    ASSERT_EQ(readAgain.size(), 2u);
    EXPECT_EQ(written({readAgain[0].get(), readAgain[1].get()}), second);
}

TEST(GraphicFileTest, HugeCountsFromTheFileAreBounded)
{
    XMLLoadContext context;
    // The three counts overflow in different ways: 2147483647 is the largest signed 32-bit value,
    // 4000000000 fits 32 bits only without a sign, and 99999999999 does not fit 32 bits at all.
    const auto read = readGraphics(
        "<q7:File><Graphic><StarShape inner_rad=\"1\" outer_rad=\"2\" num_pts=\"2147483647\"/>"
        "<BoundedLC inset=\"1\" no_columns=\"4000000000\" gutter=\"1\"/></Graphic>"
        "<Flow id=\"1\" no_layout_containers=\"99999999999\"/></q7:File>",
        context);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_LE(dynamic_cast<const StarShape&>(*read[0]->getShape()).pointCount(), StarShape::kMaxPoints);
    EXPECT_LE(read[0]->getBoundedLayoutContainer().noColumns(), BoundedLayoutContainer::kMaxColumns);
    // Detached objects stand in file order, the graphic as entry 0 and the flow as entry 1.
    ASSERT_EQ(context.detachedObjects.size(), 2u);
    auto* flow = dynamic_cast<HeldObject<Flow>*>(context.detachedObjects[1].second.get());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->get()->lcInfos().size(), 0u) << "an unusable count gives an empty chain";
}

TEST(GraphicFileTest, TextFrameJoinsTheFlowItNamesAndAnIndexPastTheChainFailsTheRead)
{
    FlowManager flows;
    auto flow = std::make_unique<Flow>();
    flow->readAttributes({{"id", "4"}, {"no_layout_containers", "1"}});
    // Taken before the pointer moves into the manager; the Flow itself stays at its address, so
    // the last check can compare against it.
    Flow& chain = *flow;
    flows.addFlow(std::move(flow));
    const auto file = [](const std::string& index) {
        return "<q7:File>\n<Graphic><GenericShape><Path><Contour is_closed=\"true\"><PolyLine>"
               "<Position x=\"0\" y=\"0\"/><Position x=\"9\" y=\"0\"/><Position x=\"9\" y=\"9\"/></PolyLine>"
               "</Contour></Path></GenericShape>\n<BoundedLC no_columns=\"1\" flow_ID=\"4\" index_in_flow=\"" +
               index + "\"/></Graphic></q7:File>";
    };

    XMLLoadContext beyond;
    beyond.flowManager = &flows;
    // The index counts from 0 and the message from 1, so index 5 is reported as frame 6 of a chain
    // that has one place.
    EXPECT_FALSE(parseXMLData(file("5"), beyond));
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning and leaves the rest of the message to the next check.
    EXPECT_EQ(beyond.message.rfind("The file is damaged: a text frame is placed as frame 6 of a story that has 1 "
                                   "frames",
                                   0),
              0u)
        << beyond.message;
    EXPECT_NE(beyond.message.find(" on line 3, character "), std::string::npos) << beyond.message;

    XMLLoadContext context;
    // The same manager serves again after the refused read, and index 0, the one place in the
    // chain, must still be open to this frame.
    context.flowManager = &flows;
    const auto read = readGraphics(file("0"), context);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->getBoundedLayoutContainer().flow(), &chain);
}

TEST(GraphicFileTest, PathsOfTooManyPointsAreThinnedWithAWarning)
{
    // A self-crossing star of `count` points, as one poly-line.
    const auto file = [](std::size_t count) {
        std::string positions;
        for (std::size_t i = 0; i < count; ++i) {
            // Neighbouring points lie 7 places apart on the circle, so the outline crosses itself.
            // With 200000 points, i = 28572 gives 200004 % 200000 = place 4, and as 7 does not
            // divide 200000 no place comes twice.
            const double angle = 2.0 * 3.14159265358979 * double(i * 7 % count) / double(count);
            positions += "<Position x=\"" + std::to_string(50 + 40 * std::cos(angle)) + "\" y=\"" +
                         std::to_string(50 + 40 * std::sin(angle)) + "\"/>";
        }
        return "<q7:File>\n<Graphic><GenericShape><Path><Contour is_closed=\"true\"><PolyLine>" + positions +
               "</PolyLine></Contour></Path></GenericShape></Graphic></q7:File>";
    };
    const auto pointsOf = [](PWGraphic& graphic) { return pathPointCount(graphic.getShape()->getPath()); };

    XMLLoadContext atLimit;
    // A path of exactly the limit is kept whole and leaves no note, which fixes the limit as
    // inclusive.
    auto read = readGraphics(file(kMaxPathPoints), atLimit);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(pointsOf(*read[0]), kMaxPathPoints);
    EXPECT_FALSE(atLimit.hasIssues());

    XMLLoadContext beyond;
    read = readGraphics(file(200000), beyond);
    ASSERT_EQ(read.size(), 1u);
    const std::size_t kept = pointsOf(*read[0]);
    EXPECT_LE(kept, kMaxPathPoints);
    // The lower bound guards against thinning far more than the limit asks for.
    EXPECT_GT(kept, kMaxPathPoints / 2);
    EXPECT_TRUE(read[0]->getShape()->getPath().contours().front().isClosed());
    ASSERT_EQ(beyond.issues[kThinnedPathIssue].size(), 1u);
    EXPECT_EQ(beyond.issues[kThinnedPathIssue].front().second,
              "A path of 200000 points was simplified to " + std::to_string(kept) + " points");
}

TEST(GraphicFileTest, CoordinatesBeyondReachAreBroughtBackWithAWarningAndNothingElseChanges)
{
    // A value is read as the file's single precision; within reach it stays as read.
    const struct {
        // The table probes both sides of the limit: -10000 stays, 10000.01 comes back. It also
        // probes the range of single precision, whose largest value is about 3.4e38: 3e38 is still
        // a number and is brought back to 10000, while 1e39 is none and reads as 1 without a
        // far-coordinate note.
        const char* text;
        double read;
        bool far;
    } cases[] = {
        {"9999.5", 9999.5, false},       {"-10000", -10000.0, false},   {"10000.01", 10000.0, true},
        {"20080020.0", 10000.0, true},   {"-1e20", -10000.0, true},     {"3e38", 10000.0, true},
        {"1e39", 1.0, false}, // no single-precision number: the undefined value's repair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The tested text stands in two places, the element's y and the first point's x. The
        // values beside it (5.5, 2.25 and 9) must come through unchanged.
        const std::string file = std::string("<q7:File>\n<DEGraphic x=\"5.5\" y=\"") + c.text +
                                 "\" angle=\"0\"><Graphic><GenericShape><Path><Contour is_closed=\"true\"><PolyLine>"
                                 "<Position x=\"" + c.text + "\" y=\"2.25\"/><Position x=\"0\" y=\"0\"/>"
                                 "<Position x=\"9\" y=\"0\"/></PolyLine></Contour></Path></GenericShape></Graphic>"
                                 "</DEGraphic></q7:File>";
        XMLLoadContext context;
        context.keepDetachedObjects = true;
        ASSERT_TRUE(parseXMLData(file, context)) << context.message;
        ASSERT_EQ(context.detachedObjects.size(), 1u);
        auto* held = dynamic_cast<HeldObject<DEGraphic>*>(context.detachedObjects.front().second.get());
        ASSERT_NE(held, nullptr);
        DEGraphic& element = *held->get();
        EXPECT_EQ(element.getLocation().position.y, c.read);
        EXPECT_EQ(element.getLocation().position.x, 5.5);
        std::list<PWPosition> points;
        element.getGraphic()->getShape()->getPath().contours().front().appendPoints(points);
        // The closed outline's points, the first again at the end.
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points.front().x, c.read);
        EXPECT_EQ(points.front().y, 2.25);
        EXPECT_EQ(std::next(points.begin(), 2)->x, 9.0);
        const auto& far = context.issues[kFarCoordinateIssue];
        if (c.far) {
            ASSERT_EQ(far.size(), 2u) << "the element's y and the point's x";
            // The note gives the limit without a sign, so -1e20, which ends at -10000, produces
            // the same words.
            EXPECT_EQ(far.front().second, "Coordinate found beyond 10000 mm. This has been brought back to 10000 mm.");
        } else {
            EXPECT_TRUE(far.empty());
        }
    }
}

/// Records the data the reader hands it.
class RecordingImage : public pw_test::FakeRenderImage {
public:
    RecordingImage() : FakeRenderImage(4, 4) {}
    void setData(std::vector<uint8_t> bytes) override
    {
        // Counting the calls lets a test tell one delivery of the whole data from several partial
        // ones, which would leave just the last piece in data.
        ++dataCalls;
        data = std::move(bytes);
    }
    void prepareDisplayImages() override { prepared = true; }
    std::vector<uint8_t> data;
    int dataCalls = 0;
    bool prepared = false;
};

// Encodes through the engine's own XMLArchiver, so the reader is given base64 in the form that
// archiver writes.
std::string base64(const std::string& bytes)
{
    std::ostringstream out;
    XMLArchiver archiver(out);
    archiver.writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return out.str();
}

class ImageFileTest : public ::testing::Test {
protected:
    // Declared before the seam below, because the factory writes to it: members are built in this
    // order and destroyed in reverse, so the list outlives the factory.
    std::vector<std::string> utis;
    // Records the type asked for and hands out a RecordingImage. An empty utis afterwards proves
    // that the reader never asked for an image.
    RenderImageFactorySeam::Scoped m_images{[this](const std::string& uti) -> std::unique_ptr<RenderImage_IF> {
        utis.push_back(uti);
        return std::make_unique<RecordingImage>();
    }};
};

TEST_F(ImageFileTest, LargeImageDataIsDecodedWholeAfterArrivingInPieces)
{
    std::string bytes;
    // The values repeat after 251 bytes. As 251 is an odd prime, blocks of a power-of-two size
    // that changed places would not match.
    for (int i = 0; i < 400000; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 251));
    const std::string path = ::testing::TempDir() + "q7_large_image.xml";
    {
        // The inner scope closes the stream, so the whole text is on disk before the reader opens
        // the path.
        std::ofstream out(path, std::ios::binary);
        out << "<q7:File><Graphic><Image uti=\"public.png\">\n" << base64(bytes) << "</Image></Graphic></q7:File>";
    }
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    ASSERT_TRUE(parseXMLDocument(path, context)) << context.message;
    // Removed ahead of the checks below, so that a failure there leaves no file in the temporary
    // folder.
    std::remove(path.c_str());
    ASSERT_EQ(context.detachedObjects.size(), 1u);
    auto* graphic = dynamic_cast<HeldObject<PWGraphic>*>(context.detachedObjects[0].second.get())->get();
    const auto* image = dynamic_cast<const RecordingImage*>(graphic->getImage());
    ASSERT_NE(image, nullptr);
    // However many pieces the parser received, the image must get its data in one call, followed
    // by the preparation of its display images.
    EXPECT_EQ(image->dataCalls, 1);
    EXPECT_TRUE(image->prepared);
    EXPECT_EQ(image->data, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(utis, std::vector<std::string>{"public.png"});
}

TEST_F(ImageFileTest, PictImageIsNotedAndItsDataNeverDecoded)
{
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    ASSERT_TRUE(parseXMLData("<q7:File><Graphic><Image uti=\"com.apple.pict\">" + base64("pict") +
                                 "</Image></Graphic></q7:File>",
                             context))
        << context.message;
    // The type is judged before the factory is asked, so no image object exists that could receive
    // the data.
    EXPECT_TRUE(utis.empty());
    ASSERT_EQ(context.issues[kDeprecatedImageIssue].size(), 1u);
    ASSERT_EQ(context.detachedObjects.size(), 1u);
    EXPECT_EQ(dynamic_cast<HeldObject<PWGraphic>*>(context.detachedObjects[0].second.get())->get()->getImage(),
              nullptr)
        << "without a placeholder picture the image is left out";
    EXPECT_EQ(context.issues[kDeprecatedImageIssue][0].second.rfind("Quick Draw (PICT) images are no longer", 0), 0u);
}

TEST_F(ImageFileTest, PictImageIsReplacedByTheApplicationsPlaceholder)
{
    const pw_test::FakeRenderImage placeholder(7, 9);
    XMLLoadContext context;
    context.brokenImagePlaceholder = &placeholder;
    const auto read = readGraphics("<q7:File><Graphic><Image uti=\"com.apple.pict\">" + base64("pict") +
                                       "</Image></Graphic></q7:File>",
                                   context);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_NE(read[0]->getImage(), nullptr);
    EXPECT_NE(read[0]->getImage(), &placeholder) << "each graphic gets a copy";
    // The width 7 comes from the placeholder; an image from the fixture's factory would be 4 wide.
    EXPECT_EQ(read[0]->getImage()->getDataWidth(), 7u);
    EXPECT_TRUE(utis.empty());
}

TEST_F(ImageFileTest, ImageWithoutAnImageReaderFailsTheRead)
{
    // Replaces the factory the fixture installed, leaving the reader with none.
    RenderImageFactorySeam::install(nullptr);
    XMLLoadContext context;
    EXPECT_FALSE(parseXMLData("<q7:File>\n<Graphic><Image uti=\"public.png\"/></Graphic></q7:File>", context));
    EXPECT_EQ(context.message, "Reading Image failed: no image reader is available on line 2, character 10");
}

} // namespace
} // namespace Q7_NS::test
