/*
 * Stands in front of another view and turns pooled render styles into setter calls on it. A styled
 * portray checks its handle, lets pushStroke, pushFill or pushGlyph bring the wrapped view's state
 * in line with the style, and then draws through that view. Fill and text state is remembered
 * between calls, with a flag that says whether the memory still matches, so that a repeated style
 * sends less. beginDrawing has to succeed before drawing, because it is what hands the remembered
 * stroke, fill and font to the canvas.
 */
#include "core_engine/render/q7_styled_view.h"

#include "core_engine/render/q7_canvas_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_colour.h"

namespace Q7_NS {

namespace {

constexpr int kBlackStockColour = 1;

HandleType<StrokeRenderStyle> defaultStroke()
{
    StrokeAttributes attributes;
    attributes.dash.entries = {DashEntry{0.0, 0.0}}; // solid
    const ColourVal& black = ColourManagerBody::instance().getStockColour(kBlackStockColour);
    return RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, black, /*antialias=*/true, 0));
}

HandleType<FillRenderStyle> defaultFill()
{
    const ColourVal& black = ColourManagerBody::instance().getStockColour(kBlackStockColour);
    return RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), black, /*antialias=*/true, black, 0));
}

/// A null handle is a caller's fault, reported rather than drawn with whatever state is left.
template <class T>
const T* required(const HandleType<T>& style)
{
    // Runs while the argument of the push is evaluated, so a null handle throws before the
    // remembered state or the wrapped view has changed.
    if (!style)
        throw Q7ProgramError("StyledView", "portray", "illegal state - no render style");
    return style.get();
}

} // namespace

StyledView::StyledView(std::unique_ptr<PWView_IF> view)
    : m_view(std::move(view)), m_stroke(defaultStroke()), m_fill(defaultFill())
{
    // Tests the member, not the parameter, which has already been moved from here.
    if (!m_view)
        throw Q7ProgramError("StyledView", "StyledView()", "illegal state - no view to draw through");
}

StyledView::~StyledView() = default;

bool StyledView::beginDrawing()
{
    // On failure nothing is sent, and the held styles stay as they are for the next attempt.
    if (!m_view->beginDrawing())
        return false;
    Canvas_IF* canvas = m_view->getCanvas();
    if (canvas)
        canvas->activate();
    // Goes to m_view directly, because this class's own setters would mark the held styles stale.
    // Draw mode and antialiasing are not sent here: pushStroke and pushFill send them with the
    // object drawn.
    m_view->setStrokeColour(m_stroke->colour);
    m_view->setStrokeAttributes(m_stroke->strokeAttributes);
    m_view->setFillColour(m_fill->primaryColour);
    m_view->setSecondaryFillColour(m_fill->secondaryColour);
    m_view->setFillAttributes(m_fill->fillAttributes);
    m_view->setFont(m_font);
    if (canvas)
        canvas->deactivate();
    return true;
}

void StyledView::setStrokeColour(const ColourVal& colour)
{
    m_strokeCurrent = false;
    m_view->setStrokeColour(colour);
}

void StyledView::setStrokeAttributes(const StrokeAttributes& attributes)
{
    m_strokeCurrent = false;
    m_view->setStrokeAttributes(attributes);
}

void StyledView::setFillColour(const ColourVal& colour)
{
    // Without this, pushFill would take a repeat of the held style for already sent and draw with
    // the colour set here.
    m_fillCurrent = false;
    m_view->setFillColour(colour);
}

void StyledView::setSecondaryFillColour(const ColourVal& colour)
{
    m_fillCurrent = false;
    m_view->setSecondaryFillColour(colour);
}

void StyledView::setFillAttributes(const FillAttributes& attributes)
{
    m_fillCurrent = false;
    m_view->setFillAttributes(attributes);
}

void StyledView::pushStroke(const StrokeRenderStyle* style)
{
    // Sends the whole style without comparing it to the held one, so a direct stroke change made
    // in between is always overwritten. The style is kept for beginDrawing to send again.
    m_view->setDrawMode(style->drawMode);
    m_view->setAntialias(style->antialias);
    m_stroke = HandleType<StrokeRenderStyle>(style);
    m_strokeCurrent = true;
    m_view->setStrokeColour(style->colour);
    m_view->setStrokeAttributes(style->strokeAttributes);
}

