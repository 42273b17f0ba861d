#pragma once

#include "core_engine/render/q7_view_if.h"

namespace Q7_NS {

class FillRenderStyle;
class GlyphRenderStyle;
class StrokeRenderStyle;
template <class T>
class HandleType;

/// The view that layout nodes draw with: a PWView_IF that also draws geometry and text with
/// pooled render styles, bringing the view's stroke, fill or text state in line with the
/// style first. Styles are pooled and immutable; the view never owns them.
class StyledView_IF : public PWView_IF {
public:
    ~StyledView_IF() override = default;

    using PWView_IF::portray;

    /// Forgets the glyph style last applied, so that the next glyph drawing applies its style
    /// afresh. A view that keeps no glyph state has nothing to forget.
    virtual void resetGlyphStyle() {}

    virtual void portray(const PWLineSegment_IF& segment, const HandleType<StrokeRenderStyle>& style, int flag) = 0;
    virtual void portray(const PWPolyLine_IF& polyLine, const HandleType<StrokeRenderStyle>& style, int flag) = 0;
    virtual void portray(const PWBezier_IF& bezier, const HandleType<StrokeRenderStyle>& style, int flag) = 0;
    virtual void portray(const PWContour_IF& contour, const HandleType<StrokeRenderStyle>& style, int flag) = 0;
    virtual void portray(const PWPath_IF& path, const HandleType<StrokeRenderStyle>& style, int flag) = 0;
    virtual void portray(const PWRegion_IF& region, const HandleType<FillRenderStyle>& style, bool flag) = 0;
    virtual void portray(const GlyphRecord& glyph, const HandleType<GlyphRenderStyle>& style, bool cull) = 0;
    virtual void portray(const std::vector<Glyph>& glyphs, const HandleType<GlyphRenderStyle>& style,
                         const std::vector<PWPosition>& advances, const PWLocation& placement) = 0;
};

} // namespace Q7_NS
