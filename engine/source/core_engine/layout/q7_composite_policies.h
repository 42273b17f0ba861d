#pragma once

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_iterators.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_if.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace Q7_NS {

/// The children of a composite layout node, in stacking order (last = front); owning. A vector,
/// not a list: a laid-out line holds one child per character, and a list node per glyph cost
/// an allocation and 32 bytes. Iterators into it do not survive an insertion or removal made
/// elsewhere: walk by position where the tree changes under the walk.
using LEChildList = std::vector<LE_IF*>;

/// Bounds kept as bare numbers: every laid-out line caches its subtree's, so the vtables and
/// padding of three PWBounds would cost a book a few bytes a character.
class CompactBounds {
public:
    void set(const PWBounds& bounds)
    {
        m_numbers = {bounds.origin.x,        bounds.origin.y,  bounds.extents.width,
                     bounds.extents.height, bounds.centre.x, bounds.centre.y};
        m_kind = static_cast<int8_t>(bounds.kind);
        m_valid = bounds.valid;
    }
    PWBounds get() const
    {
        PWBounds bounds;
        bounds.valid = m_valid;
        bounds.kind = m_kind;
        bounds.origin = PWPosition(m_numbers[0], m_numbers[1]);
        bounds.extents = PWExtents(m_numbers[2], m_numbers[3]);
        bounds.centre = PWPosition(m_numbers[4], m_numbers[5]);
        return bounds;
    }
    /// Whether both hold the same bits: a cached value handed back must be the one computed,
    /// down to the sign of a zero.
    bool sameAs(const CompactBounds& other) const
    {
        return m_kind == other.m_kind && m_valid == other.m_valid &&
               std::memcmp(m_numbers.data(), other.m_numbers.data(), sizeof(m_numbers)) == 0;
    }

private:
    std::array<double, 6> m_numbers{};
    int8_t m_kind = PWBounds::Point;
    bool m_valid = false;
};

/// The subtree bounds a composite keeps between tree changes, so that culling and hit tests
/// cost in proportion to what they visit rather than to the whole tree. Render bounds are kept
/// for the device scale they were computed at, since zoom-dependent nodes change with it.
///
/// A line of glyphs has the same plain, styled and render bounds (a glyph's ink is all three),
/// and a book has tens of thousands of lines: the kinds share one set of numbers while their
/// values are the same bits, and a kind whose value differs gets a slot of its own aside, made
/// the first time one does.
class LEBoundsCache : private CompactBounds {
public:
    bool hasBounds() const { return placeOf(Kind::Plain) != Place::None; }
    bool hasStyledBounds() const { return placeOf(Kind::Styled) != Place::None; }
    /// Whether render bounds are kept for any device scale.
    bool hasRenderBounds() const { return placeOf(Kind::Render) != Place::None; }
    /// Whether render bounds are kept for this device scale.
    bool hasRenderBounds(double deviceScale) const { return hasRenderBounds() && m_renderDeviceScale == deviceScale; }
    /// Whether no bounds of any kind are kept.
    bool isEmpty() const { return m_places == 0; }

    /// The kept bounds of a kind; only while it has them.
    PWBounds bounds() const { return slotOf(Kind::Plain).get(); }
    PWBounds styledBounds() const { return slotOf(Kind::Styled).get(); }
    PWBounds renderBounds() const { return slotOf(Kind::Render).get(); }

    void setBounds(const PWBounds& bounds) { keep(Kind::Plain, bounds); }
    void setStyledBounds(const PWBounds& bounds) { keep(Kind::Styled, bounds); }
    void setRenderBounds(const PWBounds& bounds, double deviceScale)
    {
        keep(Kind::Render, bounds);
        m_renderDeviceScale = deviceScale;
    }

    /// Forgets every kind; the room aside stays for the next values.
    void clear() { m_places = 0; }

private:
    enum class Kind : uint8_t { Plain = 0, Styled = 1, Render = 2 };
    /// Where a kind's value lies: nowhere, in the shared numbers, or in its slot aside.
    enum class Place : uint8_t { None = 0, Shared = 1, Aside = 2 };

    Place placeOf(Kind kind) const
    {
        return static_cast<Place>((m_places >> (2 * static_cast<unsigned>(kind))) & 3u);
    }
    void place(Kind kind, Place where)
    {
        const unsigned shift = 2 * static_cast<unsigned>(kind);
        m_places = static_cast<uint8_t>((m_places & ~(3u << shift)) | static_cast<unsigned>(where) << shift);
    }
    const CompactBounds& slotOf(Kind kind) const
    {
        if (placeOf(kind) == Place::Aside)
            return (*m_aside)[static_cast<std::size_t>(kind)];
        return *this;
    }
    /// How many kinds other than `kind` read the shared numbers.
    int othersSharing(Kind kind) const
    {
        int sharing = 0;
        for (const Kind other : {Kind::Plain, Kind::Styled, Kind::Render})
            if (other != kind && placeOf(other) == Place::Shared)
                ++sharing;
        return sharing;
    }
    void keep(Kind kind, const PWBounds& bounds)
    {
        CompactBounds value;
        value.set(bounds);
        if (othersSharing(kind) == 0) {
            static_cast<CompactBounds&>(*this) = value;
            place(kind, Place::Shared);
        } else if (sameAs(value)) {
            place(kind, Place::Shared);
        } else {
            if (!m_aside)
                m_aside = std::make_unique<std::array<CompactBounds, 3>>();
            (*m_aside)[static_cast<std::size_t>(kind)] = value;
            place(kind, Place::Aside);
        }
    }

    // Laid out in the shared numbers' padding.
    uint8_t m_places = 0;
    double m_renderDeviceScale = 0.0;
    std::unique_ptr<std::array<CompactBounds, 3>> m_aside;
};
static_assert(sizeof(LEBoundsCache) <= sizeof(CompactBounds) + sizeof(double) + sizeof(void*),
              "the bounds cache's place bits no longer fit in the padding of its numbers");

/// The read-write child iterator of a composite. Removing the current child deletes it once,
/// even when it is listed more than once (its other entries go too); inserting or removing
/// tells the owner that its subtree changed. It never sets a parent.
class LEChildIterator final : public IterRWIStdContainerAdapter<LEChildList, RemovalPolicyForPtr<LE_IF*>> {
public:
    LEChildIterator(LEChildList& children, LEChildList::iterator position, LE_IF& owner);

    std::unique_ptr<IterRO_IF<LE_IF*>> clone() const override;
    void insert(LE_IF* const& child) override;
    void remove() override;

private:
    LE_IF* m_owner;
};

namespace layout_detail {

/// Appends, turning a standard-library failure into the Q7Exception of appendChild.
void appendToChildren(LEChildList& children, LE_IF* child);
/// Deletes every distinct non-null child once and empties the list.
void deleteChildrenOnce(LEChildList& children);
/// Throws the leaf policy's Q7ProgramError for the operation.
[[noreturn]] void throwLeafCall(const char* operation);
/// Throws Q7NotImplementedError(className, operation, "not supported").
[[noreturn]] void throwNotSupported(const std::string& className, const char* operation);
/// The empty child list of leaves.
const LEChildList& noChildren();

} // namespace layout_detail

/// Child policy of nodes that have children: a parent pointer (not owning) and the owning list
/// of children. Deleting the node deletes each distinct child once.
template <class I>
class CompositeNodeImpl : public I {
public:
    static constexpr bool kHasChildren = true;

    CompositeNodeImpl() = default;
    ~CompositeNodeImpl() override { layout_detail::deleteChildrenOnce(m_children); }

    const LE_IF* getParent() const override { return m_parent; }
    LE_IF* getParent() override { return m_parent; }
    void setParent(LE_IF* parent) override { m_parent = parent; }

    void appendChild(std::unique_ptr<LE_IF> child) override
    {
        if (!child)
            throw Q7ProgramError("CompositeContextNode", "appendChild", "null child");
        layout_detail::appendToChildren(m_children, child.get());
        // The list owns it now.
        child.release()->setParent(this);
        invalidateBounds();
    }

    void insertChild(IterRWI_IF<LE_IF*>& position, std::unique_ptr<LE_IF> child) override
    {
        if (!child)
            throw Q7ProgramError("CompositeContextNode", "insertChild", "null child");
        position.insert(child.get());
        // The list owns it now.
        child.release()->setParent(this);
        invalidateBounds();
    }

    bool detachChild(LE_IF* child) override
    {
        if (!hasChild(child))
            return false;
        m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
        if (child)
            child->setParent(nullptr);
        invalidateBounds();
        return true;
    }

    void detachAllChildren() override
    {
        m_children.clear();
        invalidateBounds();
    }

    bool deleteChild(LE_IF* child) override
    {
        const bool wasChild = detachChild(child);
        if (wasChild)
            delete child;
        return wasChild;
    }

    void deleteAllChildren() override
    {
        layout_detail::deleteChildrenOnce(m_children);
        invalidateBounds();
    }

    bool hasChild(const LE_IF* child) const override
    {
        return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
    }
    bool isComposite() const override { return true; }
    bool hasChildren() const override { return !m_children.empty(); }
    bool hasParent() const override { return m_parent != nullptr; }
    std::size_t getChildCount() const override { return m_children.size(); }

    std::unique_ptr<IterRWI_IF<LE_IF*>> getChildIterator() override
    {
        return std::make_unique<LEChildIterator>(m_children, m_children.begin(), *this);
    }
    std::unique_ptr<IterRO_IF<LE_IF*>> getChildIteratorRO() const override
    {
        return std::make_unique<IterROStdContainerAdapter<LEChildList>>(m_children);
    }

    const LE_IF* getFirstChild() const override { return m_children.front(); }
    LE_IF* getFirstChild() override { return m_children.front(); }
    const LE_IF* getLastChild() const override { return m_children.back(); }
    LE_IF* getLastChild() override { return m_children.back(); }

    void invalidateBounds() override
    {
        m_boundsCache.clear();
        if (m_parent)
            m_parent->invalidateBounds();
    }

    /// The children in stacking order, for the host's walks.
    const LEChildList& childList() const { return m_children; }
    /// Frees the list's room beyond its children.
    void shrinkChildList() { m_children.shrink_to_fit(); }
    /// Makes room for this many more children at once.
    void reserveMoreChildren(std::size_t count) { m_children.reserve(m_children.size() + count); }
    LEBoundsCache& boundsCache() const { return m_boundsCache; }

protected:
    /// A copy starts with no parent and no children: clones append copies of the children
    /// themselves.
    CompositeNodeImpl(const CompositeNodeImpl& other) : I(other) {}
    CompositeNodeImpl& operator=(const CompositeNodeImpl&) = delete;
    /// For a node that makes children it stood for without them (a line's plain glyphs): the
    /// list itself, changed without reporting a change.
    LEChildList& ownChildList() const { return m_children; }

private:
    LE_IF* m_parent = nullptr;
    mutable LEChildList m_children;
    mutable LEBoundsCache m_boundsCache;
};

/// Child policy of nodes that never have children: a parent pointer only. The operations that
/// would give the node children throw Q7ProgramError("CompositeLeafImpl", operation,
/// "illegal call on this object"); the iterators it hands out are always at their end.
template <class I>
class CompositeLeafImpl : public I {
public:
    static constexpr bool kHasChildren = false;

    CompositeLeafImpl() = default;
    ~CompositeLeafImpl() override = default;

    const LE_IF* getParent() const override { return m_parent; }
    LE_IF* getParent() override { return m_parent; }
    void setParent(LE_IF* parent) override { m_parent = parent; }

    void appendChild(std::unique_ptr<LE_IF>) override { layout_detail::throwLeafCall("appendChild"); }
    void insertChild(IterRWI_IF<LE_IF*>&, std::unique_ptr<LE_IF>) override
    {
        layout_detail::throwLeafCall("insertChild");
    }
    bool detachChild(LE_IF*) override { layout_detail::throwLeafCall("detachChild"); }
    void detachAllChildren() override {}
    bool deleteChild(LE_IF*) override { return false; }
    void deleteAllChildren() override {}

    bool hasChild(const LE_IF*) const override { return false; }
    bool isComposite() const override { return false; }
    bool hasChildren() const override { return false; }
    bool hasParent() const override { return m_parent != nullptr; }
    std::size_t getChildCount() const override { return 0; }

    std::unique_ptr<IterRWI_IF<LE_IF*>> getChildIterator() override
    {
        return std::make_unique<IterRWINull<LE_IF*>>(nullptr);
    }
    std::unique_ptr<IterRO_IF<LE_IF*>> getChildIteratorRO() const override
    {
        return std::make_unique<IterRONull<LE_IF*>>(nullptr);
    }

    const LE_IF* getFirstChild() const override { return nullptr; }
    LE_IF* getFirstChild() override { return nullptr; }
    const LE_IF* getLastChild() const override { return nullptr; }
    LE_IF* getLastChild() override { return nullptr; }

    void invalidateBounds() override
    {
        if (m_parent)
            m_parent->invalidateBounds();
    }

    const LEChildList& childList() const { return layout_detail::noChildren(); }

protected:
    CompositeLeafImpl(const CompositeLeafImpl& other) : I(other) {}
    CompositeLeafImpl& operator=(const CompositeLeafImpl&) = delete;

private:
    LE_IF* m_parent = nullptr;
};

} // namespace Q7_NS
