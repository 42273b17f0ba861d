#pragma once

#include "core_engine/foundation/q7_exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace Q7_NS {

class ContentStreamItem_IF;

#if defined(__SANITIZE_ADDRESS__)
#define Q7_CONTENT_LINKS_UNTAGGED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q7_CONTENT_LINKS_UNTAGGED 1
#endif
#endif

/// The two links by which a content item lies in an item list. A story holds an item per
/// character, so the links live in the item itself rather than in a node of their own beside
/// it. An item lies in at most one list at a time, and a copy of an item starts in none.
///
/// The links also carry 32 bits for the item (its code point) in their top 16 bits each,
/// which no user-space address of the 64-bit systems we run on uses: a character then costs
/// 32 bytes, not 40. Under the address sanitizer the bits are kept apart instead, because its
/// leak checker must recognise the links as pointers.
class ContentItemLink {
public:
    ContentItemLink() noexcept = default;
    /// A copy takes the item's own bits but none of its links.
    ContentItemLink(const ContentItemLink& other) noexcept { setPayload(other.payload()); }
    /// Assigning an item's value leaves it where it lies.
    ContentItemLink& operator=(const ContentItemLink& other) noexcept
    {
        setPayload(other.payload());
        return *this;
    }
    ~ContentItemLink() = default;

    /// Whether the item lies in a list.
    bool isLinked() const noexcept { return next() != nullptr; }

protected:
    /// The 32 bits the item keeps in its links.
    std::uint32_t payload() const noexcept
    {
#ifdef Q7_CONTENT_LINKS_UNTAGGED
        return m_payload;
#else
        return static_cast<std::uint32_t>(m_prev >> kAddressBits) | static_cast<std::uint32_t>(m_next >> kAddressBits) << 16;
#endif
    }
    void setPayload(std::uint32_t payload) noexcept
    {
#ifdef Q7_CONTENT_LINKS_UNTAGGED
        m_payload = payload;
#else
        m_prev = (m_prev & kAddressMask) | (std::uintptr_t{payload & 0xFFFFu} << kAddressBits);
        m_next = (m_next & kAddressMask) | (std::uintptr_t{payload >> 16} << kAddressBits);
#endif
    }

private:
    template <class Item>
    friend class BasicContentItemList;
    template <class Item, bool Const>
    friend class ContentItemIterator;

    static constexpr int kAddressBits = 48;
#ifdef Q7_CONTENT_LINKS_UNTAGGED
    static constexpr std::uintptr_t kAddressMask = ~std::uintptr_t{0};
#else
    static constexpr std::uintptr_t kAddressMask = (std::uintptr_t{1} << kAddressBits) - 1;
#endif

    /// Whether a link can hold this address beside the item's bits.
    static bool fitsLink(const void* address) noexcept
    {
        return (reinterpret_cast<std::uintptr_t>(address) & ~kAddressMask) == 0;
    }
    ContentItemLink* prev() const noexcept { return reinterpret_cast<ContentItemLink*>(m_prev & kAddressMask); }
    ContentItemLink* next() const noexcept { return reinterpret_cast<ContentItemLink*>(m_next & kAddressMask); }
    void setPrev(ContentItemLink* link) noexcept
    {
        m_prev = (m_prev & ~kAddressMask) | reinterpret_cast<std::uintptr_t>(link);
    }
    void setNext(ContentItemLink* link) noexcept
    {
        m_next = (m_next & ~kAddressMask) | reinterpret_cast<std::uintptr_t>(link);
    }

    std::uintptr_t m_prev = 0;
    std::uintptr_t m_next = 0;
#ifdef Q7_CONTENT_LINKS_UNTAGGED
    std::uint32_t m_payload = 0;
#endif
};

