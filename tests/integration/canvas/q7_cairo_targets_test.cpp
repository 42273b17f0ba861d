/*
 * Exercises the render contexts behind a canvas: PDF files, buffered screens and borrowed
 * surfaces. The PDF tests follow a page from prepare() through endPage() to finish(), then inspect
 * the file with outside tools. The screen tests use a fake host whose window is an image, so that
 * layer and window can be probed separately as drawing switches between them. Canvas coordinates
 * are millimetres with y up, while probed pixels count rows from the top, which is why the
 * expected rows look inverted.
 */
#include "integration/canvas/q7_cairo_targets.h"

#include "core_engine/foundation/q7_log.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/render_test_support.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <sys/stat.h>

using namespace Q7_NS;
using namespace pw_test;

namespace {

/// A view of a given size whose window context draws into an image of its own.
class FakeScreenHost : public ScreenBufferHost_IF {
public:
    FakeScreenHost(double width, double height, double scale, bool withWindow)
        : size(width, height), scale(scale)
    {
        if (withWindow) {
            // The window has one pixel per view unit whatever the scale; only the context's own
            // layer is enlarged by it. The same spot therefore has different pixel coordinates in
            // the two.
            window.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
            context.reset(cairo_create(window.get()));
        }
    }
    PWExtents viewSize() const override { return size; }
    double backingScaleFactor() const override { return scale; }
    // True even without a window, so a null windowContext() is what tells the context that there
    // is nothing to draw on.
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return context.get(); }

    // Tests change these between calls, as a real view would when it is resized or given a new
    // paint context.
    PWExtents size;
    double scale;
    CairoSurfacePtr window;
    CairoContextPtr context;
};

} // namespace

TEST(CanvasDemo, PDFPassesTheCheckersAndThePNGHasTheProbedColours)
{
    const char* build = std::getenv("PW_BUILD_DIR");
    // Stops the test here, because building a std::string from a null pointer below would be
    // undefined.
    ASSERT_NE(build, nullptr);
    const std::string pdf = temporaryPath("demo.pdf");
    const std::string png = temporaryPath("demo.png");
    const CommandResult demo = runCommand(std::string(build) + "/tools/pw_driver canvas-demo " + pdf + " " + png);
    ASSERT_EQ(demo.status, 0);

    // qpdf exits with a nonzero status for warnings too, so this asks for more than a readable
    // file.
    EXPECT_EQ(runCommand("qpdf --check " + pdf + " >/dev/null 2>&1").status, 0);
    // A4 in points: 210 mm / 25.4 * 72 = 595.276. The spacing inside the string is pdfinfo's own
    // column layout and has to match exactly.
    EXPECT_NE(runCommand("pdfinfo " + pdf).output.find("Page size:       595.276 x 841.89 pts"), std::string::npos);
    EXPECT_NE(runCommand("pdfinfo -dests " + pdf).output.find("\"page-1-top\""), std::string::npos);
    // The search runs over the raw bytes, so it also needs the link annotation to be written
    // uncompressed.
    EXPECT_NE(readAll(pdf).find("/URI (https://example.org)"), std::string::npos);

    CairoSurfacePtr image(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // The driver has no screen to measure: 96 pixels per inch.
    const double pixelsPerMm = static_cast<float>(96.0 / 25.4);
    const int height = cairo_image_surface_get_height(image.get());
    // 210 mm * 3.7795 is 793.7, rounded up to 794, so that the last part of a pixel is not cut
    // off.
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), static_cast<int>(std::ceil(210 * pixelsPerMm)));
    auto probe = [&](double xMm, double yMm) {
        // Millimetres run up from the bottom and image rows down from the top. In an image 1123
        // pixels high, 250 mm is 944.9 pixels up, which is row 178.
        return pixelAt(image.get(), int(xMm * pixelsPerMm), int(height - yMm * pixelsPerMm));
    };
    const Pixel red = probe(40, 250);
    EXPECT_EQ(red.red, 255);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 0);
    const Pixel paper = probe(100, 60);
    EXPECT_EQ(paper.red + paper.green + paper.blue, 3 * 255);
}

