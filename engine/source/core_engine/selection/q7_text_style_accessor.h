#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <cstdint>
#include <set>

namespace Q7_NS {

class Font_IF;
class SelectionManager;
class TextSelection;

/// The style summary of a window's text selection: one character style and one paragraph style
/// standing for it, the attributes whose values differ across it, and whether the selected text
/// holds characters with their own style. The palettes show it; update recomputes it.
class TextStyleAccessor {
public:
    /// Ids of the attributes, shared with the palettes and the menu validation.
    enum AttributeId : uint16_t {
        kFontFace = 10,
        kFontSize = 11,
        kBold = 12,
        kItalic = 13,
        kUnderline = 14,
        kStrikethrough = 15,
        kSuperscript = 16,
        kSubscript = 17,
        kOutline = 18,
        kOpacity = 19,
        kTracking = 20,
        kHorizontalStretch = 21,
        kVerticalStretch = 22,
        kShadow = 30,
        kShadowAngle = 31,
        kShadowOffset = 32,
        kShadowBlur = 33,
        kShadowOpacity = 34,
        kJustification = 100,
        kTopOfContainer = 101,
        kHyphenation = 102,
        kSpaceBefore = 103,
        kSpaceAfter = 104,
        kLineSpacing = 105,
        kLineSpacingType = 106,
        kFirstLineIndent = 107,
        kLeftIndent = 108,
        kRightIndent = 109,
        kTabStopDistance = 110,
    };
    /// What getAttributeState answers.
    enum AttributeState : int32_t { kNoSummary = 0, kSingleValue = 1, kMixedValues = 2 };

    /// Summarises the owner's text selection (not owned); starts without a summary, with the
    /// font manager's default font and size and the default paragraph style.
    explicit TextStyleAccessor(const SelectionManager& owner);

    /// Recomputes the summary from the owner's current text selection.
    void update();
    AttributeState getAttributeState(uint16_t id) const;

    bool isValid() const { return m_valid; }
    /// Only meaningful for a range: some selected character carries its own style.
    bool hasOverrides() const { return m_overrides; }
    const CSItemStyle& getItemStyle() const { return m_itemStyle; }
    const CSParaStyle& getParaStyle() const { return m_paraStyle; }
    const std::set<uint16_t>& getDifferingAttributes() const { return m_differing; }
    /// The fonts met while summarising a range; empty for a caret.
    const std::set<const Font_IF*>& getFonts() const { return m_fonts; }

private:
    void summariseParagraphs(const TextSelection& selection);
    bool summariseRange(const TextSelection& selection);
    void compareRangeParagraphs(const TextSelection& selection);
    void addDifferingCharAttributes(const CSItemStyle& style);
    void addDifferingParaAttributes(const CSParaStyle& style);

    const SelectionManager* m_owner;
    bool m_valid = false;
    bool m_overrides = false;
    CSItemStyle m_itemStyle;
    CSParaStyle m_paraStyle;
    std::set<uint16_t> m_differing;
    std::set<const Font_IF*> m_fonts;
};

} // namespace Q7_NS
