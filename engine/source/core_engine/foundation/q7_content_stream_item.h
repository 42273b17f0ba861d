#pragma once

#include "core_engine/foundation/q7_content_item_list.h"
#include "core_engine/foundation/q7_persist.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

/// One item of a content stream: a code point with a style index (the paragraph style for
/// U+2029, the character style otherwise; 0 is the default of its kind) and a custom index.
/// Items that stand for more than one character (page numbers, links) write themselves. The
/// item carries the links of the one content stream (or item list) in which it lies.
class ContentStreamItem_IF : public Persist_IF, public ContentItemLink {
public:
    static constexpr int32_t kParagraphSeparator = 0x2029;
    static constexpr int32_t kPageNumberCodePoint = 0xE666;
    static constexpr int32_t kHyperlinkCodePoint = 0xE667;
    /// The interface id under which items offer how they expand when text is laid out.
    static constexpr int kLayoutExpansionInterfaceId = 15;

    ~ContentStreamItem_IF() override = default;

    virtual std::string getClassName() const = 0;
    /// Whether the item offers the interface with this id (see kLayoutExpansionInterfaceId).
    virtual bool supports(int /*interfaceId*/) const { return false; }
    /// Content items carry no identifier: every bit set.
    virtual uint32_t getID() const { return UINT32_MAX; }
    virtual std::unique_ptr<ContentStreamItem_IF> clone() const = 0;
    virtual int32_t getCodePoint() const = 0;
    virtual int32_t styleIndex() const = 0;
    virtual void setStyleIndex(int32_t styleIndex) = 0;
    virtual int32_t customIndex() const = 0;
    virtual void setCustomIndex(int32_t customIndex) = 0;
    virtual bool isParagraphSeparator() const { return getCodePoint() == kParagraphSeparator; }
    virtual bool writesItself() const = 0;
};

} // namespace Q7_NS
