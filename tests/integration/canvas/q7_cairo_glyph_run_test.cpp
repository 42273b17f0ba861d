#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_targets.h"

#include "integration/render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Q7_NS;
using namespace pw_test;

namespace {

constexpr double kTextSize = 4.3; // mm

void setText(Canvas_IF& canvas, double width, double height, int mode = kFillText)
{
    GlyphRenderAttributes text;
    text.size = PWExtents(width, height);
    text.textMode = mode;
    canvas.setTextAttributes(text);
}

/// DejaVu Sans at the test size, filled black: the text every scene starts with.
void useBlackText(Canvas_IF& canvas)
{
    canvas.setFont(&dejaVuSans());
    setText(canvas, kTextSize, kTextSize);
    canvas.setFillColour(rgb(0, 0, 0));
}

/// Draws `text` glyph by glyph from (x, y) mm, advancing by the font's advances times
/// `spacing`; `between` runs before each glyph with its index.
void drawLine(Canvas_IF& canvas, const std::u16string& text, double x, double y, double spacing = 1.0,
              const std::function<void(size_t)>& between = {})
{
    const Font_IF& font = dejaVuSans();
    for (size_t i = 0; i < text.size(); ++i) {
        if (between)
            between(i);
        const Glyph glyph = font.getGlyph(text[i]);
        canvas.portray(glyph, PWLocation(PWPosition(x, y), PWOrientation(0)));
        x += font.getAdvance(glyph, canvas.getTextAttributes().size).x * spacing;
    }
}

struct Scene {
    const char* name;
    std::function<void(PWCairoCanvas&)> draw;
};

const std::u16string kLine = u"Quick wafts, jived glyphs: 0123";

std::vector<Scene> scenes()
{
    return {
        {"plain line", [](PWCairoCanvas& c) { drawLine(c, kLine, 3.17, 20.3); }},
        {"rectangles between glyphs",
         [](PWCairoCanvas& c) {
             drawLine(c, kLine, 3.17, 20.3, 1.0, [&](size_t i) {
                 if (i % 5 != 2)
                     return;
                 c.setFillColour(rgb(0.2, 0.8, 0.3));
                 const PWBounds b = box(3 + i * 2.1, 19.5, 5.6 + i * 2.1, 23.0);
                 c.portray(rectangleRegion(b), frameOf(b));
                 c.setFillColour(rgb(0, 0, 0));
             });
         }},
        {"colour and alpha changes",
         [](PWCairoCanvas& c) {
             drawLine(c, kLine, 3.17, 20.3, 1.0, [&](size_t i) {
                 c.setFillColour(i % 3 == 0 ? rgb(0.9, 0.1, 0.1) : rgb(0.1, 0.1, 0.7));
                 c.setAlpha(i % 4 == 1 ? 0.5 : 1.0);
             });
         }},
        {"clip around the middle",
         [](PWCairoCanvas& c) {
             drawLine(c, kLine, 3.17, 20.3, 1.0, [&](size_t i) {
                 if (i == 6)
                     c.setClippingRegion(rectangleRegion(box(10, 21, 40, 30)));
                 if (i == 14)
                     c.restoreClippingRegion();
             });
         }},
        {"overlapping translucent glyphs",
         [](PWCairoCanvas& c) {
             c.setFillColour(rgb(0.5, 0.2, 0.9));
             c.setAlpha(0.6);
             drawLine(c, kLine, 3.17, 20.3, 0.55);
         }},
        {"difference blending over a box",
         [](PWCairoCanvas& c) {
             const PWBounds b = box(2, 18, 60, 26);
             c.portray(rectangleRegion(b), frameOf(b));
             c.setDrawMode(256);
             drawLine(c, kLine, 3.17, 20.3);
         }},
        {"sizes, rotation and text modes interleaved",
         [](PWCairoCanvas& c) {
             const Font_IF& font = dejaVuSans();
             const Glyph g = font.getGlyph(u'R');
             for (int i = 0; i < 12; ++i) {
                 setText(c, kTextSize + (i / 4) * 0.7, kTextSize * (i % 2 == 0 ? 1.0 : 1.5), (i % 5 == 4) ? kFillAndStrokeText : kFillText);
                 c.portray(g, PWLocation(PWPosition(4.0 + i * 5.3, 14.0), PWOrientation(i % 3 == 2 ? 0.3 : 0.0)));
             }
         }},
        {"glyphs before, inside and after a shadow group",
         [](PWCairoCanvas& c) {
             drawLine(c, u"before", 3.17, 30.3);
             ShadowAttributes shadow = c.getShadow();
             shadow.offset = PWPosition(0.8, -0.8);
             shadow.blur = 2.0;
             c.setShadow(shadow);
             c.beginShadowGroup();
             drawLine(c, u"shadowed", 3.17, 20.3);
             c.endShadowGroup();
             drawLine(c, u"after", 3.17, 10.3);
         }},
        {"unbalanced restore and mirrored glyphs",
         [](PWCairoCanvas& c) {
             drawLine(c, u"abc", 3.17, 20.3);
             c.restoreClippingRegion(); // logged, no effect
             GlyphRenderAttributes text = c.getTextAttributes();
             text.transformKind = kMirrorGlyph;
             c.setTextAttributes(text);
             drawLine(c, u"def", 12.0, 20.3);
         }},
    };
}

/// The scene drawn into a screen buffer; the buffer's bytes.
std::vector<unsigned char> drawIntoBuffer(const Scene& scene, double scale, bool batched, size_t* queued = nullptr,
                                          int* layers = nullptr)
{
    ImageWindowHost host(300, 120, scale);
    CairoScreenBufferRenderContext context(&host);
    context.setBatchesGlyphs(batched);
    PWCairoCanvas canvas(context);
    EXPECT_TRUE(canvas.prepare());
    canvas.activate();
    useBlackText(canvas);
    canvas.setStrokeColour(rgb(0.9, 0.5, 0));
    scene.draw(canvas);
    if (queued)
        *queued = context.glyphRun().size();
    if (layers)
        *layers = context.glyphRun().layerCount();
    canvas.deactivate();
    cairo_surface_t* layer = context.layer();
    cairo_surface_flush(layer);
    const unsigned char* data = cairo_image_surface_get_data(layer);
    const size_t bytes = size_t(cairo_image_surface_get_stride(layer)) * cairo_image_surface_get_height(layer);
    return std::vector<unsigned char>(data, data + bytes);
}

size_t inkedBytes(const std::vector<unsigned char>& pixels)
{
    size_t count = 0;
    for (unsigned char b : pixels)
        count += b != 0;
    return count;
}

} // namespace

