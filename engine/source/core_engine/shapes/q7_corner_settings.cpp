/*
 * Writes corner settings as archive elements and reads them back from attribute lists. An
 * outline's element encloses the element of its corner, and each restore handles only its own
 * attributes, leaving fields whose attribute is absent as they were.
 */
#include "core_engine/shapes/q7_corner_settings.h"

#include "core_engine/foundation/q7_number.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace Q7_NS {

namespace {

// The position in this list is the PWCornerType value, so the order must follow the enum.
constexpr std::array<const char*, 8> kTypeWords = {"radius", "scoop", "chamfer", "notch",
                                                   "twist",  "ear",   "knot",    "swirl"};

/// The set of angle ranges as it is written, an unsigned 32-bit number, read as atoi reads but
/// over the whole unsigned range; a number outside it (only a damaged file holds one) reads as
/// no range rather than as one that is written otherwise.
unsigned readAngleRanges(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0;
    // from_chars accepts no plus sign, so it is skipped by hand.
    if (text[at] == '+')
        ++at;
    uint64_t value = 0;
    const std::from_chars_result read = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Parsing in 64 bits lets a number that is too large be noticed instead of wrapped: "+63"
    // gives 63 and "12abc" gives 12, while "4294967296" and "-1" give 0.
    return read.ec == std::errc() && value <= UINT32_MAX ? static_cast<unsigned>(value) : 0;
}

} // namespace

const char* PWFilletSpecification::typeWord(int type)
{
    // The bounds test also guards the array index. A type of 9 is written as "swirl" and so comes
    // back as 7.
    if (type >= 0 && type <= PWCornerKnot)
        return kTypeWords[static_cast<size_t>(type)];
    return "swirl";
}

void PWFilletSpecification::persist(Archiver_IF& archiver) const
{
    AttributeList attributes;
    attributes.emplace_back("type", typeWord(type));
    // Any units value other than percent is written as "exact".
    attributes.emplace_back("units", units == PWCornerPercent ? "percent" : "exact");
    attributes.push_back(makeDoubleAttribute("size", size));
    attributes.push_back(makeIntAttribute("smoothing", static_cast<uint32_t>(smoothing)));
    archiver.emptyElement("CornerSpecification", attributes);
}

void PWFilletSpecification::restore(const AttributeList& attributes)
{
    // Attributes may come in any order, and a repeated one overrides the earlier value if it can
    // be read.
    for (const Attribute& attribute : attributes) {
        const std::string& value = attribute.second;
        if (attribute.first == "type") {
            for (size_t i = 0; i < kTypeWords.size(); ++i) {
                if (value == kTypeWords[i])
                    type = static_cast<int>(i);
            }
        } else if (attribute.first == "units") {
            if (value == "percent")
                units = PWCornerPercent;
            else if (value == "exact")
                units = PWCornerExact;
        } else if (attribute.first == "size") {
            size = parseSingle(value);
        } else if (attribute.first == "smoothing") {
            smoothing = parseAtoi(value);
        }
    }
}

void PWContourFilletSpecification::persist(Archiver_IF& archiver) const
{
    AttributeList attributes;
    attributes.emplace_back("match_min_size", match_min_size ? "true" : "false");
    // The range bits go out as one number: acute and obtuse, 1 + 4, are written as 5.
    attributes.push_back(makeIntAttribute("angle_ranges", angle_ranges));
    archiver.openElement("ContourCornerSpecification", attributes);
    // The corner has to be written between the opening and closing calls to be nested in this
    // element.
    corner.persist(archiver);
    archiver.closeElement("ContourCornerSpecification");
}

void PWContourFilletSpecification::restore(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "match_min_size")
            match_min_size = attribute.second == "true";
        else if (attribute.first == "angle_ranges")
            angle_ranges = readAngleRanges(attribute.second);
    }
}

// The scale counts here although persist leaves it out, so a setting with scale 50 differs from
// one restored into a fresh object, which has 100. Sizes are compared exactly, without a
// tolerance.
bool operator==(const PWFilletSpecification& a, const PWFilletSpecification& b)
{
    return a.type == b.type && a.units == b.units && a.size == b.size && a.smoothing == b.smoothing
        && a.scale == b.scale;
}

bool operator==(const PWContourFilletSpecification& a, const PWContourFilletSpecification& b)
{
    return a.corner == b.corner && a.match_min_size == b.match_min_size && a.angle_ranges == b.angle_ranges;
}

} // namespace Q7_NS
