#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_markup_font.h"

#include <cstdint>
#include <string>

namespace Q7_NS {

/// A character style: markup font, text colour, shadow, opacity, offset, angle, tracking and
/// the outline, underline and strikethrough flags. Immutable once pooled.
class CSItemStyle : public Persist_IF {
public:
    /// Colour from the font manager's default text colour, black shadow at 315 degrees.
    CSItemStyle(Font_IF* font, double size);
    CSItemStyle(const CSItemStyle&) = default;
    CSItemStyle& operator=(const CSItemStyle&) = default;
    ~CSItemStyle() override = default;

    void readAttributes(const AttributeList& attributes);
    /// "Colour" sets the text colour, "ShadowColour" the shadow colour; other names nothing.
    void readColour(const std::string& elementName, const AttributeList& attributes, int64_t colourspaceIndex);
    /// Copies the markup font and updates its derived metrics.
    void setMarkupFont(const MarkupFont& markupFont);
    void persist(Archiver_IF& archiver) const override;

    MarkupFont font;
    ColourVal colour;
    bool has_shadow = false;
    ColourVal shadow_colour;
    double shadow_angle;
    double shadow_blur;
    double shadow_offset;
    double shadow_alpha;
    double overall_alpha;
    double offset = 0.0;
    double angle = 0.0;
    double tracking = 0.0;
    bool outline = false;
    bool underline = false;
    bool strikethrough = false;
};

bool operator==(const CSItemStyle& a, const CSItemStyle& b);
inline bool operator!=(const CSItemStyle& a, const CSItemStyle& b) { return !(a == b); }
bool operator<(const CSItemStyle& a, const CSItemStyle& b);

} // namespace Q7_NS