TEST(GlyphRuns, BatchedDrawingIsByteIdenticalToDrawingGlyphByGlyph)
{
    for (const Scene& scene : scenes()) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(scene.name) + " at scale " + std::to_string(scale));
            const std::vector<unsigned char> single = drawIntoBuffer(scene, scale, false);
            const std::vector<unsigned char> batched = drawIntoBuffer(scene, scale, true);
            EXPECT_GT(inkedBytes(single), 300u);
            ASSERT_EQ(single.size(), batched.size());
            EXPECT_TRUE(single == batched) << "the drawings differ";
        }
    }
}

/// How many glyphs wait in the run of a PDF page after the scene.
size_t queuedOnPDFPage(const Scene& scene)
{
    CairoPDFFileRenderContext context(temporaryPath("queued.pdf"));
    PWCairoCanvas canvas(context);
    EXPECT_TRUE(canvas.prepare());
    canvas.activate();
    useBlackText(canvas);
    scene.draw(canvas);
    const size_t queued = context.glyphRun().size();
    canvas.deactivate();
    EXPECT_EQ(context.glyphRun().size(), 0u);
    context.abandon();
    return queued;
}

TEST(GlyphRuns, AGlyphRunLastsUntilSomethingElseIsDrawn)
{
    const std::vector<Scene> all = scenes();
    // On a PDF page the whole line is one run; a rectangle after every fifth glyph leaves
    // in the last run what followed the last rectangle.
    EXPECT_EQ(queuedOnPDFPage(all[0]), kLine.size());
    EXPECT_EQ(queuedOnPDFPage(all[1]), kLine.size() - 27);
    // A clip that is restored, or the last glyph changing colour, ends a run too.
    EXPECT_EQ(queuedOnPDFPage(all[3]), kLine.size() - 14);
    EXPECT_EQ(queuedOnPDFPage(all[2]), 1u);

    // On a bitmap, glyphs far apart share a run and a layer, shown in one call; glyphs that
    // overlap share a run but never a layer, and every glyph of the line overlaps the one
    // before it, so no layer holds two neighbours.
    const Scene spaced{"spaced", [](PWCairoCanvas& c) { drawLine(c, kLine, 3.17, 20.3, 1.6); }};
    size_t queued = 0;
    int layers = 0;
    drawIntoBuffer(spaced, 1.0, true, &queued, &layers);
    EXPECT_EQ(queued, kLine.size());
    EXPECT_EQ(layers, 1);
    drawIntoBuffer(all[4], 1.0, true, &queued, &layers);
    EXPECT_EQ(queued, kLine.size());
    EXPECT_GE(layers, 2);
    // A line set as text is set takes a few layers, not a call per glyph.
    drawIntoBuffer(all[0], 1.0, true, &queued, &layers);
    EXPECT_EQ(queued, kLine.size());
    EXPECT_LT(layers, static_cast<int>(kLine.size()) / 4);
    drawIntoBuffer(spaced, 1.0, false, &queued);
    EXPECT_EQ(queued, 0u);
}

