/*
 * Renders spreads of a small document through cairo and checks them by sampling pixels at points
 * given in document millimetres. The fixture builds the document anew for each test, and its
 * helpers turn a point with y up into a pixel with rows counted from the top, then compare colours
 * with a small tolerance. The tests cover the drawn contents and margins, the PNG written from the
 * same rendering, refused requests, and selection handles, whose size must not follow the zoom.
 */
#include "integration/canvas/q7_spread_png.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "integration/images/q7_raster_image.h"
#include "integration/render_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Q7_NS;
using pw_test::Pixel;

namespace {

constexpr double kZoom = 2.0;
// A point is 1/72 inch and an inch 25.4 mm, so at zoom 2 a millimetre is about 5.67 pixels and a
// 210 mm page 1190.55, which the surface rounds up to 1191.
constexpr double kPixelsPerMm = 72.0 / 25.4 * kZoom;

/// Three single A4 pages (one spread each, default 15 mm margins). The second spread holds a
/// 30 mm red square at (40, 200) and, at (100, 50), a 50 x 25 mm picture whose left half is
/// green and right half blue.
class SpreadPNGTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<Document>(210.0, 297.0, 3, 1, false);
        // Spreads count from 0, so this is the second one; the first stays empty for comparison.
        WorkspaceLayer& layer = document->getBodyPages().getSpread(1).getWorkspace().getLayer(0);

        // The path starts at its own origin and the location below moves it, so the square covers
        // x 40 to 70 and y 200 to 230.
        auto square = makeDefaultShapeDE(
            std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(0, 0), PWPosition(30, 30))), false));
        square->setHasFill(true);
        square->setFillType(0);
        square->setFlatFillColour(pw_test::rgb(1, 0, 0));
        square->setHasStroke(false);
        square->setLocation(PWLocation(PWPosition(40, 200), PWOrientation(0)));
        layer.appendGraphic(std::move(square));

        // Placed at (100, 50), the picture covers x 100 to 150 and y 50 to 75, with green giving
        // way to blue at x = 125.
        auto image = makeImageDE(std::make_unique<RasterImage>(picture()), PWExtents(50, 25));
        image->setHasStroke(false);
        image->setLocation(PWLocation(PWPosition(100, 50), PWOrientation(0)));
        layer.appendGraphic(std::move(image));
    }

    /// 200 x 100 pixels at 101.6 dpi: 50 x 25 mm.
    static std::vector<uint8_t> picture()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x)
                image.setPixel(x, y, x < 100 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
        }
        // 4000 pixels per metre is 4 per millimetre, so the image's own size agrees with the
        // extents given to the graphic.
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions that
        // return void.
        EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    /// The pixel under a point of the spread (millimetres, y up).
    static Pixel at(cairo_surface_t* surface, double x, double y)
    {
        // Only valid for surfaces rendered at kZoom, as the scale is fixed. On an A4 spread the
        // height is 1684, so y = 215 gives 1684 - 1218.9 = 465.1, row 465.
        const int height = cairo_image_surface_get_height(surface);
        return pw_test::pixelAt(surface, static_cast<int>(std::floor(x * kPixelsPerMm)),
                                static_cast<int>(std::floor(height - y * kPixelsPerMm)));
    }

    static bool near(const Pixel& p, int red, int green, int blue)
    {
        // Three levels of slack absorb rounding in blended colours. Alpha must be exactly 255, so
        // a pixel left transparent never matches.
        return std::abs(p.red - red) <= 3 && std::abs(p.green - green) <= 3 && std::abs(p.blue - blue) <= 3 &&
               p.alpha == 255;
    }

    /// Whether a pixel within two of the point's own has the colour: hairlines land on one
    /// pixel column or row, which rounding may shift by one.
    static bool colourNear(cairo_surface_t* surface, double x, double y, int red, int green, int blue)
    {
        // Dividing a step by kPixelsPerMm turns whole pixels back into the millimetres that at()
        // takes.
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (near(at(surface, x + dx / kPixelsPerMm, y + dy / kPixelsPerMm), red, green, blue))
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<Document> document;
};