TEST(PDFFileTarget, DefaultMediaBoxIsLetterInPoints)
{
    const std::string pdf = temporaryPath("letter.pdf");
    {
        CairoPDFFileRenderContext context(pdf);
        PWCairoCanvas canvas(context);
        ASSERT_TRUE(canvas.prepare());
        // The factor is millimetres per point rounded to single precision. The exact 25.4 / 72
        // would differ by about 8e-7 over 612 points, far beyond the tolerance, so the canvas must
        // use this very value.
        EXPECT_NEAR(canvas.getExtents().width, 612 * 0.35277777910232544, 1e-9);
        canvas.activate();
        canvas.setFillColour(rgb(0, 0, 1));
        canvas.portray(rectangleRegion(box(10, 10, 20, 20)), frameOf(box(10, 10, 20, 20)));
        context.endPage();
        EXPECT_TRUE(context.finish());
    }
    EXPECT_NE(runCommand("pdfinfo " + pdf).output.find("Page size:       612 x 792 pts"), std::string::npos);
    // The mask can only be read by setting it, so it is put back at once; it belongs to the whole
    // process. With a mask of 022 the file must end up as 0644, the mode of any ordinarily created
    // file.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(std::filesystem::status(pdf).permissions(), std::filesystem::perms(0666 & ~mask));
    EXPECT_EQ(runCommand("qpdf --check " + pdf + " >/dev/null 2>&1").status, 0);
}

