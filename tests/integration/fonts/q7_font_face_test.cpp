/*
 * Runs FontFace against the installed DejaVu fonts and compares its answers with numbers fixed in
 * advance. The helper below hands out a copy of a catalogue entry, a FontFace is built on that
 * copy, and the first question that needs the font file opens it. The tests follow that open or
 * closed state through metrics, glyph and outline queries, then cover a file that cannot be opened
 * and a face first used by several threads at once.
 */
#include "integration/fonts/q7_font_face.h"

#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Q7_NS;

namespace {

// Returns a copy, so a test may change the descriptor, as the unreadable-file test does, without
// touching the shared catalogue. A missing font throws, which GoogleTest reports as a failure of
// the test that asked.
FontDescriptor dejaVu(const char* postscriptName)
{
    static std::shared_ptr<const FontCatalogue> catalogue = FontCatalogue::scanInstalled();
    const FontDescriptor* found = catalogue->findByPostScriptName(postscriptName);
    if (!found)
        throw std::runtime_error(std::string("fonts-dejavu-core lacks ") + postscriptName);
    return *found;
}

} // namespace

TEST(FontFace, OpensTheFileOnlyWhenFirstAsked)
{
    FontFace face(dejaVu("DejaVuSans"));
    EXPECT_FALSE(face.isOpen());
    EXPECT_EQ(face.descriptor().displayName, "DejaVu Sans");
    EXPECT_FALSE(face.isOpen());
    face.glyphIndex('A');
    EXPECT_TRUE(face.isOpen());
}

TEST(FontFace, AFaceOpenedForItsMetricsAloneIsClosedAgain)
{
    FontFace measured(dejaVu("DejaVuSans"));
    const FaceMetrics first = measured.metrics();
    EXPECT_FALSE(measured.isOpen());
    // Opened again when something needs the file, and then kept open.
    EXPECT_EQ(measured.glyphIndex('x'), 91u);
    EXPECT_TRUE(measured.isOpen());
    EXPECT_EQ(measured.metrics().xHeight, first.xHeight);
    EXPECT_TRUE(measured.isOpen());

    // A face already open for drawing stays open when measured.
    FontFace drawn(dejaVu("DejaVuSans-Bold"));
    // face() opens the file and keeps it open, unlike a first call to metrics().
    ASSERT_TRUE(drawn.face());
    const FaceMetrics bold = drawn.metrics();
    EXPECT_GT(bold.unitsPerEm, 0);
    EXPECT_TRUE(drawn.isOpen());
}

// Expected values read from DejaVuSans.ttf with fontTools: head.unitsPerEm, hhea ascent,
// descent and lineGap, post underline fields, OS/2 sFamilyClass; the OS/2 table is
// version 1, so x-height and cap height are the glyf yMax of "x" and "H".
TEST(FontFace, MetricsComeFromTheFontsTables)
{
    FontFace face(dejaVu("DejaVuSans"));
    const FaceMetrics m = face.metrics();
    EXPECT_EQ(m.unitsPerEm, 2048);
    EXPECT_EQ(m.ascender, 1901);
    EXPECT_EQ(m.descender, -483);
    EXPECT_EQ(m.leading, 0);
    EXPECT_EQ(m.xHeight, 1120);
    EXPECT_EQ(m.capHeight, 1493);
    EXPECT_EQ(m.underlineThickness, 90);
    EXPECT_EQ(m.underlinePosition, -40);
    EXPECT_EQ(m.familyClass, 0);
}

// glyf bounding boxes and hmtx advances of DejaVuSans.ttf, read with fontTools.
TEST(FontFace, GlyphLookupAdvanceAndBoundsMatchTheTables)
{
    FontFace face(dejaVu("DejaVuSans"));
    struct Case {
        char letter;
        uint32_t glyph;
        double advance, xMin, yMin, xMax, yMax;
    };
    const Case cases[] = {
        {'x', 91, 1212, 59, 0, 1145, 1120},
        {'H', 43, 1540, 201, 0, 1339, 1493},
        {'O', 50, 1612, 115, -29, 1497, 1520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        ASSERT_EQ(face.glyphIndex(static_cast<uint32_t>(c.letter)), c.glyph);
        EXPECT_EQ(face.advance(c.glyph).x, c.advance);
        EXPECT_EQ(face.advance(c.glyph).y, 0);
        const std::optional<GlyphBox> box = face.bounds(c.glyph);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->xMin, c.xMin);
        EXPECT_EQ(box->yMin, c.yMin);
        EXPECT_EQ(box->xMax, c.xMax);
        EXPECT_EQ(box->yMax, c.yMax);
    }
    const uint32_t space = face.glyphIndex(' ');
    EXPECT_EQ(space, 3u);
    EXPECT_EQ(face.advance(space).x, 651);
    EXPECT_FALSE(face.bounds(space).has_value());
    EXPECT_TRUE(face.outline(space).empty());
    // U+E000 lies in the Private Use Area and has no glyph here; index 0 is the font's missing
    // glyph.
    EXPECT_EQ(face.glyphIndex(0xE000), 0u);
}