TEST_F(SpreadPNGTest, DrawsTheSpreadsContentsAndMarginsWhereTheDocumentPutsThem)
{
    CairoSurfacePtr image = renderSpread(*document, 1, kZoom);
    // A wrong size ends the test here, since at() measures rows from the surface height and later
    // failures would only mislead.
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), static_cast<int>(std::ceil(210 * kPixelsPerMm)));
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), static_cast<int>(std::ceil(297 * kPixelsPerMm)));

    // Blue margin lines at 30 % on white paper, 15 mm in from each edge.
    const int margin = static_cast<int>(std::lround(255 * 0.7));
    // Blue at 30 % over white leaves the blue channel at 255 and lowers the other two to 70 %. The
    // right-hand line is at 210 - 15 = 195.
    EXPECT_TRUE(colourNear(image.get(), 15.0, 150.0, margin, margin, 255));
    EXPECT_TRUE(colourNear(image.get(), 195.0, 150.0, margin, margin, 255));
    EXPECT_TRUE(colourNear(image.get(), 100.0, 15.0, margin, margin, 255));
    EXPECT_TRUE(near(at(image.get(), 5.0, 150.0), 255, 255, 255));

    EXPECT_TRUE(near(at(image.get(), 55.0, 215.0), 255, 0, 0));
    // Two millimetres outside the left and right edges; with no stroke the paper must already be
    // bare there.
    EXPECT_TRUE(near(at(image.get(), 38.0, 215.0), 255, 255, 255));
    EXPECT_TRUE(near(at(image.get(), 72.0, 215.0), 255, 255, 255));

    EXPECT_TRUE(near(at(image.get(), 110.0, 62.0), 0, 255, 0));
    EXPECT_TRUE(near(at(image.get(), 140.0, 62.0), 0, 0, 255));
    EXPECT_TRUE(near(at(image.get(), 160.0, 62.0), 255, 255, 255));

    // The other spreads hold none of it.
    CairoSurfacePtr first = renderSpread(*document, 0, kZoom);
    EXPECT_TRUE(near(at(first.get(), 55.0, 215.0), 255, 255, 255));
    EXPECT_TRUE(near(at(first.get(), 110.0, 62.0), 255, 255, 255));
}

TEST_F(SpreadPNGTest, WritesAPNGOfTheSameImage)
{
    const std::string path = pw_test::temporaryPath("spread.png");
    renderSpreadToPNG(*document, 1, kZoom, path);
    CairoSurfacePtr read(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    CairoSurfacePtr drawn = renderSpread(*document, 1, kZoom);
    ASSERT_EQ(cairo_image_surface_get_width(read.get()), cairo_image_surface_get_width(drawn.get()));
    // One point in the square, one in each half of the picture and one on bare paper. Exact
    // equality can be asked because PNG is lossless.
    for (const PWPosition& point : {PWPosition(55, 215), PWPosition(110, 62), PWPosition(140, 62), PWPosition(5, 5)}) {
        const Pixel a = at(read.get(), point.x, point.y);
        const Pixel b = at(drawn.get(), point.x, point.y);
        EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha)
            << point.x << " " << point.y;
    }
}

TEST_F(SpreadPNGTest, BadRequestsLeaveTheOldFileAsItWas)
{
    const std::string path = pw_test::temporaryPath("kept.png");
    {
        // The inner block closes the stream, so the old content is in the file before any
        // rendering call sees the path.
        std::ofstream old(path);
        old << "old";
    }
    // Three spreads are numbered 0 to 2, so 3 is the first index past the end.
    EXPECT_THROW(renderSpreadToPNG(*document, 3, kZoom, path), Q7RangeError);
    // Not-a-number compares false with everything, so a plain test for zoom <= 0 would let it
    // pass; 1000 stands for a zoom that is too large.
    for (double zoom : {0.0, -1.0, std::nan(""), 1000.0})
        EXPECT_THROW(renderSpreadToPNG(*document, 0, zoom, path), Q7DomainError) << zoom;
    EXPECT_THROW(renderSpreadToPNG(*document, 0, kZoom, "/nonexistent-folder/spread.png"), Q7Exception);
    std::ifstream kept(path);
    const std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");
}

