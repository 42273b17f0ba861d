/*
 * Builds, reads, writes and orders character styles. The read methods overwrite just the members
 * they are given, so whatever the stored data leaves out keeps its value from construction.
 * persist() writes the attribute names that readAttributes() understands, with the font and
 * colours as child elements. Equality and ordering look at the same members, so the two agree on
 * which styles are the same.
 */
#include "core_engine/styles/q7_cs_item_style.h"

#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/styles/q7_style_values.h"

#include <tuple>

namespace Q7_NS {

namespace {

constexpr double kDefaultShadowAngle = 5.497787143782138; // 315 degrees
// In millimetres: 3 x 0.35277778 = 1.05833333.
constexpr double kDefaultShadowOffset = 1.0583333333333331; // 3 pt

/// The fields after the shadow colour, in comparison order.
auto trailingFields(const CSItemStyle& s)
{
    // The tuple holds references, so it must not outlive s. A new member has to be added here or
    // to both operators; otherwise styles that differ in it alone count as equal and share one
    // pooled entry.
    return std::tie(s.shadow_angle, s.shadow_blur, s.shadow_offset, s.shadow_alpha, s.overall_alpha, s.outline,
                    s.offset, s.angle, s.tracking, s.underline, s.strikethrough);
}

} // namespace

CSItemStyle::CSItemStyle(Font_IF* font, double size)
    : font(font, size)
    , colour(FontManagerImpl::instance().getDefaultTextColour())
    , shadow_colour(ColourManagerBody::instance().getStockColour(1))
    , shadow_angle(kDefaultShadowAngle)
    , shadow_blur(1.0)
    , shadow_offset(kDefaultShadowOffset)
    , shadow_alpha(0.5)
    , overall_alpha(1.0)
{
    // The constructor parameter hides the member of the same name, hence this->.
    this->font.updateDerivedMetrics();
}

void CSItemStyle::readAttributes(const AttributeList& attributes)
{
    struct RealField {
        const char* name;
        double CSItemStyle::*field;
    };
    static const RealField kReals[] = {
        {"shadow_angle", &CSItemStyle::shadow_angle}, {"shadow_blur", &CSItemStyle::shadow_blur},
        {"shadow_offset", &CSItemStyle::shadow_offset}, {"shadow_alpha", &CSItemStyle::shadow_alpha},
        {"overall_alpha", &CSItemStyle::overall_alpha}, {"offset", &CSItemStyle::offset},
        {"angle", &CSItemStyle::angle}, {"tracking", &CSItemStyle::tracking},
    };
    for (const Attribute& attribute : attributes) {
        const std::string& name = attribute.first;
        if (name == "has_shadow")
            has_shadow = readStyleFlag(attribute.second);
        else if (name == "underline")
            underline = readStyleFlag(attribute.second);
        else if (name == "strikethrough")
            strikethrough = readStyleFlag(attribute.second);
        else if (name == "outline")
            outline = readStyleFlag(attribute.second);
        // Runs for the flag names too, which match nothing here. Unknown names are ignored, and
        // when a name is repeated the last value wins.
        for (const RealField& real : kReals) {
            if (name == real.name)
                this->*real.field = readStoredReal(attribute.second);
        }
    }
}

void CSItemStyle::readColour(const std::string& elementName, const AttributeList& attributes,
                             int64_t colourspaceIndex)
{
    // Any other element name leaves target null, and the colour is then not decoded at all.
    ColourVal* target = elementName == "Colour" ? &colour : elementName == "ShadowColour" ? &shadow_colour : nullptr;
    if (target)
        *target = ColourManagerBody::instance().deserialiseColour(attributes, colourspaceIndex);
}

void CSItemStyle::setMarkupFont(const MarkupFont& markupFont)
{
    font = markupFont;
    // Has to follow the copy, so that the metrics are worked out from the new font's values.
    font.updateDerivedMetrics();
}

void CSItemStyle::persist(Archiver_IF& archiver) const
{
    AttributeList attributes = {{"has_shadow", styleFlagText(has_shadow)}};
    // With the shadow off, its four numbers and its colour are not saved. Read into a newly built
    // style they come back as the constructor's values: an angle of 1.0 returns as 5.4978.
    if (has_shadow) {
        attributes.push_back(makeDoubleAttribute("shadow_angle", shadow_angle));
        attributes.push_back(makeDoubleAttribute("shadow_blur", shadow_blur));
        attributes.push_back(makeDoubleAttribute("shadow_offset", shadow_offset));
        attributes.push_back(makeDoubleAttribute("shadow_alpha", shadow_alpha));
    }
    attributes.push_back(makeDoubleAttribute("overall_alpha", overall_alpha));
    attributes.push_back({"outline", styleFlagText(outline)});
    attributes.push_back(makeDoubleAttribute("offset", offset));
    attributes.push_back(makeDoubleAttribute("angle", angle));
    attributes.push_back(makeDoubleAttribute("tracking", tracking));
    attributes.push_back({"underline", styleFlagText(underline)});
    attributes.push_back({"strikethrough", styleFlagText(strikethrough)});

    ColourManagerBody& colours = ColourManagerBody::instance();
    archiver.openElement("CSItemStyle", attributes);
    font.persist(archiver);
    AttributeList colourAttributes;
    colours.serialiseColour(colour, colourAttributes);
    archiver.emptyElement("Colour", colourAttributes);
    if (has_shadow) {
        AttributeList shadowAttributes;
        colours.serialiseColour(shadow_colour, shadowAttributes);
        archiver.emptyElement("ShadowColour", shadowAttributes);
    }
    archiver.closeElement("CSItemStyle");
}

bool operator==(const CSItemStyle& a, const CSItemStyle& b)
{
    // The shadow members count even when has_shadow is false on both sides, so two shadowless
    // styles with different shadow_angle values are unequal.
    return a.font == b.font && a.colour == b.colour && a.has_shadow == b.has_shadow
        && a.shadow_colour == b.shadow_colour && trailingFields(a) == trailingFields(b);
}

bool operator<(const CSItemStyle& a, const CSItemStyle& b)
{
    // A member decides only when all those before it are equal, which gives the consistent order
    // that sorted lookups need. With equal font and colour, a style without a shadow sorts before
    // one with it, as false < true.
    if (a.font != b.font)
        return a.font < b.font;
    if (a.colour != b.colour)
        return a.colour < b.colour;
    if (a.has_shadow != b.has_shadow)
        return a.has_shadow < b.has_shadow;
    if (a.shadow_colour != b.shadow_colour)
        return a.shadow_colour < b.shadow_colour;
    return trailingFields(a) < trailingFields(b);
}

} // namespace Q7_NS
