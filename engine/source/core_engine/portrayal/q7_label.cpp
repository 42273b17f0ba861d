/*
 * Turns a string into a row of glyph leaves and treats the result as one box for hits.
 * Construction measures each code point in the style's font, adds the kerning between neighbours,
 * then walks a pen along the baseline to place the leaves. Cloning copies the placed leaves
 * instead of repeating that work.
 */
#include "core_engine/portrayal/q7_label.h"

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_glyph_node.h"

#include <vector>

namespace Q7_NS {

namespace {

constexpr char32_t kLastUTF16Unit = 0xFFFF;

/// One measured character of the single layout pass.
struct GlyphRun {
    Glyph glyph = 0;
    PWPosition advance;
    PWBounds ink;
    PWPosition kerning;
};

/// A code point beyond one UTF-16 unit has no glyph of its own in a font looked up by unit.
Glyph glyphFor(const Font_IF& font, char32_t codePoint)
{
    // A plain cast would cut the value to 16 bits and fetch another character's glyph: 0x1F600
    // would become 0xF600. Glyph 0 is still measured and placed like the others.
    if (codePoint > kLastUTF16Unit)
        return 0;
    return font.getGlyph(static_cast<char16_t>(codePoint));
}

std::vector<GlyphRun> measure(const std::u32string& text, const Font_IF& font, const PWExtents& size)
{
    std::vector<GlyphRun> runs;
    runs.reserve(text.size());
    for (char32_t codePoint : text) {
        GlyphRun run;
        run.glyph = glyphFor(font, codePoint);
        run.advance = font.getAdvance(run.glyph, size);
        run.ink = font.getGlyphBounds(run.glyph, size);
        runs.push_back(run);
    }
    // Writing the test as i + 1 < size keeps empty text from wrapping the unsigned count. The last
    // run has no neighbour and keeps its default kerning.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        runs[i].kerning = font.getKerning(runs[i].glyph, runs[i + 1].glyph, size);
    return runs;
}

} // namespace

LELabel::LELabel(std::u32string text, HandleType<GlyphRenderStyle> style) : m_text(std::move(text)), m_style(style)
{
    layout();
}

LELabel::LELabel(Copy, const LELabel& other) : LEHostImpl(other), m_text(other.m_text), m_style(other.m_style)
{
    layout_detail::appendClonesOf(other.childList(), *this);
}

// Leaves are appended without clearing earlier ones, so this must run once per label; the copying
// constructor leaves it out because it already clones the leaves.
void LELabel::layout()
{
    if (!m_style || !m_style->font)
        return;
    const PWExtents size = m_style->textAttributes.size;
    PWPosition pen;
    for (const GlyphRun& run : measure(m_text, *m_style->font, size)) {
        auto leaf = std::make_unique<LEGlyphNode>(static_cast<int32_t>(run.glyph), m_style, run.ink, /*resetStyle=*/true,
                                                  PWLocation(pen, PWOrientation(0.0)));
        appendChild(std::move(leaf));
        // With advances 5 and 6 and a kerning of -0.5 between them, the second glyph starts at 4.5
        // and the pen ends at 10.5.
        pen += run.advance;
        pen += run.kerning;
    }
}

std::unique_ptr<LE_IF> LELabel::clone() const { return std::unique_ptr<LE_IF>(new LELabel(Copy{}, *this)); }

bool LELabel::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                  bool suppressVisit)
{
    const PWBounds area = getRenderBounds(view);
    // Invalid bounds are turned away before the tolerance is applied to them.
    if (!area.valid)
        return false;
    if (!isPositionInBounds(widenedBounds(area, tolerance), point))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

std::unique_ptr<LELabel> makeLabel(const std::u32string& text, HandleType<GlyphRenderStyle> style)
{
    return std::make_unique<LELabel>(text, style);
}

} // namespace Q7_NS
