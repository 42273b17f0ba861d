#pragma once

#include "core_engine/commands/q7_stylers.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_cs_item_style.h"

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace Q7_NS {

class Font_IF;

// The character stylers. Most set one field to the value they hold and differ only in that
// field: each such field is a row below (its class name, value type, how the value is stored
// and whether the font's derived metrics follow), and one template makes the styler of a row.
// None toggles: each sets what it holds.

namespace character_fields {

/// A row that stores its value in one member of the style as it stands, with no bearing on the
/// font's derived metrics.
template <auto Member>
struct MemberField;
template <class Type, Type CSItemStyle::*Member>
struct MemberField<Member> {
    using Value = Type;
    static constexpr bool kMetrics = false;
    static void set(CSItemStyle& style, const Type& value) { style.*Member = value; }
};

struct FontFace {
    using Value = Font_IF*;
    static constexpr const char* kName = "CSItemStylerFontFace";
    static constexpr bool kMetrics = true;
    /// A null font keeps the current one; the chosen font joins the recent fonts.
    static void set(CSItemStyle& style, Font_IF* font);
};
/// Held in points; stored in millimetres, at least one point.
struct FontSize {
    using Value = double;
    static constexpr const char* kName = "CSItemStylerFontSizer";
    static constexpr bool kMetrics = true;
    static void set(CSItemStyle& style, double points);
};
struct Underline : MemberField<&CSItemStyle::underline> {
    static constexpr const char* kName = "CSItemStylerSetTextUnderlineState";
};
struct Strikethrough : MemberField<&CSItemStyle::strikethrough> {
    static constexpr const char* kName = "CSItemStylerSetTextStrikethroughState";
};
/// On gives subscript, off no script at all (also on superscripted text).
struct Subscript {
    using Value = bool;
    static constexpr const char* kName = "CSItemStylerSetTextSubscriptState";
    static constexpr bool kMetrics = true;
    static void set(CSItemStyle& style, bool on)
    {
        style.font.sub_super_script = on ? MarkupFont::Subscript : MarkupFont::None;
    }
};
struct Superscript {
    using Value = bool;
    static constexpr const char* kName = "CSItemStylerSetTextSuperscriptState";
    static constexpr bool kMetrics = true;
    static void set(CSItemStyle& style, bool on)
    {
        style.font.sub_super_script = on ? MarkupFont::Superscript : MarkupFont::None;
    }
};
struct Outline : MemberField<&CSItemStyle::outline> {
    static constexpr const char* kName = "CSItemStylerSetTextOutlineState";
};
struct Opacity : MemberField<&CSItemStyle::overall_alpha> {
    static constexpr const char* kName = "CSItemStylerSetOpacity";
};
struct Tracking : MemberField<&CSItemStyle::tracking> {
    static constexpr const char* kName = "CSItemStylerSetTracking";
};
/// Percent, 100 normal; at least 1 %, since a zero width or height lays out nothing.
struct CharWidth {
    using Value = double;
    static constexpr const char* kName = "CSItemStylerSetCharWidth";
    static constexpr bool kMetrics = true;
    static void set(CSItemStyle& style, double percent);
};
struct CharHeight {
    using Value = double;
    static constexpr const char* kName = "CSItemStylerSetCharHeight";
    static constexpr bool kMetrics = true;
    static void set(CSItemStyle& style, double percent);
};
struct Shadow : MemberField<&CSItemStyle::has_shadow> {
    static constexpr const char* kName = "CSItemStylerSetTextShadowState";
};
struct ShadowColour : MemberField<&CSItemStyle::shadow_colour> {
    static constexpr const char* kName = "CSItemStylerTextShadowColourer";
};
struct ShadowAngle : MemberField<&CSItemStyle::shadow_angle> {
    static constexpr const char* kName = "CSItemStylerTextShadowAngle";
};
struct ShadowOffset : MemberField<&CSItemStyle::shadow_offset> {
    static constexpr const char* kName = "CSItemStylerTextShadowOffset";
};
struct ShadowBlur : MemberField<&CSItemStyle::shadow_blur> {
    static constexpr const char* kName = "CSItemStylerTextShadowBlur";
};
struct ShadowAlpha : MemberField<&CSItemStyle::shadow_alpha> {
    static constexpr const char* kName = "CSItemStylerTextShadowAlpha";
};
struct TextColour : MemberField<&CSItemStyle::colour> {
    static constexpr const char* kName = "CSItemStylerTextColourer";
};
/// The whole style, pasted from a copied one.
struct FullStyle {
    using Value = CSItemStyle;
    static constexpr const char* kName = "CSItemStylerFullStyle";
    static constexpr bool kMetrics = true;
    static void set(CSItemStyle& style, const CSItemStyle& copied) { style = copied; }
};

} // namespace character_fields

/// The styler of one field row: holds a value and stores it through its row. A number that is
/// not finite is never stored, so no such value reaches the layout.
template <class Field>
class CSItemStylerField final : public CSItemStyler_IF {
public:
    using Value = typename Field::Value;

    explicit CSItemStylerField(const Value& value) : m_Value(value) {}
    std::unique_ptr<CSItemStyler_IF> clone() const override { return std::make_unique<CSItemStylerField>(*this); }
    void apply(CSItemStyle& style) const override
    {
        if constexpr (std::is_floating_point_v<Value>) {
            if (!std::isfinite(m_Value))
                return;
        }
        Field::set(style, m_Value);
        if constexpr (Field::kMetrics)
            style.font.updateDerivedMetrics();
    }
    std::string getName() const override { return className(); }
    static std::string className() { return Field::kName; }

    Value m_Value;
};

using CSItemStylerFontFace = CSItemStylerField<character_fields::FontFace>;
using CSItemStylerFontSizer = CSItemStylerField<character_fields::FontSize>;
using CSItemStylerSetTextUnderlineState = CSItemStylerField<character_fields::Underline>;
using CSItemStylerSetTextStrikethroughState = CSItemStylerField<character_fields::Strikethrough>;
using CSItemStylerSetTextSubscriptState = CSItemStylerField<character_fields::Subscript>;
using CSItemStylerSetTextSuperscriptState = CSItemStylerField<character_fields::Superscript>;
using CSItemStylerSetTextOutlineState = CSItemStylerField<character_fields::Outline>;
using CSItemStylerSetOpacity = CSItemStylerField<character_fields::Opacity>;
using CSItemStylerSetTracking = CSItemStylerField<character_fields::Tracking>;
using CSItemStylerSetCharWidth = CSItemStylerField<character_fields::CharWidth>;
using CSItemStylerSetCharHeight = CSItemStylerField<character_fields::CharHeight>;
using CSItemStylerSetTextShadowState = CSItemStylerField<character_fields::Shadow>;
using CSItemStylerTextShadowColourer = CSItemStylerField<character_fields::ShadowColour>;
using CSItemStylerTextShadowAngle = CSItemStylerField<character_fields::ShadowAngle>;
using CSItemStylerTextShadowOffset = CSItemStylerField<character_fields::ShadowOffset>;
using CSItemStylerTextShadowBlur = CSItemStylerField<character_fields::ShadowBlur>;
using CSItemStylerTextShadowAlpha = CSItemStylerField<character_fields::ShadowAlpha>;
using CSItemStylerTextColourer = CSItemStylerField<character_fields::TextColour>;
using CSItemStylerFullStyle = CSItemStylerField<character_fields::FullStyle>;

// The size steps hold no value: each row says how a size in millimetres steps.

namespace size_steps {

/// The next larger size of the font manager's standard sizes.
struct Larger {
    static constexpr const char* kName = "CSItemStylerFontSizeIncreaser";
    static double next(double millimetres);
};
struct Smaller {
    static constexpr const char* kName = "CSItemStylerFontSizeDecreaser";
    static double next(double millimetres);
};
/// One point larger, at most 9999 points.
struct OnePointLarger {
    static constexpr const char* kName = "CSItemStylerFontSizeIncreaser1Point";
    static double next(double millimetres);
};
/// One point smaller, at least one point.
struct OnePointSmaller {
    static constexpr const char* kName = "CSItemStylerFontSizeDecreaser1Point";
    static double next(double millimetres);
};

} // namespace size_steps

/// The styler that steps the font size as its row says.
template <class Step>
class CSItemStylerSizeStep final : public CSItemStyler_IF {
public:
    std::unique_ptr<CSItemStyler_IF> clone() const override { return std::make_unique<CSItemStylerSizeStep>(*this); }
    void apply(CSItemStyle& style) const override
    {
        style.font.base_size = Step::next(style.font.base_size);
        style.font.updateDerivedMetrics();
    }
    std::string getName() const override { return className(); }
    static std::string className() { return Step::kName; }
};

using CSItemStylerFontSizeIncreaser = CSItemStylerSizeStep<size_steps::Larger>;
using CSItemStylerFontSizeDecreaser = CSItemStylerSizeStep<size_steps::Smaller>;
using CSItemStylerFontSizeIncreaser1Point = CSItemStylerSizeStep<size_steps::OnePointLarger>;
using CSItemStylerFontSizeDecreaser1Point = CSItemStylerSizeStep<size_steps::OnePointSmaller>;

// Bold and italic go through the font manager's named variants of the font.

namespace font_variants {

struct Bold {
    static constexpr const char* kName = "CSItemStylerSetFontBoldState";
    static bool isSet(const Font_IF& font);
    static Font_IF* variant(const Font_IF& font, bool on);
};
struct Italic {
    static constexpr const char* kName = "CSItemStylerSetFontItalicState";
    static bool isSet(const Font_IF& font);
    static Font_IF* variant(const Font_IF& font, bool on);
};

} // namespace font_variants

/// The bold (italic) or regular variant of the font. A font already in that state is left
/// untouched; a font whose variant is not loaded keeps itself, so a style never loses its font.
template <class Variant>
class CSItemStylerFontVariant final : public CSItemStyler_IF {
public:
    explicit CSItemStylerFontVariant(bool on) : m_On(on) {}
    std::unique_ptr<CSItemStyler_IF> clone() const override
    {
        return std::make_unique<CSItemStylerFontVariant>(*this);
    }
    void apply(CSItemStyle& style) const override;
    std::string getName() const override { return className(); }
    static std::string className() { return Variant::kName; }

    bool m_On;
};

using CSItemStylerSetFontBoldState = CSItemStylerFontVariant<font_variants::Bold>;
using CSItemStylerSetFontItalicState = CSItemStylerFontVariant<font_variants::Italic>;

extern template class CSItemStylerFontVariant<font_variants::Bold>;
extern template class CSItemStylerFontVariant<font_variants::Italic>;

} // namespace Q7_NS
