/*
 * Carries out the changes that character stylers make to a style's font: face, size, stretch, size
 * steps, and bold or italic. The field and step functions only store or compute a value; the
 * templates in the header call them and then update the derived metrics. The bold and italic
 * styler updates them itself, and only when the font really changes.
 */
#include "core_engine/commands/q7_character_stylers.h"

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"

#include <algorithm>

namespace Q7_NS {

namespace {

// Sizes are stored in millimetres, so the limits of 1 and 9999 points are converted here.
constexpr double kMinimumSize = kMillimetresPerPoint;
constexpr double kMaximumSize = 9999 * kMillimetresPerPoint;
constexpr double kMinimumStretch = 0.01;

} // namespace

namespace character_fields {

void FontFace::set(CSItemStyle& style, Font_IF* font)
{
    style.font.setFont(font);
    FontManagerImpl::instance().addRecentFont(font);
}

void FontSize::set(CSItemStyle& style, double points)
{
    // A request for 0.5 points is raised to 1 point; there is no upper limit here.
    style.font.base_size = std::max(points * kMillimetresPerPoint, kMinimumSize);
}

void CharWidth::set(CSItemStyle& style, double percent)
{
    // 150 percent is stored as 1.5; zero and negative values become 0.01.
    style.font.width_stretch = std::max(percent * 0.01, kMinimumStretch);
}

void CharHeight::set(CSItemStyle& style, double percent)
{
    style.font.height_stretch = std::max(percent * 0.01, kMinimumStretch);
}

} // namespace character_fields

namespace size_steps {

double Larger::next(double millimetres)
{
    // The font manager steps in points, hence the conversion there and back.
    return FontManagerImpl::instance().getNextLargerSize(millimetres / kMillimetresPerPoint) * kMillimetresPerPoint;
}

double Smaller::next(double millimetres)
{
    return FontManagerImpl::instance().getNextSmallerSize(millimetres / kMillimetresPerPoint) * kMillimetresPerPoint;
}

// The limit also pulls back a size already above it: from 10500 points, a step up gives 9999.
double OnePointLarger::next(double millimetres) { return std::min(millimetres + kMillimetresPerPoint, kMaximumSize); }

double OnePointSmaller::next(double millimetres) { return std::max(millimetres - kMillimetresPerPoint, kMinimumSize); }

} // namespace size_steps

namespace font_variants {

bool Bold::isSet(const Font_IF& font) { return font.isBold(); }

Font_IF* Bold::variant(const Font_IF& font, bool on) { return FontManagerImpl::instance().getBoldFont(font, on); }

bool Italic::isSet(const Font_IF& font) { return font.isItalic(); }

Font_IF* Italic::variant(const Font_IF& font, bool on) { return FontManagerImpl::instance().getItalicFont(font, on); }

} // namespace font_variants

template <class Variant>
void CSItemStylerFontVariant<Variant>::apply(CSItemStyle& style) const
{
    const Font_IF* font = style.font.font;
    if (font == nullptr || Variant::isSet(*font) == m_On)
        return;
    Font_IF* variant = Variant::variant(*font, m_On);
    if (variant != nullptr && variant != font) {
        style.font.setFont(variant);
        style.font.updateDerivedMetrics();
    }
    // A font without a loaded variant still joins the recent fonts; one already in the wanted
    // state has returned above and does not.
    FontManagerImpl::instance().addRecentFont(variant != nullptr ? variant : font);
}

// The body of apply() is visible only here and the header declares these instances extern, so a
// further variant needs its own line here too.
template class CSItemStylerFontVariant<font_variants::Bold>;
template class CSItemStylerFontVariant<font_variants::Italic>;

} // namespace Q7_NS
