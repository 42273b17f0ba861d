#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// A short single-line text in one glyph style, laid out once into one glyph leaf per
/// character from its origin on the baseline, left to right (ruler numbers, tool read-outs).
/// Drawn, measured and hit as one box; a new label is made when the text changes.
class LELabel : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    /// Lays the text out at once: each glyph at the pen, which moves by the glyph's advance
    /// and its kerning with the next. A style without a font gives no glyphs.
    LELabel(std::u32string text, HandleType<GlyphRenderStyle> style);

    const std::u32string& text() const { return m_text; }
    const HandleType<GlyphRenderStyle>& style() const { return m_style; }

    /// Clones of the glyphs, without laying the text out again.
    std::unique_ptr<LE_IF> clone() const override;
    /// Within the glyphs' render bounds grown by the tolerance; reports the label, never a glyph.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    struct Copy {};
    LELabel(Copy, const LELabel& other);
    void layout();

    std::u32string m_text;
    HandleType<GlyphRenderStyle> m_style;
};

/// A new label over the code points in the style, owned by the caller.
std::unique_ptr<LELabel> makeLabel(const std::u32string& text, HandleType<GlyphRenderStyle> style);

} // namespace Q7_NS
