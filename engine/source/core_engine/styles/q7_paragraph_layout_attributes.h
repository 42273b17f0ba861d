#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"

#include <cstdint>

namespace Q7_NS {

/// How a paragraph is laid out: alignment, hyphenation, tab stop, spacing, line spacing and
/// indents (lengths in mm).
class ParagraphLayoutAttributes : public Persist_IF {
public:
    enum Justification : int32_t {
        LeftRagged = 0,
        RightRagged = 1,
        CentreRagged = 2,
        FullJustify = 3,
        JustifyLastLeftRagged = 4,
        JustifyLastRightRagged = 5,
        JustifyLastCentreRagged = 6,
    };
    enum LineSpacing : int32_t { Scaled = 0, Absolute = 1, Auto = 2 };

    /// The defaults, with the font manager's default line spacing.
    ParagraphLayoutAttributes();
    ParagraphLayoutAttributes(const ParagraphLayoutAttributes&) = default;
    ParagraphLayoutAttributes& operator=(const ParagraphLayoutAttributes&) = default;
    ~ParagraphLayoutAttributes() override = default;

    /// Unknown justification words leave the field; "line_spacing" is clamped to 16 bits.
    void readAttributes(const AttributeList& attributes);
    /// An empty "ParagraphLayoutAttributes" element.
    void persist(Archiver_IF& archiver) const override;

    int32_t justification_type = LeftRagged;
    bool hyphenate = false;
    double tab_stop;
    double padding_before;
    double padding_after = 0.0;
    bool top_of_container = false;
    int32_t line_spacing_type;
    /// Percent of the automatic height (scaled) or tenths of a point (absolute).
    int16_t line_spacing;
    double first_indent = 0.0;
    double left_indent = 0.0;
    double right_indent = 0.0;
};

} // namespace Q7_NS