TEST(GlyphRuns, BorrowedContextsDrawEachGlyphAtOnce)
{
    ImageCanvas image(100, 100);
    useBlackText(image.canvas());
    drawLine(image.canvas(), u"borrowed", 3, 10);
    EXPECT_EQ(image.context().glyphRun().size(), 0u);
    int inked = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 60; y < 100; ++y)
            inked += pixelAt(image.surface(), x, y).alpha > 0;
    EXPECT_GT(inked, 50);
}

TEST(GlyphRuns, PDFTextFromRunsReadsInOrderAndRendersAsGlyphByGlyph)
{
    if (runCommand("command -v pdftotext >/dev/null && command -v pdftoppm >/dev/null").status != 0)
        GTEST_SKIP() << "poppler-utils is not installed";
    const std::u16string words[] = {u"Alpha bravo charlie", u"delta echo foxtrot", u"golf hotel india"};
    auto write = [&](bool batched) {
        const std::string pdf = temporaryPath(batched ? "runs.pdf" : "single.pdf");
        CairoPDFFileRenderContext context(pdf);
        context.setBatchesGlyphs(batched);
        {
            PWCairoCanvas canvas(context);
            EXPECT_TRUE(canvas.prepare());
            canvas.activate();
            useBlackText(canvas);
            double y = 250;
            for (const std::u16string& line : words) {
                drawLine(canvas, line, 20, y, 1.0, [&](size_t i) {
                    if (i != 6)
                        return;
                    // A box and a colour change inside the line.
                    const PWBounds b = box(60, y - 1, 62, y + 3);
                    canvas.portray(rectangleRegion(b), frameOf(b));
                    canvas.setFillColour(rgb(0.7, 0, 0));
                });
                canvas.setFillColour(rgb(0, 0, 0));
                y -= 10;
            }
            canvas.deactivate();
            context.endPage();
        }
        EXPECT_TRUE(context.finish());
        return pdf;
    };
    const std::string batched = write(true);
    const std::string single = write(false);

    const CommandResult text = runCommand("pdftotext " + batched + " -");
    EXPECT_EQ(text.status, 0);
    std::string flat;
    for (char c : text.output)
        flat += (c == '\n' || c == '\f') ? ' ' : c;
    EXPECT_NE(flat.find("Alpha bravo charlie delta echo foxtrot golf hotel india"), std::string::npos) << flat;

    const CommandResult pages = runCommand("pdftoppm -r 150 -gray " + batched + " > " + batched + ".pgm && pdftoppm -r 150 -gray "
                                           + single + " > " + single + ".pgm && cmp " + batched + ".pgm " + single + ".pgm");
    EXPECT_EQ(pages.status, 0) << pages.output;
}

namespace {

/// The ink-weighted mean column (or, with `rows`, row), in pixels, of the columns [left, right)
/// of an image surface.
double inkMean(cairo_surface_t* surface, int left, int right, bool rows = false)
{
    double ink = 0.0;
    double moment = 0.0;
    for (int row = 0; row < cairo_image_surface_get_height(surface); ++row) {
        for (int column = left; column < right; ++column) {
            const double alpha = pixelAt(surface, column, row).alpha;
            ink += alpha;
            moment += alpha * ((rows ? row : column) + 0.5);
        }
    }
    return ink > 0.0 ? moment / ink : -1.0;
}

/// Five copies of a glyph at `size` mm, each 30 device units right of the one before and a
/// fifth of a unit lower (turned by `angle`); the offset of each copy's ink from the first's,
/// in device units (the buffer is y-up: lower on the page is higher in the image).
std::vector<double> quarterDropOffsets(PWCairoCanvas& canvas, cairo_surface_t* pixels, double size, double angle)
{
    canvas.setFont(&dejaVuSans());
    setText(canvas, size, size);
    canvas.setFillColour(rgb(0, 0, 0));
    const Glyph glyph = dejaVuSans().getGlyph(u'l');
    for (int k = 0; k < 5; ++k) {
        const PWPosition device(20.0 + 30.0 * k, 40.0 + 0.2 * k);
        canvas.portray(glyph, PWLocation(canvas.deviceToMillimetres(device), PWOrientation(angle)));
    }
    canvas.deactivate();
    std::vector<double> offsets;
    const double first = inkMean(pixels, 5, 35, /*rows=*/true);
    for (int k = 0; k < 5; ++k)
        offsets.push_back(inkMean(pixels, 5 + 30 * k, 35 + 30 * k, /*rows=*/true) - first);
    return offsets;
}

} // namespace

