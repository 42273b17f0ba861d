#pragma once

#include "core_engine/foundation/q7_persist.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

namespace Q7_NS {

/// A paragraph style: the separator's character style (which sets the font for line
/// spacing), the layout attributes and the line height derived from them. Whoever changes
/// itemStyle or layout calls updateLineHeight before registering the style.
class CSParaStyle : public Persist_IF {
public:
    /// The font manager's default font and size, default layout.
    CSParaStyle();
    CSParaStyle(const CSParaStyle&) = default;
    CSParaStyle& operator=(const CSParaStyle&) = default;
    ~CSParaStyle() override = default;

    /// lineHeight is never negative; lineGap may be.
    void updateLineHeight();
    /// "CSParaStyle" with the "CSItemStyle" and "ParagraphLayoutAttributes" children.
    void persist(Archiver_IF& archiver) const override;

    CSItemStyle itemStyle;
    ParagraphLayoutAttributes layout;
    double lineHeight = 0.0;
    double lineGap = 0.0;
};

/// The layout fields decide in a fixed order; when they are all equal, the item styles do.
/// lineHeight and lineGap take no part.
bool operator<(const CSParaStyle& a, const CSParaStyle& b);

} // namespace Q7_NS
