/*
 * Derives a paragraph style's line height and gap, saves the style and orders it against others.
 * The item style's font supplies the metrics and the layout picks the spacing rule.
 */
#include "core_engine/styles/q7_cs_para_style.h"

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"

#include <algorithm>
#include <tuple>

namespace Q7_NS {

namespace {

constexpr double kPercent = 0.01;
constexpr double kTenthsOfAPoint = 0.1;

auto layoutFields(const ParagraphLayoutAttributes& l)
{
    return std::tie(l.hyphenate, l.tab_stop, l.justification_type, l.padding_before, l.padding_after,
                    l.first_indent, l.left_indent, l.right_indent, l.line_spacing_type, l.line_spacing,
                    l.top_of_container);
}

} // namespace

CSParaStyle::CSParaStyle()
    : itemStyle(FontManagerImpl::instance().getDefaultFont(), FontManagerImpl::instance().getDefaultFontSize())
{
    updateLineHeight();
}

void CSParaStyle::updateLineHeight()
{
    MarkupFont& font = itemStyle.font;
    // Comes before the reads below, so that the automatic height and stretched metrics match the
    // font's current values.
    font.updateDerivedMetrics();
    const double automatic = font.getAutoLineHeight();
    switch (layout.line_spacing_type) {
    case ParagraphLayoutAttributes::Auto:
        lineHeight = automatic;
        break;
    case ParagraphLayoutAttributes::Scaled:
        // line_spacing is a percentage: 150 with an automatic height of 5 mm gives 150 x 5 x 0.01
        // = 7.5 mm.
        lineHeight = layout.line_spacing * automatic * kPercent;
        break;
    // A line_spacing of 120 means 12 points, or 4.2333 mm.
    default:
        // Absolute, and any other stored type: tenths of a point.
        lineHeight = layout.line_spacing * kTenthsOfAPoint * kMillimetresPerPoint;
        break;
    }
    // A negative spacing from old settings must not turn lines upside down.
    lineHeight = std::max(0.0, lineHeight);
    // Uses the clamped height: 4 mm with ascent 3.5 and descent 1 gives a gap of -0.5.
    lineGap = lineHeight - font.stretchedMetrics.ascent - font.stretchedMetrics.descent;
}

void CSParaStyle::persist(Archiver_IF& archiver) const
{
    archiver.openElement("CSParaStyle");
    itemStyle.persist(archiver);
    layout.persist(archiver);
    archiver.closeElement("CSParaStyle");
}

bool operator<(const CSParaStyle& a, const CSParaStyle& b)
{
    if (layoutFields(a.layout) == layoutFields(b.layout))
        return a.itemStyle < b.itemStyle;
    return layoutFields(a.layout) < layoutFields(b.layout);
}

} // namespace Q7_NS