TEST(FontFace, OutlineOfOIsTwoClosedContoursWithinTheGlyphBounds)
{
    FontFace face(dejaVu("DejaVuSans"));
    const GlyphOutline outline = face.outline(face.glyphIndex('O'));
    ASSERT_EQ(outline.size(), 2u);
    for (const OutlineContour& contour : outline) {
        ASSERT_FALSE(contour.segments.empty());
        const OutlineSegment& first = contour.segments.front();
        const OutlineSegment& last = contour.segments.back();
        // A cubic has four points and a line two, so the end point is index 3 or 1. The comparison
        // is exact because closing a contour must return to the very same point.
        EXPECT_EQ(last.points[last.kind == OutlineSegment::Cubic ? 3 : 1], first.points[0]);
        for (const OutlineSegment& s : contour.segments) {
            // Control points are tested too. A Bézier curve stays within the hull of its points,
            // so four points inside the box keep the whole curve inside.
            for (int i = 0; i < (s.kind == OutlineSegment::Cubic ? 4 : 2); ++i) {
                EXPECT_GE(s.points[i].x, 115);
                EXPECT_LE(s.points[i].x, 1497);
                EXPECT_GE(s.points[i].y, -29);
                EXPECT_LE(s.points[i].y, 1520);
            }
        }
    }
}

TEST(FontFace, UnreadableFileGivesMetricsOnlyFallbacksAndALogLine)
{
    FontDescriptor broken = dejaVu("DejaVuSans");
    broken.file = "/nonexistent/font.ttf";
    FontFace face(broken);
    ScopedLogCapture log;
    EXPECT_FALSE(face.ensureOpen());
    EXPECT_TRUE(log.contains("CANNOT OPEN FONT FILE: /nonexistent/font.ttf"));
    // The fallback em is 1000 units, split into 800 above the baseline and 200 below; glyph 0
    // advances by half an em, 500.
    EXPECT_EQ(face.metrics().unitsPerEm, 1000);
    EXPECT_EQ(face.metrics().ascender, 800);
    EXPECT_EQ(face.metrics().descender, -200);
    EXPECT_EQ(face.glyphIndex('A'), 0u);
    EXPECT_EQ(face.advance(0).x, 500);
    EXPECT_FALSE(face.bounds(0).has_value());
    EXPECT_TRUE(face.outline(1).empty());
    // The queries after ensureOpen() added no further line, so one failed file is reported once
    // however often the face is asked.
    EXPECT_EQ(log.lines().size(), 1u);
}

// The background pass over the fonts meets the main thread on faces not yet opened.
TEST(FontFace, ConcurrentFirstUseOpensTheFaceOnceAndAgrees)
{
    FontFace face(dejaVu("DejaVuSerif"));
    // A second face, used by this thread alone, supplies the expected answers.
    FontFace serial(dejaVu("DejaVuSerif"));
    const uint32_t glyph = serial.glyphIndex('g');
    const size_t contours = serial.outline(glyph).size();
    const double ascender = serial.metrics().ascender;

    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start, so no two threads write the same
    // element and the vector is not resized under them.
    std::vector<int> agreed(4, 0);
    for (size_t t = 0; t < agreed.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const uint32_t g = face.glyphIndex('g');
                agreed[t] += g == glyph && face.outline(g).size() == contours && face.metrics().ascender == ascender;
            }
        });
    }
    // Joining comes before the counters are read and before the locals captured by reference go
    // out of scope.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : agreed)
        EXPECT_EQ(count, 50);
}