/// A position in an item list: an item, or the list's end. It stays on its item while others
/// are inserted or taken out around it, and follows the item into another list. Reading it
/// gives the item (read-only positions too: only the list's order is read-only through them).
template <class Item, bool Const>
class ContentItemIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using iterator_concept = std::bidirectional_iterator_tag;
    using value_type = Item*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Item*;

    ContentItemIterator() noexcept = default;
    template <bool OtherConst>
        requires(Const && !OtherConst)
    ContentItemIterator(const ContentItemIterator<Item, OtherConst>& other) noexcept
        : m_node(other.m_node)
    {
    }

    Item* operator*() const noexcept { return &static_cast<Item&>(*m_node); }
    ContentItemIterator& operator++() noexcept
    {
        m_node = m_node->next();
        return *this;
    }
    ContentItemIterator operator++(int) noexcept
    {
        ContentItemIterator before = *this;
        m_node = m_node->next();
        return before;
    }
    ContentItemIterator& operator--() noexcept
    {
        m_node = m_node->prev();
        return *this;
    }
    ContentItemIterator operator--(int) noexcept
    {
        ContentItemIterator before = *this;
        m_node = m_node->prev();
        return before;
    }
    friend bool operator==(const ContentItemIterator& a, const ContentItemIterator& b) noexcept
    {
        return a.m_node == b.m_node;
    }

private:
    template <class>
    friend class BasicContentItemList;
    template <class, bool>
    friend class ContentItemIterator;

    explicit ContentItemIterator(ContentItemLink* node) noexcept
        : m_node(node)
    {
    }

    ContentItemLink* m_node = nullptr;
};

/// A doubly linked list of content items through the items' own links. The list orders the
/// items but does not own them: taking one out (erase, clear) only unlinks it. Inserting an
/// item that already lies in a list is refused, so that no item is ever in two.
template <class Item>
class BasicContentItemList {
public:
    using value_type = Item*;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Item*;
    using const_reference = Item*;
    using iterator = ContentItemIterator<Item, false>;
    using const_iterator = ContentItemIterator<Item, true>;

    BasicContentItemList() noexcept
    {
        // Every address a link holds is an item's, checked as it comes in, or a list's end.
        if (!ContentItemLink::fitsLink(&m_end))
            std::abort();
        reset();
    }
    BasicContentItemList(std::initializer_list<Item*> items)
        : BasicContentItemList()
    {
        for (Item* item : items)
            push_back(item);
    }
    BasicContentItemList(const BasicContentItemList&) = delete;
    BasicContentItemList& operator=(const BasicContentItemList&) = delete;
    BasicContentItemList(BasicContentItemList&& other) noexcept
        : BasicContentItemList()
    {
        adopt(other);
    }
    BasicContentItemList& operator=(BasicContentItemList&& other) noexcept
    {
        if (this != &other) {
            clear();
            adopt(other);
        }
        return *this;
    }
    /// Unlinks the items still in the list, which must therefore still exist.
    ~BasicContentItemList() { clear(); }

