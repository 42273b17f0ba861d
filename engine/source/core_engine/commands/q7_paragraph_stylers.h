#pragma once

#include "core_engine/commands/q7_stylers.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace Q7_NS {

// The paragraph stylers. None clamps; the command that applies them recomputes the line
// height. Those that set one field are rows of one template, as the character stylers are.

namespace paragraph_fields {

/// A ParagraphLayoutAttributes::Justification.
struct Justification {
    using Value = int32_t;
    static constexpr const char* kName = "CSParaStylerJustifier";
    static void set(CSParaStyle& style, int32_t value) { style.layout.justification_type = value; }
};
struct TopOfContainer {
    using Value = bool;
    static constexpr const char* kName = "CSParaStylerTopOfContainer";
    static void set(CSParaStyle& style, bool on) { style.layout.top_of_container = on; }
};
struct Hyphenate {
    using Value = bool;
    static constexpr const char* kName = "CSParaStylerHyphenate";
    static void set(CSParaStyle& style, bool on) { style.layout.hyphenate = on; }
};
/// Millimetres.
struct TabStopDistance {
    using Value = double;
    static constexpr const char* kName = "CSParaStylerSetTabStopDist";
    static void set(CSParaStyle& style, double distance) { style.layout.tab_stop = distance; }
};
/// The whole paragraph style, pasted from a copied one.
struct FullStyle {
    using Value = CSParaStyle;
    static constexpr const char* kName = "CSParaStylerFull";
    static void set(CSParaStyle& style, const CSParaStyle& copied) { style = copied; }
};

} // namespace paragraph_fields

/// Skips a number that is not finite, so that no such value reaches the layout.
template <class Value>
bool usableParagraphValue(const Value& value)
{
    if constexpr (std::is_floating_point_v<Value>)
        return std::isfinite(value);
    else
        return true;
}

/// The styler of one field row: holds a value and stores it through its row.
template <class Field>
class CSParaStylerField final : public CSParaStyler_IF {
public:
    using Value = typename Field::Value;

    explicit CSParaStylerField(const Value& value) : m_Value(value) {}
    std::unique_ptr<CSParaStyler_IF> clone() const override { return std::make_unique<CSParaStylerField>(*this); }
    void apply(CSParaStyle& style) const override
    {
        if (usableParagraphValue(m_Value))
            Field::set(style, m_Value);
    }
    std::string getName() const override { return Field::kName; }

    Value m_Value;
};

using CSParaStylerJustifier = CSParaStylerField<paragraph_fields::Justification>;
using CSParaStylerTopOfContainer = CSParaStylerField<paragraph_fields::TopOfContainer>;
using CSParaStylerHyphenate = CSParaStylerField<paragraph_fields::Hyphenate>;
using CSParaStylerSetTabStopDist = CSParaStylerField<paragraph_fields::TabStopDistance>;
using CSParaStylerFull = CSParaStylerField<paragraph_fields::FullStyle>;

/// The space before (before true) or after the paragraph, millimetres.
class CSParaStylerPadder final : public CSParaStyler_IF {
public:
    CSParaStylerPadder(double value, bool before) : m_Value(value), m_Before(before) {}
    std::unique_ptr<CSParaStyler_IF> clone() const override { return std::make_unique<CSParaStylerPadder>(*this); }
    void apply(CSParaStyle& style) const override;
    std::string getName() const override { return "CSParaStylerPadder"; }

    double m_Value;
    bool m_Before;
};

/// The line spacing: always both the type (a ParagraphLayoutAttributes::LineSpacing) and the
/// value (percent when scaled, tenths of a point when absolute).
class CSParaLineSpacer final : public CSParaStyler_IF {
public:
    CSParaLineSpacer(int16_t value, int32_t type) : m_Value(value), m_Type(type) {}
    std::unique_ptr<CSParaStyler_IF> clone() const override { return std::make_unique<CSParaLineSpacer>(*this); }
    void apply(CSParaStyle& style) const override;
    std::string getName() const override { return "CSParaLineSpacer"; }

    int16_t m_Value;
    int32_t m_Type;
};

/// One indent, millimetres: which 0 the first line's, 1 the left one, any other the right one.
class CSParaStylerIndenter final : public CSParaStyler_IF {
public:
    CSParaStylerIndenter(double value, int which) : m_Value(value), m_Which(which) {}
    std::unique_ptr<CSParaStyler_IF> clone() const override { return std::make_unique<CSParaStylerIndenter>(*this); }
    void apply(CSParaStyle& style) const override;
    std::string getName() const override { return "CSParaStylerIndenter"; }

    double m_Value;
    int m_Which;
};

} // namespace Q7_NS
