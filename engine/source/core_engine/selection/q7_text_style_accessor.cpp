/*
 * Boils a text selection down to one character style, one paragraph style, the ids of the
 * attributes that vary and the fonts met. After clearing the last results, update looks a caret's
 * style up directly, walks whole paragraphs in paragraph mode and walks other ranges item by item.
 * Both walks first set m_itemStyle and m_paraStyle as the reference, then add ids for later styles
 * that differ from it. A paragraph's style index sits on the separator that ends it; a character's
 * index of 0 means it follows its paragraph.
 */
#include "core_engine/selection/q7_text_style_accessor.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_style_at_position.h"

#include <iterator>

namespace Q7_NS {

namespace {

/// A negative index can only come from damaged content: it resolves as the default does.
uint32_t poolIndex(int32_t index) { return index > 0 ? static_cast<uint32_t>(index) : 0u; }

const CSParaStyle& pooledParaStyle(int32_t index)
{
    return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(poolIndex(index));
}

const CSItemStyle& pooledItemStyle(int32_t index)
{
    return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(poolIndex(index));
}

ContentItemPosition itemOf(const FlowCursor& cursor) { return cursor.getIterator().position(); }

/// The paragraph separator at or after the item; the stream's end when there is none.
ContentItemPosition separatorFrom(const ContentStream_IF& stream, ContentItemPosition item)
{
    // The end test must come first, as the end cannot be dereferenced. An item that is itself a
    // separator is returned at once.
    while (item != stream.end() && !(*item)->isParagraphSeparator())
        ++item;
    return item;
}

/// The first item of the paragraph holding the item.
ContentItemPosition paragraphStart(const ContentStream_IF& stream, ContentItemPosition item)
{
    // Only the item before is tested, so a separator counts as part of the paragraph it closes:
    // with separators at 3 and 7, item 7 leads back to 4.
    while (item != stream.begin() && !(*std::prev(item))->isParagraphSeparator())
        --item;
    return item;
}

/// Whether an item of [first, separator) carries its own character style.
bool hasOwnCharacterStyles(ContentItemPosition first, ContentItemPosition separator)
{
    // The separator must be reachable from the first item and stays out of the test, because its
    // index names a paragraph style.
    for (; first != separator; ++first) {
        if ((*first)->styleIndex() != 0)
            return true;
    }
    return false;
}

// A NaN differs from every value, itself included.
bool differs(double a, double b) { return !(a == b); }

bool isBold(const Font_IF* font) { return font && font->isBold(); }
bool isItalic(const Font_IF* font) { return font && font->isItalic(); }

} // namespace

// Only the owner's address is kept, so the owner must outlive this object: each update reads the
// selection through it.
TextStyleAccessor::TextStyleAccessor(const SelectionManager& owner)
    : m_owner(&owner),
      m_itemStyle(FontManagerImpl::instance().getDefaultFont(), FontManagerImpl::instance().getDefaultFontSize())
{
}

void TextStyleAccessor::update()
{
    m_differing.clear();
    m_fonts.clear();
    m_overrides = false;
    const TextSelection* selection = m_owner->getTextSelection();
    if (!selection) {
        // The two styles keep their earlier values here, as they do when summariseRange fails, so
        // a reader has to check validity first.
        m_valid = false;
    } else if (!selection->isRange()) {
        paraStyleAt(m_itemStyle, m_paraStyle, selection->getFirstCursor());
        m_valid = true;
    } else if (m_owner->getTextSelectionMode() == SelectionManager_IF::kParagraphMode) {
        summariseParagraphs(*selection);
        m_valid = true;
    } else {
        m_valid = summariseRange(*selection);
    }
}

TextStyleAccessor::AttributeState TextStyleAccessor::getAttributeState(uint16_t id) const
{
    if (!m_valid)
        return kNoSummary;
    // An id that no comparison adds, even an unknown one, answers kSingleValue; for a caret every
    // id does.
    return m_differing.contains(id) ? kMixedValues : kSingleValue;
}

void TextStyleAccessor::summariseParagraphs(const TextSelection& selection)
{
    // The start's flow serves for both ends, since TextSelection refuses cursors from two flows.
    const Flow& flow = *selection.getStart().getFlow();
    const ContentItemPosition start = itemOf(selection.getStart());
    const ContentItemPosition end = itemOf(selection.getEnd());
    const ContentItemPosition first = paragraphStart(flow, start);
    ContentItemPosition separator = separatorFrom(flow, start);
    const int32_t styleIndex = separator == flow.end() ? 0 : (*separator)->styleIndex();
    m_paraStyle = pooledParaStyle(styleIndex);
    // In paragraph mode the character style is the paragraph's own; characters with their own
    // style only raise the override flag and are not compared.
    m_itemStyle = m_paraStyle.itemStyle;
    m_fonts.insert(m_itemStyle.font.font);
    // The test starts at the paragraph's first item rather than the selection's, because the
    // paragraph is taken whole.
    m_overrides = hasOwnCharacterStyles(first, separator);

    // The paragraph holding the end position is the first one not selected (none when the
    // range runs to the flow's end); the end may also lie in the start's own paragraph.
    bool endReached = false;
    for (ContentItemPosition item = start; item != separator && !endReached; ++item)
        endReached = std::next(item) == end;
    // With separators at 3, 7 and 11 and a range from 1 to 9, the paragraph ending at 3 is the
    // reference, the one ending at 7 is compared, and the one ending at 11 holds item 9 and stops
    // the walk.
    while (!endReached && separator != flow.end()) {
        const ContentItemPosition paragraph = std::next(separator);
        // A separator that closes the flow has no paragraph after it.
        if (paragraph == flow.end())
            break;
        ContentItemPosition item = paragraph;
        for (; item != flow.end() && !(*item)->isParagraphSeparator(); ++item)
            endReached = endReached || item == end;
        // The loop stops before testing the separator itself, yet an end on the separator still
        // lies in this paragraph.
        endReached = endReached || item == end;
        if (endReached || item == flow.end())
            break;
        separator = item;
        const int32_t index = (*separator)->styleIndex();
        // The same index means the same pooled style as the first paragraph, so there is nothing
        // to compare.
        if (index != styleIndex) {
            const CSParaStyle& style = pooledParaStyle(index);
            addDifferingCharAttributes(style.itemStyle);
            addDifferingParaAttributes(style);
        }
        m_overrides = m_overrides || hasOwnCharacterStyles(paragraph, separator);
    }
}

bool TextStyleAccessor::summariseRange(const TextSelection& selection)
{
    const Flow& flow = *selection.getStart().getFlow();
    const ContentItemPosition end = itemOf(selection.getEnd());
    ContentItemPosition first = itemOf(selection.getStart());
    // Separators carry no character style, so the reference comes from the first real character; a
    // range of separators alone has no summary.
    while (first != end && first != flow.end() && (*first)->isParagraphSeparator())
        ++first;
    if (first == end || first == flow.end())
        return false;

    m_paraStyle = paragraphStyleOf(flow, first);
    // This must follow the assignment of m_paraStyle, which addDifferingParaAttributes compares
    // against.
    compareRangeParagraphs(selection);
    const int32_t firstIndex = (*first)->styleIndex();
    if (firstIndex != 0) {
        m_itemStyle = pooledItemStyle(firstIndex);
        m_overrides = true;
    } else {
        m_itemStyle = m_paraStyle.itemStyle;
    }
    // The reference font is added here because addDifferingCharAttributes runs only for styles
    // that change later.
    m_fonts.insert(m_itemStyle.font.font);

    // Styles change by runs: an index decides between the run's cached style and the
    // paragraph's own, and fields are compared only where the effective style changes.
    const CSItemStyle* paragraphStyle = &m_paraStyle.itemStyle;
    // This points at the last style compared, starting with the reference, so a run of equal
    // styles is compared once. Going from the reference to style 3 and back makes two comparisons,
    // the second adding nothing. m_itemStyle must not change during the loop.
    const CSItemStyle* lastDiffering = &m_itemStyle;
    bool newParagraph = false;
    for (ContentItemPosition item = std::next(first); item != end && item != flow.end(); ++item) {
        const ContentStreamItem_IF& current = **item;
        if (current.isParagraphSeparator()) {
            // The lookup waits for the next character, so consecutive or trailing separators cost
            // none. Skipping the rest also keeps a separator's paragraph index from being read as
            // a character style.
            newParagraph = true;
            continue;
        }
        if (newParagraph) {
            paragraphStyle = &paragraphStyleOf(flow, item).itemStyle;
            newParagraph = false;
        }
        const int32_t index = current.styleIndex();
        if (index != 0)
            m_overrides = true;
        const CSItemStyle* effective = index != 0 ? &pooledItemStyle(index) : paragraphStyle;
        // The pointer test is a shortcut; styles at different addresses may still be equal, so the
        // values decide.
        if (effective != lastDiffering && *effective != *lastDiffering) {
            addDifferingCharAttributes(*effective);
            lastDiffering = effective;
        }
    }
    return true;
}

void TextStyleAccessor::compareRangeParagraphs(const TextSelection& selection)
{
    const Flow& flow = *selection.getStart().getFlow();
    const ContentItemPosition start = itemOf(selection.getStart());
    const ContentItemPosition end = itemOf(selection.getEnd());
    const ContentItemPosition startSeparator = separatorFrom(flow, start);
    const int32_t startIndex = startSeparator == flow.end() ? 0 : (*startSeparator)->styleIndex();
    const auto touch = [&](ContentItemPosition separator) {
        const int32_t index = (*separator)->styleIndex();
        if (index != startIndex)
            addDifferingParaAttributes(pooledParaStyle(index));
    };
    ContentItemPosition item = start;
    bool lastIsSeparator = false;
    for (; item != end && item != flow.end(); ++item) {
        lastIsSeparator = (*item)->isParagraphSeparator();
        if (lastIsSeparator)
            touch(item);
    }
    // The paragraph holding the range's last item runs on past the range to its separator.
    if (!lastIsSeparator) {
        // With separators at 3 and 7, a range from 1 to 5 stops at 5 and finds 7 here. A range
        // from 1 to 4 ends on separator 3, so the paragraph starting at 4 stays out.
        const ContentItemPosition separator = separatorFrom(flow, item);
        if (separator != flow.end())
            touch(separator);
    }
}

// Compares one style with the reference. Ids go into a set and are never taken out here, so
// repeated calls can only widen the result.
void TextStyleAccessor::addDifferingCharAttributes(const CSItemStyle& style)
{
    const MarkupFont& a = style.font;
    const MarkupFont& b = m_itemStyle.font;
    m_fonts.insert(a.font);
    if (a.font != b.font) {
        m_differing.insert(kFontFace);
        // Bold and italic are traits of the font, so they can differ only when the fonts do; a
        // missing font counts as neither.
        if (isBold(a.font) != isBold(b.font))
            m_differing.insert(kBold);
        if (isItalic(a.font) != isItalic(b.font))
            m_differing.insert(kItalic);
    }
    const auto add = [this](bool different, uint16_t id) {
        if (different)
            m_differing.insert(id);
    };
    // One field holds both scripts, so each is tested alone: superscript against plain text marks
    // only kSuperscript, superscript against subscript marks both ids.
    const auto oneSide = [&a, &b](int32_t script) {
        return (a.sub_super_script == script) != (b.sub_super_script == script);
    };
    add(differs(a.base_size, b.base_size), kFontSize);
    add(style.underline != m_itemStyle.underline, kUnderline);
    add(style.strikethrough != m_itemStyle.strikethrough, kStrikethrough);
    add(oneSide(MarkupFont::Superscript), kSuperscript);
    add(oneSide(MarkupFont::Subscript), kSubscript);
    add(style.outline != m_itemStyle.outline, kOutline);
    add(differs(style.overall_alpha, m_itemStyle.overall_alpha), kOpacity);
    add(differs(style.tracking, m_itemStyle.tracking), kTracking);
    add(differs(a.width_stretch, b.width_stretch), kHorizontalStretch);
    add(differs(a.height_stretch, b.height_stretch), kVerticalStretch);
    add(style.has_shadow != m_itemStyle.has_shadow, kShadow);
    add(differs(style.shadow_angle, m_itemStyle.shadow_angle), kShadowAngle);
    add(differs(style.shadow_offset, m_itemStyle.shadow_offset), kShadowOffset);
    add(differs(style.shadow_blur, m_itemStyle.shadow_blur), kShadowBlur);
    add(differs(style.shadow_alpha, m_itemStyle.shadow_alpha), kShadowOpacity);
}

void TextStyleAccessor::addDifferingParaAttributes(const CSParaStyle& style)
{
    const ParagraphLayoutAttributes& a = style.layout;
    const ParagraphLayoutAttributes& b = m_paraStyle.layout;
    const auto add = [this](bool different, uint16_t id) {
        if (different)
            m_differing.insert(id);
    };
    add(a.justification_type != b.justification_type, kJustification);
    add(a.top_of_container != b.top_of_container, kTopOfContainer);
    add(a.hyphenate != b.hyphenate, kHyphenation);
    add(differs(a.padding_before, b.padding_before), kSpaceBefore);
    add(differs(a.padding_after, b.padding_after), kSpaceAfter);
    // The spacing number is read according to its type, so under different types the spacing
    // counts as mixed even when the numbers are equal.
    if (a.line_spacing_type != b.line_spacing_type) {
        add(true, kLineSpacingType);
        add(true, kLineSpacing);
    } else {
        add(a.line_spacing != b.line_spacing, kLineSpacing);
    }
    add(differs(a.first_indent, b.first_indent), kFirstLineIndent);
    add(differs(a.left_indent, b.left_indent), kLeftIndent);
    add(differs(a.right_indent, b.right_indent), kRightIndent);
    add(differs(a.tab_stop, b.tab_stop), kTabStopDistance);
}

} // namespace Q7_NS