    iterator begin() noexcept { return iterator(m_end.next()); }
    iterator end() noexcept { return iterator(&m_end); }
    const_iterator begin() const noexcept { return const_iterator(m_end.next()); }
    const_iterator end() const noexcept { return const_iterator(const_cast<ContentItemLink*>(&m_end)); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    bool empty() const noexcept { return m_size == 0; }
    size_type size() const noexcept { return m_size; }
    Item* front() const noexcept { return *begin(); }
    Item* back() const noexcept { return *std::prev(end()); }

    /// Links item in before position; throws Q7ProgramError when it already lies in a list.
    iterator insert(const_iterator position, Item* item)
    {
        ContentItemLink* node = item;
        if (node == nullptr || node->isLinked())
            throw Q7ProgramError("ContentItemList", "insert()", "the item is null or lies in a list already");
        if (!ContentItemLink::fitsLink(node))
            throw Q7ProgramError("ContentItemList", "insert()", "the item's address does not fit a link");
        ContentItemLink* next = position.m_node;
        ContentItemLink* prev = next->prev();
        node->setPrev(prev);
        node->setNext(next);
        prev->setNext(node);
        next->setPrev(node);
        ++m_size;
        return iterator(node);
    }
    void push_back(Item* item) { insert(end(), item); }
    void push_front(Item* item) { insert(begin(), item); }
    void pop_front() noexcept { erase(begin()); }
    void pop_back() noexcept { erase(std::prev(end())); }

    /// Unlinks the item at position; returns the position after it.
    iterator erase(const_iterator position) noexcept
    {
        ContentItemLink* node = position.m_node;
        ContentItemLink* next = node->next();
        node->prev()->setNext(next);
        next->setPrev(node->prev());
        node->setPrev(nullptr);
        node->setNext(nullptr);
        --m_size;
        return iterator(next);
    }
    /// Unlinks [first, last); returns last.
    iterator erase(const_iterator first, const_iterator last) noexcept
    {
        while (first != last)
            first = erase(first);
        return iterator(last.m_node);
    }
    /// Unlinks every item.
    void clear() noexcept
    {
        for (ContentItemLink* node = m_end.next(); node != &m_end;) {
            ContentItemLink* next = node->next();
            node->setPrev(nullptr);
            node->setNext(nullptr);
            node = next;
        }
        reset();
    }
    /// Empties the list, handing each item to dispose in order (which may delete it): the
    /// items are not unlinked one by one first.
    template <class Dispose>
    void clearAndDispose(Dispose dispose)
    {
        ContentItemLink* node = m_end.next();
        reset();
        while (node != &m_end) {
            ContentItemLink* next = node->next();
            node->setPrev(nullptr);
            node->setNext(nullptr);
            dispose(&static_cast<Item&>(*node));
            node = next;
        }
    }

    /// Moves every item of other before position, in O(1).
    void splice(const_iterator position, BasicContentItemList& other) noexcept
    {
        if (&other == this || other.empty())
            return;
        const size_type count = other.m_size;
        ContentItemLink* first = other.m_end.next();
        ContentItemLink* last = other.m_end.prev();
        other.reset();
        linkChain(position.m_node, first, last);
        m_size += count;
    }
    /// Moves [first, last) of other (which may be this list) before position; the items are
    /// counted when they change lists.
    void splice(const_iterator position, BasicContentItemList& other, const_iterator first, const_iterator last) noexcept
    {
        if (first == last)
            return;
        if (&other != this) {
            const auto count = static_cast<size_type>(std::distance(first, last));
            other.m_size -= count;
            m_size += count;
        }
        ContentItemLink* head = first.m_node;
        ContentItemLink* tail = last.m_node->prev();
        head->prev()->setNext(last.m_node);
        last.m_node->setPrev(head->prev());
        linkChain(position.m_node, head, tail);
    }
    /// Exchanges the items of the two lists; each list's end stays its own.
    void swap(BasicContentItemList& other) noexcept
    {
        if (&other == this)
            return;
        BasicContentItemList held;
        held.adopt(other);
        other.adopt(*this);
        adopt(held);
    }

private:
    void reset() noexcept
    {
        m_end.setPrev(&m_end);
        m_end.setNext(&m_end);
        m_size = 0;
    }
    /// Links the chain first..last (already out of any list) in before next.
    static void linkChain(ContentItemLink* next, ContentItemLink* first, ContentItemLink* last) noexcept
    {
        ContentItemLink* prev = next->prev();
        prev->setNext(first);
        first->setPrev(prev);
        last->setNext(next);
        next->setPrev(last);
    }
    /// Takes over other's items; this list must be empty.
    void adopt(BasicContentItemList& other) noexcept
    {
        if (other.empty())
            return;
        ContentItemLink* first = other.m_end.next();
        ContentItemLink* last = other.m_end.prev();
        const size_type count = other.m_size;
        other.reset();
        m_end.setNext(first);
        m_end.setPrev(last);
        first->setPrev(&m_end);
        last->setNext(&m_end);
        m_size = count;
    }

    ContentItemLink m_end;
    size_type m_size = 0;
};

} // namespace Q7_NS
