#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_font_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// The ink bounds pushed out on every side by 0.08 of their extent (kind recomputed); bounds
/// that are not valid come back unchanged.
PWBounds glyphRenderBox(const PWBounds& inkBounds);

/// The geometry of one glyph: its index in the style's font, the pooled glyph style, its ink
/// bounds (origin on the baseline at the glyph's origin) and the render box its maker computed.
struct LEGlyphImpl {
    static const char* name() { return "LEGlyphImpl"; }
    PWBounds getBounds() const { return inkBounds; }
    PWBounds getStyledBounds() const { return inkBounds; }
    PWBounds getRenderBounds(PWView_IF&) const { return renderBox; }
    /// Draws nothing for a style without a font or of no usable size.
    void draw(StyledView_IF& view) const;

    int32_t glyph = 0;
    HandleType<GlyphRenderStyle> style;
    PWBounds inkBounds;
    PWBounds renderBox;
    /// The view drops its current glyph style before this glyph is drawn.
    bool resetStyle = true;
};

/// The leaf that draws one glyph; labels make one per character. Hit within its render box.
class LEGlyphNode : public LEHostImpl<LEGlyphImpl, LE_IF, CompositeLeafImpl> {
public:
    LEGlyphNode(int32_t glyph, HandleType<GlyphRenderStyle> style, const PWBounds& inkBounds,
                const PWBounds& renderBox, bool resetStyle, const PWLocation& location);

    const LEGlyphImpl& glyph() const { return impl(); }
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return std::string("LEHost[") + LEGlyphImpl::name() + "]"; }
    /// With display option 0x400 the ink box is outlined as a hairline in stock colour 23.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    LEGlyphNode(const LEGlyphNode& other) = default;
};

} // namespace Q7_NS
