#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_pooled_allocation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class Flow;
class LEFlowContainer_IF;

/// One laid-out character that a content item expands into. The text layout that asked for
/// the expansion owns the record, and the record owns the item it generated. Every layout of a
/// paragraph makes one per character, so they come from a pool.
struct PWExpandedCSItem : PooledAllocation<PWExpandedCSItem> {
    /// The content item that produced the record.
    ContentPosition source;
    /// 0 when the record stands for the source item itself, 1 when it holds a generated item.
    int32_t generated = 0;
    /// The record's index within the expansion of its source item, from 0.
    int64_t index = 0;
    /// How many records the source item expanded into.
    int64_t count = 1;
    /// The generated item; null when generated is 0.
    std::unique_ptr<ContentStreamItem_IF> item;
};

using ExpandedItems = std::vector<std::unique_ptr<PWExpandedCSItem>>;

/// How an item lays out: as itself, or as several generated characters.
class LayoutExpansion_IF {
public:
    virtual ~LayoutExpansion_IF() = default;
    /// Appends the records for the item at self, laid out into container (may be null when
    /// the layout has no container for it).
    virtual void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container) = 0;
};

/// How an item lays out: one shared expansion, which expands the item at the position it is
/// given (as every layout passes it, the item's own).
LayoutExpansion_IF* getLayoutExpansion(ContentStreamItem_IF& item);
/// Appends the records of item, which lies at self, laid out into container (may be null):
/// one record standing for a plain character, or as the item's kind says.
void expandItem(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container);

/// One Unicode code point with its style index (the paragraph style for U+2029) and a custom
/// index that the model only carries: the plain character, as nearly every item of a story is.
/// The kinds built on it (page numbers, links) keep what they add in their extras, so that an
/// item of any kind is a 16-byte item of the one pool (see ContentStreamItem_IF).
class CodePointCSItem : public ContentStreamItem_IF {
public:
    /// A U+2029 with style 0 is logged (a separator should name its paragraph style) and kept.
    CodePointCSItem(int32_t codePoint, int32_t styleIndex, int32_t customIndex);
    /// A copy has the values of other and lies in no list.
    CodePointCSItem(const CodePointCSItem& other) = default;
    /// Takes the values of other and stays where it lies.
    CodePointCSItem& operator=(const CodePointCSItem& other) = default;
    ~CodePointCSItem() = default;

    /// Appends the records of the item at self (its own position), laid out into container
    /// (may be null): one record standing for a plain character, or as the item's kind says.
    void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container);

protected:
    /// For the special items, which never log.
    struct Special {};
    CodePointCSItem(Special, int32_t codePoint, int32_t styleIndex, int32_t customIndex,
                    std::unique_ptr<ContentItemExtras> extras);
};

/// The extras of an item that lays out as something other than its own character.
class ExpandingExtras_IF {
public:
    virtual ~ExpandingExtras_IF() = default;
    /// Appends the records of item, which lies at self, laid out into container (may be null).
    virtual void expand(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out,
                        LEFlowContainer_IF* container) = 0;
};

/// A page-number field (U+E666): lays out as the number of the page it lands on.
class PageNumberCSItem : public CodePointCSItem {
public:
    PageNumberCSItem(int32_t styleIndex, int32_t customIndex);
    PageNumberCSItem(const PageNumberCSItem&) = default;
    PageNumberCSItem& operator=(const PageNumberCSItem&) = default;
    ~PageNumberCSItem() = default;

    /// The item as a page number; null when it is another kind.
    static PageNumberCSItem* from(ContentStreamItem_IF* item);
    static const PageNumberCSItem* from(const ContentStreamItem_IF* item);

    /// The flow in which the item was last laid out (not owned); null before that.
    Flow* flow() const;
};

/// A text hyperlink (U+E667): carries a URL and lays out as its display text.
class PWHyperlinkCSItem : public CodePointCSItem {
public:
    /// displayText is UTF-8.
    PWHyperlinkCSItem(std::string displayText, std::string url, int32_t styleIndex, int32_t customIndex);
    PWHyperlinkCSItem(const PWHyperlinkCSItem&) = default;
    PWHyperlinkCSItem& operator=(const PWHyperlinkCSItem&) = default;
    ~PWHyperlinkCSItem() = default;

    /// The item as a link; null when it is another kind.
    static const PWHyperlinkCSItem* from(const ContentStreamItem_IF* item);

    const std::string& url() const;
    const std::string& displayText() const;
};

/// Whether the item's appearance depends on the page on which it is laid out.
bool isPageVariable(const ContentStreamItem_IF& item);

static_assert(sizeof(CodePointCSItem) == sizeof(ContentStreamItem_IF) && sizeof(PageNumberCSItem) == sizeof(ContentStreamItem_IF)
                  && sizeof(PWHyperlinkCSItem) == sizeof(ContentStreamItem_IF),
              "the kinds of item add no members: they share the one pool and are dropped as items");

} // namespace Q7_NS
