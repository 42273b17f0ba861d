#pragma once

#include "core_engine/foundation/q7_content_item_list.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_pooled_allocation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace Q7_NS {

class Archiver_IF;
class ContentStreamItem_IF;

/// What an item that stands for more than its character carries beyond its values (a link's
/// address, a page number's flow), and how such an item copies and writes itself. Few items
/// have any, so they lie in a table aside rather than in every item.
class ContentItemExtras {
public:
    virtual ~ContentItemExtras() = default;
    virtual std::unique_ptr<ContentItemExtras> clone() const = 0;
    /// A copy of item, which carries these extras, made as item's own class.
    virtual std::unique_ptr<ContentStreamItem_IF> cloneItem(const ContentStreamItem_IF& item) const = 0;
    virtual std::string className() const = 0;
    virtual bool writesItself() const { return false; }
    /// Writes item; by default as the plain character it holds.
    virtual void persist(const ContentStreamItem_IF& item, Archiver_IF& archiver) const;

protected:
    ContentItemExtras() = default;
    ContentItemExtras(const ContentItemExtras&) = default;
    ContentItemExtras& operator=(const ContentItemExtras&) = default;
};

/// One item of a content stream: a code point with a style index (the paragraph style for
/// U+2029, the character style otherwise; 0 is the default of its kind) and a custom index.
/// Items that stand for more than one character (page numbers, links) write themselves. The
/// item carries the links of the one content stream (or item list) in which it lies.
///
/// A story holds one item per character, so an item is its two links and nothing else: 16
/// bytes, no table pointer. Its values ride in the links' spare bits (the code point, a style
/// index below kInlineStyles and a custom index of 0, which is what nearly every character
/// has); an item with other values, or with extras, keeps them in a table aside. The classes
/// built on this one add constructors and views, never members, and items are dropped through
/// this class's own delete, so that every kind shares the one pool of 16-byte items.
class ContentStreamItem_IF : public ContentItemLink {
public:
    static constexpr int32_t kParagraphSeparator = 0x2029;
    static constexpr int32_t kPageNumberCodePoint = 0xE666;
    static constexpr int32_t kHyperlinkCodePoint = 0xE667;
    /// The interface id under which items offer how they expand when text is laid out.
    static constexpr int kLayoutExpansionInterfaceId = 15;
    /// Style indices from 0 below this one are kept in the item's links.
    static constexpr int32_t kInlineStyles = 1 << 10;

    /// A copy has the values of other, and a copy of its extras, and lies in no list.
    ContentStreamItem_IF(const ContentStreamItem_IF& other);
    /// Takes the values and extras of other and stays where it lies.
    ContentStreamItem_IF& operator=(const ContentStreamItem_IF& other);
    ~ContentStreamItem_IF();

    /// Refuses a kind with members of its own, which the item's delete could not give back.
    static void* operator new(std::size_t size)
    {
        if (size != sizeof(ContentStreamItem_IF))
            throw Q7ProgramError("ContentStreamItem_IF", "operator new", "a kind of item has members of its own");
        return PooledAllocation<ContentStreamItem_IF>::operator new(size);
    }
    /// For a constructor that throws.
    static void operator delete(void* memory, std::size_t size) noexcept
    {
        PooledAllocation<ContentStreamItem_IF>::operator delete(memory, size);
    }
    /// Every kind is dropped here: none adds members, so ending the item's values and extras
    /// ends the whole of it.
    static void operator delete(ContentStreamItem_IF* item, std::destroying_delete_t) noexcept
    {
        item->~ContentStreamItem_IF();
        PooledAllocation<ContentStreamItem_IF>::operator delete(item, sizeof(ContentStreamItem_IF));
    }

    /// "CodePointCSItem", or the extras' class.
    std::string getClassName() const;
    /// Whether the item offers the interface with this id: every item lays out.
    bool supports(int interfaceId) const { return interfaceId == kLayoutExpansionInterfaceId; }
    /// Content items carry no identifier: every bit set.
    uint32_t getID() const { return UINT32_MAX; }
    /// A copy of the item's own kind.
    std::unique_ptr<ContentStreamItem_IF> clone() const;
    int32_t getCodePoint() const
    {
        const uint32_t bits = payload();
        return (bits & kAside) != 0 ? asideValues().codePoint : static_cast<int32_t>(bits & kCodePointMask);
    }
    int32_t styleIndex() const
    {
        const uint32_t bits = payload();
        return (bits & kAside) != 0 ? asideValues().styleIndex : static_cast<int32_t>(bits >> kCodePointBits);
    }
    void setStyleIndex(int32_t styleIndex);
    int32_t customIndex() const { return (payload() & kAside) != 0 ? asideValues().customIndex : 0; }
    void setCustomIndex(int32_t customIndex);
    bool isParagraphSeparator() const { return getCodePoint() == kParagraphSeparator; }
    bool writesItself() const;
    /// All an item holds, for a walk over many: nearly every item answers from its links, and
    /// one that keeps its values aside from a single look into the table.
    struct Reading {
        int32_t codePoint;
        int32_t styleIndex;
        int32_t customIndex;
        /// Null for a plain character.
        const ContentItemExtras* extras;
    };
    Reading read() const
    {
        const uint32_t bits = payload();
        if ((bits & kAside) != 0)
            return readAside();
        return Reading{static_cast<int32_t>(bits & kCodePointMask), static_cast<int32_t>(bits >> kCodePointBits), 0,
                       nullptr};
    }
    /// A lone character writes itself as a one-character "Text" run (streams write runs); an
    /// item with extras as they say.
    void persist(Archiver_IF& archiver) const;
    /// Writes item's values as a one-character "Text" run, whatever its extras.
    static void persistAsCharacter(const ContentStreamItem_IF& item, Archiver_IF& archiver);
    /// The item's extras, owned by the item; null for a plain character, as nearly every item is.
    ContentItemExtras* extras() const;
    /// Whether the item is a plain character, told without a look into the table for nearly
    /// every item.
    bool isPlainCharacter() const { return (payload() & kAside) == 0 || extras() == nullptr; }
    /// Whether the item's values lie in the table aside rather than in its links.
    bool keepsValuesAside() const { return (payload() & kAside) != 0; }
    /// How many items keep their values aside now, on every thread.
    static std::size_t itemsKeptAside();

protected:
    /// extras may be null.
    ContentStreamItem_IF(int32_t codePoint, int32_t styleIndex, int32_t customIndex,
                         std::unique_ptr<ContentItemExtras> extras);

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
    Reading readAside() const;
    /// Keeps values, and the extras when given (the item's own stay otherwise).
    void store(const Values& values);
    void storeWithExtras(const Values& values, std::unique_ptr<ContentItemExtras> extras);
};

static_assert(sizeof(ContentStreamItem_IF) == sizeof(ContentItemLink), "a content item grew beyond its links");

/// Extras of their own class, for items of class Item: copying either takes the copy
/// constructor of its own class.
template <class Extras, class Item>
class ContentItemExtrasOf : public ContentItemExtras {
public:
    std::unique_ptr<ContentItemExtras> clone() const override
    {
        return std::make_unique<Extras>(static_cast<const Extras&>(*this));
    }
    std::unique_ptr<ContentStreamItem_IF> cloneItem(const ContentStreamItem_IF& item) const override
    {
        return std::make_unique<Item>(static_cast<const Item&>(item));
    }
};

} // namespace Q7_NS
