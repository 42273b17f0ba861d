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

/// Marks an item whose appearance depends on the page on which it is laid out.
class PageVariable_IF {
public:
    virtual ~PageVariable_IF() = default;
};

/// The expansion part of an item that supports it (every item of this folder does); null
/// otherwise. For the items of this folder it expands the item at the position it is given,
/// which must be the item's own (as every layout passes it).
LayoutExpansion_IF* getLayoutExpansion(ContentStreamItem_IF& item);

/// One Unicode code point with its style index (the paragraph style for U+2029) and a custom
/// index that the model only carries. A story holds one per character, so they come from a
/// pool: a heap block of its own would cost more than the item. For the same reason the item
/// has one table pointer: its expansion is a virtual of its own, offered as LayoutExpansion_IF
/// by getLayoutExpansion rather than through a second base (8 bytes more per character); and
/// its values ride in the spare bits of its stream links: the code point, a style index below
/// kInlineStyles and a custom index of 0, which is what nearly every character has. An item
/// with any other values keeps them in a table aside, so that a character costs 24 bytes.
class CodePointCSItem : public ContentStreamItem_IF, public PooledAllocation<CodePointCSItem> {
public:
    /// A U+2029 with style 0 is logged (a separator should name its paragraph style) and kept.
    CodePointCSItem(int32_t codePoint, int32_t styleIndex, int32_t customIndex);
    /// A copy has the values of other and lies in no list.
    CodePointCSItem(const CodePointCSItem& other);
    /// Takes the values of other and stays where it lies.
    CodePointCSItem& operator=(const CodePointCSItem& other);
    ~CodePointCSItem() override;

    /// Style indices from 0 below this one are kept in the item's links.
    static constexpr int32_t kInlineStyles = 1 << 10;

    std::string getClassName() const override { return "CodePointCSItem"; }
    bool supports(int interfaceId) const override { return interfaceId == kLayoutExpansionInterfaceId; }
    std::unique_ptr<ContentStreamItem_IF> clone() const override;
    int32_t getCodePoint() const override
    {
        const uint32_t bits = payload();
        return (bits & kAside) != 0 ? asideValues().codePoint : static_cast<int32_t>(bits & kCodePointMask);
    }
    int32_t styleIndex() const override
    {
        const uint32_t bits = payload();
        return (bits & kAside) != 0 ? asideValues().styleIndex : static_cast<int32_t>(bits >> kCodePointBits);
    }
    void setStyleIndex(int32_t styleIndex) override;
    int32_t customIndex() const override { return (payload() & kAside) != 0 ? asideValues().customIndex : 0; }
    void setCustomIndex(int32_t customIndex) override;
    bool writesItself() const override { return false; }
    /// Whether the item's values lie in the table aside rather than in its links.
    bool keepsValuesAside() const { return (payload() & kAside) != 0; }
    /// How many items keep their values aside now, on every thread.
    static std::size_t itemsKeptAside();
    /// A lone code point writes itself as a one-character "Text" run; streams write runs.
    void persist(Archiver_IF& archiver) const override;
    /// Appends the records of the item at self (its own position), laid out into container
    /// (may be null): one record standing for the item itself.
    virtual void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container);

protected:
    /// For the special items, which never log.
    struct Special {};
    CodePointCSItem(Special, int32_t codePoint, int32_t styleIndex, int32_t customIndex);

private:
    struct Values {
        int32_t codePoint;
        int32_t styleIndex;
        int32_t customIndex;
    };
    // The links' 32 bits: the code point in the low 21, the style index in the next 10, and
    // the top bit set when the values lie aside instead.
    static constexpr uint32_t kCodePointBits = 21;
    static constexpr uint32_t kCodePointMask = (uint32_t{1} << kCodePointBits) - 1;
    static constexpr uint32_t kAside = uint32_t{1} << 31;

    Values values() const;
    /// The values of an item that keeps them aside.
    Values asideValues() const;
    void store(const Values& values);
};

/// A page-number field (U+E666): lays out as the number of the page it lands on.
class PageNumberCSItem : public CodePointCSItem, public PageVariable_IF {
public:
    PageNumberCSItem(int32_t styleIndex, int32_t customIndex);
    PageNumberCSItem(const PageNumberCSItem&) = default;
    PageNumberCSItem& operator=(const PageNumberCSItem&) = default;
    ~PageNumberCSItem() override = default;

    std::string getClassName() const override { return "PageNumberCSItem"; }
    std::unique_ptr<ContentStreamItem_IF> clone() const override;
    bool writesItself() const override { return true; }
    /// "PageNumber" with its style index.
    void persist(Archiver_IF& archiver) const override;
    /// Registers the item with the container's flow; the page's decimal number, one space
    /// before the first numbered page, or the code point itself on a master spread.
    void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container) override;

    /// The flow in which the item was last laid out (not owned); null before that.
    Flow* flow() const { return m_flow; }

private:
    Flow* m_flow = nullptr;
};

/// A text hyperlink (U+E667): carries a URL and lays out as its display text.
class PWHyperlinkCSItem : public CodePointCSItem {
public:
    /// displayText is UTF-8.
    PWHyperlinkCSItem(std::string displayText, std::string url, int32_t styleIndex, int32_t customIndex);
    PWHyperlinkCSItem(const PWHyperlinkCSItem&) = default;
    PWHyperlinkCSItem& operator=(const PWHyperlinkCSItem&) = default;
    ~PWHyperlinkCSItem() override = default;

    std::string getClassName() const override { return "PWHyperlinkCSItem"; }
    std::unique_ptr<ContentStreamItem_IF> clone() const override;
    bool writesItself() const override { return true; }
    /// "TextLink" holding "Url" and "DisplayText".
    void persist(Archiver_IF& archiver) const override;
    /// One generated item per code point of the display text; nothing for an empty text.
    void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container) override;

    const std::string& url() const { return m_url; }
    const std::string& displayText() const { return m_displayText; }

private:
    std::string m_url;
    std::string m_displayText;
};

} // namespace Q7_NS
