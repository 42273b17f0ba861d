#pragma once

#include "core_engine/foundation/q7_pooled_allocation.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/text/q7_glyph_runs.h"
#include "core_engine/text/q7_le_layout_item.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// The geometry of one glyph: its index in the style's font, the pooled glyph style and its
/// ink bounds (origin on the baseline at the glyph's origin). A laid-out book holds one per
/// character, so the ink is kept as its corner and extents and the render box is derived.
struct LEGlyphImpl {
    LEGlyphImpl(int32_t glyph, HandleType<GlyphRenderStyle> style, const PWBounds& inkBounds, bool resetStyle);

    static const char* name() { return "LEGlyphImpl"; }
    PWBounds getBounds() const { return inkBounds(); }
    PWBounds getStyledBounds() const { return inkBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return renderBox(); }
    /// Draws nothing for a style without a font or of no usable size.
    void draw(StyledView_IF& view) const;

    /// The ink bounds as given (centre recomputed from the corner and extents).
    PWBounds inkBounds() const;
    /// glyphRenderBox of the ink bounds.
    PWBounds renderBox() const { return glyphRenderBox(inkBounds()); }

    HandleType<GlyphRenderStyle> style;
    int32_t glyph = 0;
    /// The view drops its current glyph style before this glyph is drawn.
    bool resetStyle = true;

private:
    bool m_inkValid = false;
    int8_t m_inkKind = PWBounds::Point;
    double m_inkX = 0.0;
    double m_inkY = 0.0;
    double m_inkWidth = 0.0;
    double m_inkHeight = 0.0;
};

/// The leaf that draws one glyph; labels make one per character. Hit within its render box.
class LEGlyphNode : public LEHostImpl<LEGlyphImpl, LE_IF, CompositeLeafImpl> {
public:
    LEGlyphNode(int32_t glyph, HandleType<GlyphRenderStyle> style, const PWBounds& inkBounds, bool resetStyle,
                const PWLocation& location);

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
