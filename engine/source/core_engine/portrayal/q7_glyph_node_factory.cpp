#include "core_engine/portrayal/q7_glyph_node_factory.h"

#include "core_engine/portrayal/q7_box_nodes.h"
#include "core_engine/portrayal/q7_glyph_node.h"
#include "core_engine/portrayal/q7_label.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/text/q7_locator_nodes.h"
#include "core_engine/foundation/q7_pooled_allocation.h"

#include <cmath>

namespace Q7_NS {

namespace {

constexpr int kBlack = 1;
constexpr int kMarkStrokeColour = 23;
constexpr int kMarkerFillColour = 28;
constexpr double kMarkerFillAlpha = 0.75;
constexpr double kMarkerMarginFraction = 0.05;
// Marks of invisible characters are filled in a light blue, so that they stand apart from the text.
constexpr double kMarkFillRed = 200.0 / 255.0;
constexpr double kMarkFillGreen = 200.0 / 255.0;
constexpr double kMarkFillBlue = 1.0;

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }

StrokeAttributes solidStroke(bool hairline, double width, double alpha)
{
    StrokeAttributes stroke;
    stroke.hairline = hairline;
    stroke.width = width;
    stroke.alpha = alpha;
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    return stroke;
}

HandleType<FillRenderStyle> flatFill(const ColourVal& colour, double alpha, uint16_t drawMode)
{
    FillAttributes fill;
    fill.kind = kFlatFill;
    fill.primaryAlpha = alpha;
    fill.secondaryAlpha = 1.0;
    return RenderStylePools::instance()->pooled(FillRenderStyle(fill, colour, /*antialias=*/true, colour, drawMode));
}

/// The render style of a character style drawn with the given font and text colour.
HandleType<GlyphRenderStyle> renderStyle(const CSItemStyle& style, const Font_IF* font, const ColourVal& textColour,
                                         bool mark)
{
    RenderStylePools& pools = *RenderStylePools::instance();
    const auto drawMode = static_cast<uint16_t>(style.has_shadow ? 1 : 0);

    // The style keeps no outline width of its own: outlined text is stroked 1 mm wide.
    const HandleType<StrokeRenderStyle> stroke = pools.pooled(
        StrokeRenderStyle(solidStroke(mark, 1.0, style.overall_alpha), textColour, /*antialias=*/true, drawMode));
    const ColourVal fillColour =
        mark ? ColourManagerBody::instance().makeRGBColour(kMarkFillRed, kMarkFillGreen, kMarkFillBlue) : textColour;
    const HandleType<FillRenderStyle> fill = flatFill(fillColour, 1.0, drawMode);

    GlyphRenderAttributes attributes;
    attributes.size = style.font.effectiveSize;
    attributes.textMode = mark ? kFillAndStrokeText : style.outline ? kStrokeText : kFillText;
    attributes.transformKind = (style.font.mirror ? kMirrorGlyph : 0) | (style.font.flip ? kFlipGlyph : 0) |
                               (style.font.skew ? kSkewGlyph : 0);
    attributes.skewAngle = style.font.skew ? style.font.skew_angle : 0.0;
    return pools.pooled(GlyphRenderStyle(font, attributes, stroke.get(), fill.get()));
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

ShadowAttributes textShadow(const CSItemStyle& style)
{
    ShadowAttributes shadow;
    shadow.colour = style.shadow_colour;
    shadow.alpha = style.shadow_alpha * style.overall_alpha;
    shadow.blur = style.shadow_blur;
    const double distance = finiteOr(style.shadow_offset, 0.0);
    const double angle = finiteOr(style.shadow_angle, 0.0);
    shadow.offset = PWPosition(distance * std::cos(angle), distance * std::sin(angle));
    return shadow;
}

/// A laid-out book holds one glyph node per character: they come from a pool, not one by one
/// from the heap.
class PooledGlyphNode final : public LEGlyphNode, public PooledAllocation<PooledGlyphNode> {
public:
    using LEGlyphNode::LEGlyphNode;
};

/// A pass meets few character styles; past this many, the oldest are forgotten.
constexpr std::size_t kMaxKnownStyles = 64;

bool isScript(const CSItemStyle& style)
{
    return style.font.sub_super_script == MarkupFont::Subscript ||
           style.font.sub_super_script == MarkupFont::Superscript;
}

} // namespace

HandleType<GlyphRenderStyle> glyphRenderStyleFor(const CSItemStyle& style, bool mark)
{
    return renderStyle(style, style.font.font, style.colour, mark);
}

void PortrayalGlyphNodeFactory::beginLayoutPass()
{
    ++m_passDepth;
}

void PortrayalGlyphNodeFactory::endLayoutPass()
{
    if (m_passDepth > 0 && --m_passDepth == 0) {
        m_known.clear();
        m_lastRun[0] = m_lastRun[1] = nullptr;
        m_lastPlain[0] = m_lastPlain[1] = LastPlainRun{};
    }
}

HandleType<GlyphRenderStyle> PortrayalGlyphNodeFactory::renderStyleOf(const GlyphNodeRequest& request)
{
    const CSItemStyle& style = *request.style;
    const bool mark = request.mark;
    const Font_IF* substitute = mark ? request.substituteFont : nullptr;
    if (m_passDepth > 0) {
        for (const KnownStyle& known : m_known) {
            if (known.style == &style && known.mark == mark && known.substituteFont == substitute)
                return known.render;
        }
    }
    // A mark is drawn in its own font and colour.
    const HandleType<GlyphRenderStyle> render =
        mark ? renderStyle(style, substitute ? substitute : style.font.font, stock(kMarkStrokeColour), true)
             : glyphRenderStyleFor(style, false);
    if (m_passDepth > 0) {
        if (m_known.size() == kMaxKnownStyles)
            m_known.erase(m_known.begin());
        // The vector may move its entries.
        m_lastRun[0] = m_lastRun[1] = nullptr;
        m_known.push_back(KnownStyle{&style, substitute, mark, render});
    }
    return render;
}

std::unique_ptr<LE_IF> PortrayalGlyphNodeFactory::makeGlyphNode(const GlyphNodeRequest& request)
{
    if (!request.style)
        return nullptr;
    const CSItemStyle& style = *request.style;
    const bool mark = request.mark;
    const HandleType<GlyphRenderStyle> render = renderStyleOf(request);
    // A mark never casts a shadow.
    const bool shadowed = !mark && style.has_shadow;

    PWLocation location;
    if (isScript(style))
        location.position = PWPosition(0.0, style.font.baselineShift);
    std::unique_ptr<LE_IF> node = std::make_unique<PooledGlyphNode>(
        request.glyph, render, request.bounds, !shadowed, location);
    if (shadowed)
        node = std::make_unique<LEShadowGeom>(std::move(node), textShadow(style), /*endGroup=*/false,
                                              /*textShadow=*/true);
    // The glyph keeps its shift as its own location; the locator takes the place on the baseline.
    if (isScript(style))
        node = std::make_unique<LELocator>(std::move(node));
    return node;
}

std::unique_ptr<LE_IF> PortrayalGlyphNodeFactory::makePageNumberMarker(const CSItemStyle& style, bool mark,
                                                                       PWPosition& advance)
{
    std::unique_ptr<LE_IF> label = makeLabel(U"#Pn", glyphRenderStyleFor(style, mark));
    const PWBounds labelBounds = label->getBounds();
    const double width = labelBounds.valid ? labelBounds.extents.width : 0.0;
    const double margin = kMarkerMarginFraction * width;

    std::unique_ptr<LE_IF> box = std::make_unique<LEBackground>(
        std::move(label), flatFill(stock(kMarkerFillColour), kMarkerFillAlpha, 0), PWExtents(margin, margin),
        BoxCorners(), 0.0F);
    const HandleType<StrokeRenderStyle> outline = RenderStylePools::instance()->pooled(
        StrokeRenderStyle(solidStroke(/*hairline=*/true, 1.0, 1.0), stock(kBlack), /*antialias=*/true, 0));
    box = std::make_unique<LEBoundingBox>(std::move(box), outline, PWExtents(0.0, 0.0));
    // The box starts left of the label by its margin; moving it on keeps it clear of the text before.
    box->setLocation(PWLocation(PWPosition(2.0 * margin, 0.0), PWOrientation()));
    std::unique_ptr<LE_IF> marker = std::make_unique<LELocator>(std::move(box));

    const PWBounds bounds = marker->getBounds();
    advance = PWPosition((bounds.valid ? bounds.extents.width : 0.0) + 2.0 * margin, 0.0);
    return marker;
}

const GlyphRunStyle& PortrayalGlyphNodeFactory::runStyleOf(const GlyphNodeRequest& request,
                                                            const CSItemPlacement& placement)
{
    const auto known = [&]() -> KnownStyle* {
        const Font_IF* substitute = request.mark ? request.substituteFont : nullptr;
        for (KnownStyle& entry : m_known)
            if (entry.style == request.style && entry.mark == request.mark && entry.substituteFont == substitute)
                return &entry;
        return nullptr;
    };
    const auto matches = [&](const GlyphRunStyle& run) {
        return run.ascent == placement.ascent && run.descent == placement.descent &&
               run.baselineShift == placement.baselineShift && run.hidden == request.mark;
    };
    // Glyphs come in runs of one style: the last answer is checked first.
    KnownStyle*& last = m_lastRun[request.mark ? 1 : 0];
    if (last && last->style == request.style && last->mark == request.mark &&
        last->substituteFont == (request.mark ? request.substituteFont : nullptr) && matches(*last->run))
        return *last->run;
    if (KnownStyle* entry = known(); entry && entry->run && matches(*entry->run)) {
        last = entry;
        return *entry->run;
    }
    const GlyphRunStyle& run = GlyphRunStyle::pooled(renderStyleOf(request), placement.ascent, placement.descent,
                                                     placement.baselineShift, request.mark);
    if (KnownStyle* entry = known()) {
        entry->run = &run;
        last = entry;
    }
    return run;
}

bool PortrayalGlyphNodeFactory::makePlainGlyph(const GlyphNodeRequest& request, const CSItemPlacement& placement,
                                               PlainGlyph& glyph)
{
    // A mark never casts a shadow.
    if (!request.style || (!request.mark && request.style->has_shadow) || isScript(*request.style))
        return false;
    // Glyphs come in long runs of one style and placement: the last run is checked first.
    LastPlainRun& last = m_lastPlain[request.mark ? 1 : 0];
    const Font_IF* substitute = request.mark ? request.substituteFont : nullptr;
    const GlyphRunStyle* found = last.run;
    if (!found || last.style != request.style || last.substituteFont != substitute ||
        last.ascent != placement.ascent || last.descent != placement.descent ||
        last.baselineShift != placement.baselineShift) {
        found = &runStyleOf(request, placement);
        if (m_passDepth > 0)
            last = LastPlainRun{request.style, substitute, placement.ascent, placement.descent,
                                placement.baselineShift, found};
    }
    const GlyphRunStyle& run = *found;
    const bool fitted = last.run == found && last.fittedIndex == placement.expansionIndex &&
                        last.fittedLength == placement.expansionLength;
    if (!fitted) {
        if (!LEGlyphCSItem::fits(run, placement.expansionIndex, placement.expansionLength))
            return false;
        if (last.run == found) {
            last.fittedIndex = placement.expansionIndex;
            last.fittedLength = placement.expansionLength;
        }
    }
    if (!run.noteInk(request.glyph, request.bounds))
        return false;
    // fits() and noteInk() keep each value within its bits. The bit fields are filled in a
    // local value and stored at once, rather than each read and written back in place.
    PlainGlyph made{};
    made.position = placement.contentPosition;
    made.along = 0.0;
    made.glyph = static_cast<uint32_t>(request.glyph);
    made.expansionIndex = static_cast<uint16_t>(placement.expansionIndex);
    made.expansionLength = static_cast<uint16_t>(placement.expansionLength);
    made.run = run.index();
    glyph = made;
    return true;
}

std::unique_ptr<LE_IF> PortrayalGlyphNodeFactory::makeGlyphContentNode(const GlyphNodeRequest& request,
                                                                      const CSItemPlacement& placement)
{
    PlainGlyph glyph{};
    if (!makePlainGlyph(request, placement, glyph))
        return nullptr;
    return LEGlyphCSItem::make(glyph);
}

} // namespace Q7_NS
