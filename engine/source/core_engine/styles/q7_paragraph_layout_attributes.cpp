/*
 * Holds a paragraph's layout settings and converts them to and from the attributes of a single
 * archive element. Reading changes only the fields whose attributes are present, so the rest keep
 * what the constructor or an earlier read gave them. Enumerated settings are stored as words, and
 * the same justification table serves both directions.
 */
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

#include "core_engine/foundation/q7_number.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/styles/q7_style_values.h"

#include <iterator>
#include <string>

namespace Q7_NS {

namespace {

constexpr double kDefaultTabStop = 12.7;                  // half an inch
// At 72 points to the inch, 6 / 72 x 25.4 mm.
constexpr double kDefaultPaddingBefore = 2.1166666666666663; // 6 pt

// Indexed by the Justification values, so the order must match the enum: index 3 is FullJustify.
const char* const kJustificationWords[] = {
    "left_ragged",           "right_ragged",           "centre_ragged",           "full_justify",
    "justify_last_left_ragged", "justify_last_right_ragged", "justify_last_centre_ragged",
};

const char* justificationWord(int32_t type)
{
    if (type >= 0 && type < int32_t(std::size(kJustificationWords)))
        return kJustificationWords[type];
    // Values outside the table, such as -1 or 7, are written as the last word and so read back as
    // 6.
    return kJustificationWords[ParagraphLayoutAttributes::JustifyLastCentreRagged];
}

const char* lineSpacingWord(int32_t type)
{
    if (type == ParagraphLayoutAttributes::Scaled)
        return "scaled";
    if (type == ParagraphLayoutAttributes::Absolute)
        return "absolute";
    // Covers Auto and every value outside the enum, which therefore reads back as 2.
    return "auto";
}

} // namespace

// The line spacing is copied from the font manager now; later changes to its defaults do not reach
// objects already made.
ParagraphLayoutAttributes::ParagraphLayoutAttributes()
    : tab_stop(kDefaultTabStop)
    , padding_before(kDefaultPaddingBefore)
    , line_spacing_type(FontManagerImpl::instance().getDefaultLineSpacingMode())
    , line_spacing(FontManagerImpl::instance().getDefaultLineSpacingValue())
{
}

void ParagraphLayoutAttributes::readAttributes(const AttributeList& attributes)
{
    struct RealField {
        const char* name;
        double ParagraphLayoutAttributes::*field;
    };
    // Member pointers let one loop fill all the plain lengths. A new length needs a row here and
    // an entry in persist.
    static const RealField kReals[] = {
        {"tab_stop", &ParagraphLayoutAttributes::tab_stop},
        {"padding_before", &ParagraphLayoutAttributes::padding_before},
        {"padding_after", &ParagraphLayoutAttributes::padding_after},
        {"first_indent", &ParagraphLayoutAttributes::first_indent},
        {"left_indent", &ParagraphLayoutAttributes::left_indent},
        {"right_indent", &ParagraphLayoutAttributes::right_indent},
    };
    for (const Attribute& attribute : attributes) {
        const std::string& name = attribute.first;
        const std::string& value = attribute.second;
        if (name == "justification_type") {
            for (int32_t i = 0; i < int32_t(std::size(kJustificationWords)); ++i) {
                if (value == kJustificationWords[i])
                    justification_type = i;
            }
        } else if (name == "hyphenate") {
            hyphenate = readStyleFlag(value);
        } else if (name == "top_of_container") {
            // Any value but "0" turns this on.
            top_of_container = value != "0";
        } else if (name == "line_spacing_type") {
            line_spacing_type = value == "scaled" ? Scaled : value == "absolute" ? Absolute : Auto;
        } else if (name == "line_spacing") {
            // Clamped, so 40000 reads as the largest spacing rather than a negative one.
            line_spacing = clampToInt16(static_cast<long long>(parseAtoi(value)));
        }
        // Runs for each attribute, even one handled above; the two sets of names do not overlap,
        // so nothing is set twice.
        for (const RealField& real : kReals) {
            if (name == real.name)
                this->*real.field = readStoredReal(value);
        }
    }
}

void ParagraphLayoutAttributes::persist(Archiver_IF& archiver) const
{
    // Every field is written, defaults included, so the line spacing read back does not depend on
    // the font manager's defaults at that time.
    archiver.emptyElement("ParagraphLayoutAttributes",
                          {
                              {"justification_type", justificationWord(justification_type)},
                              {"hyphenate", styleFlagText(hyphenate)},
                              makeDoubleAttribute("tab_stop", tab_stop),
                              makeDoubleAttribute("padding_before", padding_before),
                              makeDoubleAttribute("padding_after", padding_after),
                              {"top_of_container", top_of_container ? "1" : "0"},
                              {"line_spacing_type", lineSpacingWord(line_spacing_type)},
                              makeSignedAttribute("line_spacing", line_spacing),
                              makeDoubleAttribute("first_indent", first_indent),
                              makeDoubleAttribute("left_indent", left_indent),
                              makeDoubleAttribute("right_indent", right_indent),
                          });
}

} // namespace Q7_NS