TEST_F(SpreadPNGTest, ASelectedGraphicShowsItsHandlesAtOneSizeOnScreenAtEveryZoom)
{
    // The square's corner handles are light blue at 80 % over the paper, 1.4 screen millimetres
    // from the corner outwards (the quadrant inside the graphic is cut out).
    const auto handleColour = [](int channel) { return static_cast<int>(std::lround(255 * 0.2 + channel * 0.8)); };
    // With 51 coming from the white paper, the channels become 51 + 135.2 = 186, 218 and 243 after
    // rounding.
    const int r = handleColour(169), g = handleColour(209), b = handleColour(240);
    const double pixelsPerScreenMm = 72.0 / 25.4;
    int runs[2] = {0, 0};
    int zoomIndex = 0;
    for (const double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        // The last argument picks the selected graphic: 1 is the square, the first one appended to
        // the layer.
        CairoSurfacePtr image = renderSpread(*document, 1, zoom, defaultScreenPortrayContext(), 1);
        const int height = cairo_image_surface_get_height(image.get());
        // The pixel d screen millimetres right and e up from a model point.
        const auto pixel = [&](double x, double y, double d, double e) {
            // The model position grows with the zoom while the screen offset does not. At zoom 4,
            // x = 40 and d = -0.8 give 453.54 - 2.27 = 451.28, column 451.
            const double column = x * pixelsPerScreenMm * zoom + d * pixelsPerScreenMm;
            const double row = height - (y * pixelsPerScreenMm * zoom + e * pixelsPerScreenMm);
            return pw_test::pixelAt(image.get(), static_cast<int>(std::floor(column)),
                                    static_cast<int>(std::floor(row)));
        };
        // Corner 10 at (40, 200) and corner 12 at (70, 230), each on its outer side.
        EXPECT_TRUE(near(pixel(40, 200, -0.8, -0.8), r, g, b));
        EXPECT_TRUE(near(pixel(40, 200, -2.5, -2.5), 255, 255, 255));
        EXPECT_TRUE(near(pixel(70, 230, 0.8, 0.8), r, g, b));
        EXPECT_TRUE(near(pixel(70, 230, 2.5, 2.5), 255, 255, 255));
        // Without the selection no handle is drawn there.
        CairoSurfacePtr plain = renderSpread(*document, 1, zoom);
        EXPECT_TRUE(near(pw_test::pixelAt(plain.get(),
                                          static_cast<int>(std::floor(40 * pixelsPerScreenMm * zoom - 0.8 * pixelsPerScreenMm)),
                                          static_cast<int>(std::floor(height - (200 * pixelsPerScreenMm * zoom -
                                                                                 0.8 * pixelsPerScreenMm)))),
                         255, 255, 255));
        // The handle's width in pixels, along a row 0.7 screen millimetres below the corner.
        for (double d = -4.0; d < 0.0; d += 1.0 / pixelsPerScreenMm) {
            if (near(pixel(40, 200, d, -0.7), r, g, b))
                ++runs[zoomIndex];
        }
        ++zoomIndex;
    }
    // The lower bound is needed because two empty runs would also pass the comparison that
    // follows.
    EXPECT_GE(runs[0], 3);
    EXPECT_NEAR(runs[0], runs[1], 1) << "the same number of pixels at zoom 1 and zoom 4";

    // The spread holds two graphics, so a selection of 3 is out of range.
    EXPECT_THROW(renderSpread(*document, 1, 1.0, defaultScreenPortrayContext(), 3), Q7RangeError);
}

} // namespace