TEST(GlyphRuns, UprightTextSitsOnWholePixelRowsAndSmallOrTurnedTextOnQuarters)
{
    // Text a few pixels high or turned keeps its quarter pixels; upright text of ordinary size
    // goes to the nearest whole row, so that the five copies rest on one of two rows.
    struct Case {
        const char* name;
        double size;
        double angle;
        bool wholeRows;
    };
    for (const Case& c : {Case{"upright", kTextSize, 0.0, true}, Case{"small", 1.0, 0.0, false},
                          Case{"turned", kTextSize, 0.05, false}}) {
        SCOPED_TRACE(c.name);
        ImageWindowHost host(200, 80, 1.0);
        CairoScreenBufferRenderContext context(&host);
        PWCairoCanvas canvas(context);
        ASSERT_TRUE(canvas.prepare());
        canvas.activate();
        const std::vector<double> offsets = quarterDropOffsets(canvas, context.layer(), c.size, c.angle);
        for (int k = 0; k < 5; ++k) {
            // Rows 40, 39.8, 39.6, 39.4 and 39.2 of the image: whole rows 40, 40, 40, 39, 39.
            const double drop = 0.2 * k;
            const double expected = c.wholeRows ? -std::round(drop) : -drop;
            EXPECT_NEAR(offsets[k], expected, c.wholeRows ? 0.01 : 0.15) << "copy " << k << " " << offsets[k];
        }
    }
}

namespace {

/// Five copies of a glyph, each 30 device units and a quarter more right of the one before;
/// the offset of each copy's ink from the first's, less the whole 30s, in device units.
std::vector<double> quarterStepOffsets(PWCairoCanvas& canvas, cairo_surface_t* pixels, double pixelsPerUnit)
{
    useBlackText(canvas);
    const Glyph glyph = dejaVuSans().getGlyph(u'l');
    for (int k = 0; k < 5; ++k) {
        const PWPosition device(20.0 + 30.25 * k, 40.0);
        canvas.portray(glyph, PWLocation(canvas.deviceToMillimetres(device), PWOrientation(0)));
    }
    canvas.deactivate();
    std::vector<double> offsets;
    const double first = inkMean(pixels, 0, static_cast<int>(35 * pixelsPerUnit));
    for (int k = 0; k < 5; ++k) {
        const int left = static_cast<int>((5 + 30 * k) * pixelsPerUnit);
        const double centre = inkMean(pixels, left, left + static_cast<int>(30 * pixelsPerUnit));
        offsets.push_back((centre - first) / pixelsPerUnit - 30.0 * k);
    }
    return offsets;
}

} // namespace

TEST(GlyphRuns, BitmapGlyphsSitAtTheirFractionalPositionsAsInPrint)
{
    // Glyphs put on whole pixels are up to half a pixel off; a quarter-pixel step and cairo's
    // antialiasing leave less than a fifth.
    constexpr double kPlacement = 0.2;
    struct Target {
        const char* name;
        double scale;
        bool batched;
    };
    for (const Target& t : {Target{"screen buffer", 1.0, true}, Target{"screen buffer, glyph by glyph", 1.0, false},
                            Target{"high-density screen buffer", 2.0, true}}) {
        SCOPED_TRACE(t.name);
        ImageWindowHost host(200, 80, t.scale);
        CairoScreenBufferRenderContext context(&host);
        context.setBatchesGlyphs(t.batched);
        PWCairoCanvas canvas(context);
        ASSERT_TRUE(canvas.prepare());
        canvas.activate();
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_get_font_options(context.drawingContext(), options);
        EXPECT_EQ(cairo_font_options_get_hint_metrics(options), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_destroy(options);
        const std::vector<double> offsets = quarterStepOffsets(canvas, context.layer(), t.scale);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(offsets[k], 0.25 * k, kPlacement) << "copy " << k;
    }
    ImageCanvas borrowed(200, 80);
    const std::vector<double> offsets = quarterStepOffsets(borrowed.canvas(), borrowed.surface(), 1.0);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(offsets[k], 0.25 * k, kPlacement) << "borrowed context, copy " << k;
}