void StyledView::pushFill(const FillRenderStyle* style)
{
    // Must come before the early return: strokes and fills share draw mode and antialiasing. With
    // fill A, a stroke without antialiasing, then fill A again, the second A skips its colours but
    // still has to restore its own antialiasing.
    m_view->setDrawMode(style->drawMode);
    m_view->setAntialias(style->antialias);
    // Comparing addresses is enough because styles are pooled and immutable: the same address
    // means the same content.
    if (style == m_fill.get() && m_fillCurrent)
        return;
    m_fill = HandleType<FillRenderStyle>(style);
    m_fillCurrent = true;
    m_view->setFillColour(style->primaryColour);
    m_view->setSecondaryFillColour(style->secondaryColour);
    m_view->setFillAttributes(style->fillAttributes);
}

void StyledView::resetGlyphStyle()
{
    // Clearing the flag is what forces the next push. The values alone would not, since a style
    // with no font and default text attributes would compare equal to them.
    m_font = nullptr;
    m_textAttributes = GlyphRenderAttributes();
    m_glyphCurrent = false;
}

void StyledView::pushGlyph(const GlyphRenderStyle& style)
{
    // Stroke and fill are both optional. When a style has both, the fill goes last, so its draw
    // mode and antialiasing are the ones in force for the glyph.
    if (style.stroke)
        pushStroke(style.stroke);
    if (style.fill)
        pushFill(style.fill);
    // Font and text attributes are compared separately, so a change of size alone does not send
    // the font again.
    if (style.font != m_font || !m_glyphCurrent) {
        m_font = style.font;
        m_view->setFont(m_font);
    }
    if (!(style.textAttributes == m_textAttributes) || !m_glyphCurrent) {
        m_textAttributes = style.textAttributes;
        m_view->setTextAttributes(m_textAttributes);
    }
    // Set only after both tests, which read it: set any earlier, a reset would resend the font but
    // not the text attributes.
    m_glyphCurrent = true;
}

void StyledView::portray(const PWLineSegment_IF& segment, const HandleType<StrokeRenderStyle>& style, int flag)
{
    pushStroke(required(style));
    m_view->portray(segment, flag);
}

void StyledView::portray(const PWPolyLine_IF& polyLine, const HandleType<StrokeRenderStyle>& style, int flag)
{
    pushStroke(required(style));
    m_view->portray(polyLine, flag);
}

void StyledView::portray(const PWBezier_IF& bezier, const HandleType<StrokeRenderStyle>& style, int flag)
{
    pushStroke(required(style));
    m_view->portray(bezier, flag);
}

void StyledView::portray(const PWContour_IF& contour, const HandleType<StrokeRenderStyle>& style, int flag)
{
    pushStroke(required(style));
    m_view->portray(contour, flag);
}

void StyledView::portray(const PWPath_IF& path, const HandleType<StrokeRenderStyle>& style, int flag)
{
    pushStroke(required(style));
    m_view->portray(path, flag);
}

void StyledView::portray(const PWRegion_IF& region, const HandleType<FillRenderStyle>& style, bool flag)
{
    pushFill(required(style));
    m_view->portray(region, flag);
}

void StyledView::portray(const GlyphRecord& glyph, const HandleType<GlyphRenderStyle>& style, bool cull)
{
    // The style is applied before the wrapped view decides on culling, so a culled glyph still
    // changes the held state.
    pushGlyph(*required(style));
    m_view->portray(glyph, cull);
}

void StyledView::portray(const std::vector<Glyph>& glyphs, const HandleType<GlyphRenderStyle>& style,
                         const std::vector<PWPosition>& advances, const PWLocation& placement)
{
    pushGlyph(*required(style));
    // The wrapped call takes no style and has the advances directly after the glyphs.
    m_view->portray(glyphs, advances, placement);
}

} // namespace Q7_NS