TEST(PDFFileTarget, UnwritablePlacesReportFailureAndLeaveNothingBehind)
{
    {
        CairoPDFFileRenderContext context("/nonexistent-folder/out.pdf");
        PWCairoCanvas canvas(context);
        EXPECT_FALSE(canvas.prepare());
        // A repeated attempt must fail like the first one, and so must beginPage() and finish()
        // after it.
        EXPECT_FALSE(canvas.prepare());
        EXPECT_FALSE(context.beginPage(PWExtents(100, 100)));
        EXPECT_FALSE(context.finish());
    }
    // A target that cannot be replaced (a folder): the export fails before drawing, says why,
    // and the folder and its surroundings stay as they were.
    const std::string folder = temporaryPath("taken");
    std::filesystem::create_directory(folder);
    {
        CairoPDFFileRenderContext context(folder);
        PWCairoCanvas canvas(context);
        EXPECT_FALSE(canvas.prepare());
        EXPECT_EQ(context.writeError(), "cannot write " + folder + ": it is a folder");
        EXPECT_FALSE(context.finish());
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    const auto parent = std::filesystem::path(folder).parent_path();
    // The one entry is the folder itself, so no temporary file was left beside it. This relies on
    // temporaryPath() giving a directory that holds nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent), std::filesystem::directory_iterator()), 1);
}

TEST(PDFFileTarget, ExistingFileIsReplacedWholeOnlyWhenTheNewOneIsComplete)
{
    const std::string pdf = temporaryPath("replace.pdf");
    // The unnamed stream is destroyed at the end of the statement, which writes the old text out
    // before the export starts.
    std::ofstream(pdf) << "old";
    {
        CairoPDFFileRenderContext context(pdf);
        PWCairoCanvas canvas(context);
        ASSERT_TRUE(canvas.prepare());
        EXPECT_EQ(readAll(pdf), "old"); // nothing written over it while drawing
        context.endPage();
        EXPECT_TRUE(context.finish());
    }
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with" the PDF header.
    EXPECT_EQ(readAll(pdf).rfind("%PDF-", 0), 0u);
}

TEST(ScreenBufferTarget, LayerAtTheBackingScaleTakesTheDrawingWhileBuffered)
{
    FakeScreenHost host(50, 40, 2.0, /*withWindow=*/true);
    CairoScreenBufferRenderContext context(&host);
    PWCairoCanvas canvas(context);
    ASSERT_TRUE(canvas.prepare());
    ASSERT_TRUE(context.layer());
    EXPECT_EQ(cairo_image_surface_get_width(context.layer()), 100);
    EXPECT_EQ(cairo_image_surface_get_height(context.layer()), 80);
    const double mmPerPixel = context.state().millimetresPerUnitX;
    // The extents follow the 50 view pixels and not the 100 device pixels, so the backing scale
    // changes the sharpness of a drawing but not its size.
    EXPECT_DOUBLE_EQ(canvas.getExtents().width, 50 * mmPerPixel);

    canvas.activate();
    // A square over the lower-left 10 x 10 view pixels.
    const PWBounds square = box(0, 0, 10 * mmPerPixel, 10 * mmPerPixel);
    canvas.setFillColour(rgb(1, 0, 0));
    canvas.portray(rectangleRegion(square), frameOf(square));
    // The square fills layer columns 0 to 19 and rows 60 to 79. In the window, at half that
    // density, it would fill rows 30 to 39, hence the probe at row 35 there.
    EXPECT_EQ(pixelAt(context.layer(), 5, 75).red, 255);   // device pixels: twice the view's
    EXPECT_EQ(pixelAt(context.layer(), 25, 75).alpha, 0);
    EXPECT_EQ(pixelAt(host.window.get(), 5, 35).alpha, 0); // nothing in the window

    context.setBuffered(false);
    canvas.portray(rectangleRegion(square), frameOf(square));
    EXPECT_EQ(pixelAt(host.window.get(), 5, 35).red, 255);
    // The next paint's context (perhaps at the old one's address) is set up afresh.
    host.context.reset();
    host.context.reset(cairo_create(host.window.get()));
    canvas.setFillColour(rgb(0, 0, 1));
    canvas.portray(rectangleRegion(square), frameOf(square));
    // This pixel was red from the drawing before, so blue shows that the new context took the
    // drawing and has its transform: the square would land elsewhere under cairo's default one.
    EXPECT_EQ(pixelAt(host.window.get(), 5, 35).blue, 255);

    // Inactive: each of the two contexts logs its own line.
    canvas.deactivate();
    ScopedLogCapture log;
    canvas.setClippingRegion(rectangleRegion(square));
    canvas.restoreClippingRegion();
    int count = 0;
    for (const std::string& line : log.lines())
        count += line.find("CairoRenderContext Unactivated Canvas in setClippingRegion") != std::string::npos;
    EXPECT_EQ(count, 2);
}

TEST(ScreenBufferTarget, ShadowsOnAHiDPIBufferKeepTheirOffsetInViewPixels)
{
    FakeScreenHost host(60, 60, 2.0, /*withWindow=*/true);
    CairoScreenBufferRenderContext context(&host);
    PWCairoCanvas canvas(context);
    ASSERT_TRUE(canvas.prepare());
    canvas.activate();
    const double mmPerPixel = context.state().millimetresPerUnitX;
    ShadowAttributes shadow = canvas.getShadow();
    // The offset is in millimetres with y up, so a negative y casts the shadow downwards.
    shadow.offset = PWPosition(10 * mmPerPixel, -10 * mmPerPixel); // 10 view pixels right and down
    // Without blur the shadow has hard edges and full opacity, so single pixels can be tested
    // exactly.
    shadow.blur = 0;
    canvas.setShadow(shadow);
    canvas.beginShadowGroup();
    const PWBounds square = box(10 * mmPerPixel, 30 * mmPerPixel, 20 * mmPerPixel, 40 * mmPerPixel);
    canvas.setFillColour(rgb(1, 0, 0));
    canvas.portray(rectangleRegion(square), frameOf(square));
    canvas.endShadowGroup();
    // The square covers view pixels x 10-20, y 20-30 from the top; its shadow x 20-30,
    // y 30-40, which are device pixels 40-60 and 60-80 of the doubled layer.
    EXPECT_EQ(pixelAt(context.layer(), 30, 50).red, 255);
    // An offset taken as 10 device pixels would put the shadow at 30-50 by 50-70 and miss this
    // point.
    const Pixel cast = pixelAt(context.layer(), 55, 75);
    EXPECT_EQ(cast.alpha, 255);
    EXPECT_EQ(cast.red, 0);
    // An offset scaled twice, to 40 device pixels, would put the shadow at 60-80 by 80-100 and
    // cover this point.
    EXPECT_EQ(pixelAt(context.layer(), 65, 85).alpha, 0);
}

TEST(ScreenBufferTarget, BufferOutlivesThePassUntilTheViewChangesSize)
{
    FakeScreenHost host(50, 40, 1.0, /*withWindow=*/true);
    CairoScreenBufferRenderContext context(&host);
    PWCairoCanvas canvas(context);
    ASSERT_TRUE(canvas.prepare());
    canvas.activate();
    const double mmPerPixel = context.state().millimetresPerUnitX;
    context.clearBuffer();
    const PWBounds square = box(0, 0, 10 * mmPerPixel, 10 * mmPerPixel);
    canvas.setFillColour(rgb(1, 0, 0));
    canvas.portray(rectangleRegion(square), frameOf(square));
    canvas.deactivate();

    ASSERT_TRUE(canvas.prepare());
    canvas.activate();
    EXPECT_EQ(pixelAt(context.layer(), 5, 35).red, 255);
    // The cleared background is white, whose red is 255 as well; zero green tells the square from
    // it.
    EXPECT_EQ(pixelAt(context.layer(), 5, 35).green, 0);
    const PWBounds beside = box(20 * mmPerPixel, 0, 30 * mmPerPixel, 10 * mmPerPixel);
    canvas.setFillColour(rgb(0, 0, 1));
    canvas.portray(rectangleRegion(beside), frameOf(beside));
    EXPECT_EQ(pixelAt(context.layer(), 25, 35).blue, 255);

    // Feedback drawn straight into the window is wiped by copying the buffer back over it.
    context.setBuffered(false);
    canvas.setFillColour(rgb(0, 1, 0));
    const PWBounds feedback = box(0, 0, 30 * mmPerPixel, 10 * mmPerPixel);
    canvas.portray(rectangleRegion(feedback), frameOf(feedback));
    EXPECT_EQ(pixelAt(host.window.get(), 15, 35).green, 255);
    context.updateScreenFromBufferDirtyRegionCache({box(0, 0, 30, 10)});
    // Three places under the green feedback: the red square from the first pass, the cleared gap
    // beside it, and the blue square from the second pass. Each must return to what the buffer
    // holds.
    for (const auto& [x, red, green, blue] : {std::tuple{5, 255, 0, 0}, {15, 255, 255, 255}, {25, 0, 0, 255}}) {
        const Pixel pixel = pixelAt(host.window.get(), x, 35);
        EXPECT_EQ(pixel.red, red) << x;
        EXPECT_EQ(pixel.green, green) << x;
        EXPECT_EQ(pixel.blue, blue) << x;
        EXPECT_EQ(pixel.alpha, 255) << x;
    }
    canvas.deactivate();

    // One changed dimension is enough to call for a new layer. It starts transparent, without the
    // red square that stood at the probed pixel.
    host.size = PWExtents(60, 40);
    ASSERT_TRUE(canvas.prepare());
    EXPECT_EQ(cairo_image_surface_get_width(context.layer()), 60);
    EXPECT_EQ(pixelAt(context.layer(), 5, 35).alpha, 0);
}

TEST(ScreenBufferTarget, NoWindowContextMeansNotPreparedAndNoLayer)
{
    FakeScreenHost host(50, 40, 1.0, /*withWindow=*/false);
    CairoScreenBufferRenderContext context(&host);
    PWCairoCanvas canvas(context);
    EXPECT_FALSE(canvas.prepare());
    EXPECT_EQ(context.layer(), nullptr);
    // Activating and drawing after a failed prepare() must be harmless, since a caller may go on
    // without checking the result.
    canvas.activate();
    canvas.portray(rectangleRegion(box(0, 0, 5, 5)), frameOf(box(0, 0, 5, 5))); // no crash

    CairoScreenBufferRenderContext hostless(nullptr);
    EXPECT_FALSE(PWCairoCanvas(hostless).prepare());
}

TEST(BorrowedTarget, LinksAreNotRecorded)
{
    ImageCanvas image(50, 50);
    image.canvas().portrayExternalLinkSourceRect("https://example.org", box(0, 0, 5, 5));
    image.canvas().portrayInternalLinkSourceRect("x", box(0, 0, 5, 5));
    image.canvas().addLinkDestination("x", PWPosition(1, 1));
    // A cairo context keeps its first error, so one check after the three calls covers them all.
    EXPECT_EQ(cairo_status(image.cairo()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pixelAt(image.surface(), 2, 48).alpha, 0);
}

TEST(ScreenBufferTarget, ScrollMovesThePictureByWholePixelsAndNamesTheStripsLeftToDraw)
{
    struct Case {
        double scale;
        PWPosition offset; // device units, y up
        int dx, dy;        // expected move in buffer pixels, x right and y down
    };
    // The expected move is the offset times the scale, with y turned over: at scale 2, (-1.5, 2.5)
    // becomes 3 pixels left and 5 up, that is -3, -5.
    for (const Case& c : {Case{1.0, PWPosition(0, 7), 0, -7}, Case{1.0, PWPosition(-3, -5), -3, 5},
                          Case{2.0, PWPosition(4.5, 0), 9, 0}, Case{2.0, PWPosition(-1.5, 2.5), -3, -5}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " offset " << c.offset.x << ", " << c.offset.y);
        FakeScreenHost host(40, 30, c.scale, /*withWindow=*/true);
        CairoScreenBufferRenderContext context(&host);
        PWCairoCanvas canvas(context);
        ASSERT_TRUE(canvas.prepare());
        canvas.activate();
        context.clearBuffer();
        cairo_surface_t* layer = context.layer();
        const int width = cairo_image_surface_get_width(layer);
        const int height = cairo_image_surface_get_height(layer);
        // Every pixel names where it stood.
        const auto label = [](int x, int y) { return 0xFF000000u | (static_cast<uint32_t>(x) << 12) | static_cast<uint32_t>(y); };
        const auto word = [&](int x, int y) -> uint32_t& {
            return *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(layer) + y * cairo_image_surface_get_stride(layer) + x * 4);
        };
        // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
        // otherwise it may work from stale contents.
        cairo_surface_flush(layer);
        // The label keeps x above the low 12 bits and y within them, so (3, 5) becomes 0xFF003005
        // and no two pixels share a value. The full alpha makes every such colour valid in a
        // premultiplied format.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                word(x, y) = label(x, y);
        cairo_surface_mark_dirty(layer);

        // The pixels are later read through the layer pointer taken before this call, so the
        // picture has to move within the same surface.
        const std::optional<BufferScroll> scroll = context.scrollBuffer(c.offset);
        ASSERT_TRUE(scroll.has_value());
        EXPECT_DOUBLE_EQ(scroll->moved.x, c.offset.x);
        EXPECT_DOUBLE_EQ(scroll->moved.y, c.offset.y);
        // Each pixel is either the one that stood dx, dy away or lies in an exposed strip.
        const auto exposed = [&](int x, int y) {
            // Pixel centres never fall on a strip's edge, so the strict comparisons are
            // unambiguous. At scale 2 with a move of 4.5, column 8 is at 4.25, inside the strip,
            // and column 9 at 4.75, outside it.
            const double deviceX = (x + 0.5) / c.scale;
            const double deviceY = host.size.height - (y + 0.5) / c.scale;
            for (const PWBounds& strip : scroll->exposed)
                if (deviceX > strip.origin.x && deviceX < strip.origin.x + strip.extents.width &&
                    deviceY > strip.origin.y && deviceY < strip.origin.y + strip.extents.height)
                    return true;
            return false;
        };
        int kept = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int fromX = x - c.dx;
                const int fromY = y - c.dy;
                const bool inside = fromX >= 0 && fromX < width && fromY >= 0 && fromY < height;
                // Equality checks both directions: a strip too small would leave stale pixels, and
                // one too large would redraw pixels that were kept.
                ASSERT_EQ(exposed(x, y), !inside) << x << ", " << y;
                if (inside) {
                    ASSERT_EQ(word(x, y), label(fromX, fromY)) << x << ", " << y;
                    ++kept;
                }
            }
        }
        // For the move -3, 5 at scale 1, 37 * 25 = 925 of the 1200 pixels are kept.
        EXPECT_EQ(kept, (width - std::abs(c.dx)) * (height - std::abs(c.dy)));
        canvas.deactivate();
    }
}

TEST(ScreenBufferTarget, ScrollRefusesPartPixelsMovesPastTheViewAndABufferWithoutAPicture)
{
    FakeScreenHost host(40, 30, 2.0, /*withWindow=*/true);
    CairoScreenBufferRenderContext context(&host);
    PWCairoCanvas canvas(context);
    ASSERT_TRUE(canvas.prepare());
    canvas.activate();
    EXPECT_FALSE(context.scrollBuffer(PWPosition(0, 2)).has_value()) << "never cleared: nothing to keep";
    context.clearBuffer();
    // At scale 2 the first two are half and a fifth of a buffer pixel. The next two equal the
    // view's whole width or height, so nothing would remain to keep, and the last is no number at
    // all.
    for (const PWPosition& offset : {PWPosition(0.25, 0), PWPosition(0, 0.1), PWPosition(40, 0), PWPosition(0, -30),
                                     PWPosition(std::nan(""), 0)})
        EXPECT_FALSE(context.scrollBuffer(offset).has_value()) << offset.x << ", " << offset.y;
    EXPECT_TRUE(context.scrollBuffer(PWPosition(0.5, 0)).has_value()) << "one buffer pixel at twice the scale";
    canvas.deactivate();
}
