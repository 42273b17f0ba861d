#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_iterators.h"
#include "core_engine/foundation/q7_persist.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// A position in a content stream: an item, or the end. Positions stay valid while other
/// items are inserted or erased, so a cursor keeps its item through edits elsewhere.
using ContentPosition = ContentItemList::iterator;

/// Items taken out of a stream, in stream order, owned: dropping them deletes each through its
/// own class, so pooled items go back to their pool.
using ErasedContentItems = std::vector<std::unique_ptr<ContentStreamItem_IF>>;

/// A sequence of content-stream items, each paragraph ended by a U+2029 item that carries the
/// paragraph style. Inserting and erasing at a position cost O(1); counting and indexing walk.
class ContentStream_IF : public Persist_IF {
public:
    class ContentStreamCursor;

    ~ContentStream_IF() override = default;

    /// Writes one "Para" element per paragraph.
    void persist(Archiver_IF& archiver) const override = 0;
    virtual std::unique_ptr<ContentStream_IF> clone() const = 0;
    /// Deletes every item.
    virtual void clear() = 0;
    virtual bool isEmpty() const = 0;
    /// Inserts the item before position and takes it over; returns the item's position.
    virtual ContentPosition insertItem(ContentPosition position, std::unique_ptr<ContentStreamItem_IF> item) = 0;
    /// Inserts clones of [first, last) before position; returns position (just after them).
    virtual ContentPosition insert(ContentPosition position, ContentItemPosition first, ContentItemPosition last) = 0;
    /// Unlinks the item at position and appends it to removed, which owns it from then on;
    /// returns the position after it. A refused erase appends nothing.
    virtual ContentPosition eraseItem(ContentPosition position, ErasedContentItems& removed) = 0;
    /// Unlinks [first, last) and appends the items to removed in order; returns last.
    virtual ContentPosition erase(ContentPosition first, ContentPosition last, ErasedContentItems& removed) = 0;
    /// eraseItem for a caller that keeps nothing: the item is deleted.
    ContentPosition eraseItem(ContentPosition position);
    /// erase for a caller that keeps nothing: the items are deleted.
    ContentPosition erase(ContentPosition first, ContentPosition last);
    virtual void pushBack(std::unique_ptr<ContentStreamItem_IF> item) = 0;
    virtual void pushFront(std::unique_ptr<ContentStreamItem_IF> item) = 0;
    /// Deletes the own items, then appends a clone of each item of other.
    virtual void assign(const ContentStream_IF& other) = 0;
    virtual ContentPosition begin() = 0;
    virtual ContentPosition end() = 0;
    virtual ContentItemPosition begin() const = 0;
    virtual ContentItemPosition end() const = 0;
    virtual std::size_t size() const = 0;
    /// The position of item n; end when n is not below the size.
    virtual ContentPosition iteratorAt(std::size_t n) = 0;
    /// Steps from begin to position; the size when position is end or not in the stream.
    virtual std::size_t indexOf(ContentItemPosition position) const = 0;
    virtual const std::string& name() const = 0;
    virtual std::string& name() = 0;

    /// A cursor whose edits go through this stream's own operations.
    ContentStreamCursor cursorAt(ContentPosition position);
    ContentStreamCursor cursorAtBegin();

protected:
    ContentStream_IF() = default;
    ContentStream_IF(const ContentStream_IF&) = default;
    ContentStream_IF& operator=(const ContentStream_IF&) = default;
};

/// A position in a content stream that edits the stream through the stream's operations, so a
/// cursor over a flow triggers the flow's relayout. Unlike other inserting iterators it stays
/// on its item when inserting: the new item lies just before it, as typing does.
class ContentStream_IF::ContentStreamCursor : public IterRWI_IF<ContentStreamItem_IF*> {
public:
    ContentStreamCursor(ContentStream_IF& stream, ContentPosition position);

    std::unique_ptr<IterRO_IF<ContentStreamItem_IF*>> clone() const override;
    void first() override { m_position = m_stream->begin(); }
    void toEnd() override { m_position = m_stream->end(); }
    /// Does nothing at the end.
    void next() override;
    /// Does nothing at the first item.
    void previous() override;
    bool isAtEnd() const override { return m_position == m_stream->end(); }
    bool isAtFirst() const override { return m_position == m_stream->begin(); }
    ContentStreamItem_IF* const& current() const override
    {
        m_current = *m_position;
        return m_current;
    }
    /// The item at the cursor; assigning to the result does not replace it in the stream.
    ContentStreamItem_IF*& current() override
    {
        m_current = *m_position;
        return m_current;
    }
    /// Takes over the item and inserts it before the cursor, which stays on its item.
    void insert(ContentStreamItem_IF* const& item) override;
    /// Erases the item at the cursor (deleting it) and moves to the next one. Where the stream
    /// refuses (a flow's final paragraph mark), the cursor stays.
    void remove() override;
    /// remove, handing the item to removed instead of deleting it.
    void remove(ErasedContentItems& removed);
    /// Erases the items from here up to other's position (deleting them); the cursor moves there.
    void eraseTo(const ContentStreamCursor& other);
    /// eraseTo, handing the items to removed instead of deleting them.
    void eraseTo(const ContentStreamCursor& other, ErasedContentItems& removed);
    /// Inserts clones of [first, last) before the cursor, which stays after them.
    void insertRange(ContentItemPosition first, ContentItemPosition last);

    ContentPosition position() const { return m_position; }
    ContentStream_IF& stream() const { return *m_stream; }

private:
    ContentStream_IF* m_stream;
    ContentPosition m_position;
    // The stream's items hold their own links, so a position has no stored pointer to lend:
    // current() lends this copy of it.
    mutable ContentStreamItem_IF* m_current = nullptr;
};

/// The plain content stream: the items of an ignored word, a copied range or a command's text.
class ContentStream : public ContentStream_IF {
public:
    enum class Separator { None, Default };

    /// Empty, or holding one U+2029 with the registered default paragraph style.
    explicit ContentStream(Separator separator = Separator::None);
    /// Clones every item of other.
    ContentStream(const ContentStream& other);
    ContentStream& operator=(const ContentStream& other);
    ContentStream(ContentStream&& other) noexcept;
    ContentStream& operator=(ContentStream&& other) noexcept;
    ~ContentStream() override;

    /// A "Para" element per paragraph; items after the last mark make one of style 0, so that
    /// none is lost.
    void persist(Archiver_IF& archiver) const override;
    /// Throws Q7NotImplementedError: content streams are copied by their copy constructor.
    std::unique_ptr<ContentStream_IF> clone() const override;
    void clear() override;
    bool isEmpty() const override { return m_items.empty(); }
    ContentPosition insertItem(ContentPosition position, std::unique_ptr<ContentStreamItem_IF> item) override;
    ContentPosition insert(ContentPosition position, ContentItemPosition first, ContentItemPosition last) override;
    /// Moves every item of `from` (another stream) before position, leaving `from` empty: the
    /// items change hands, none is copied. Returns the position of the first one moved.
    ContentPosition takeAll(ContentPosition position, ContentStream& from);
    /// Moves the `count` items from `first` (item `firstIndex`) to the end of `into` (another
    /// stream), none copied, and returns the position after them. Only the shorter of the range
    /// and what lies outside it is walked: taking most of a long stream out costs what stays.
    /// Positions of the items that stay remain valid; those of the moved items are `into`'s.
    ContentPosition takeRange(ContentPosition first, std::size_t firstIndex, std::size_t count, ContentStream& into);
    /// How many U+2029 items the stream holds, kept as items come and go, so that a stream
    /// known to hold a single paragraph need not be walked to find where it ends.
    std::size_t paragraphMarks() const { return m_marks; }
    using ContentStream_IF::erase;
    using ContentStream_IF::eraseItem;
    ContentPosition eraseItem(ContentPosition position, ErasedContentItems& removed) override;
    ContentPosition erase(ContentPosition first, ContentPosition last, ErasedContentItems& removed) override;
    void pushBack(std::unique_ptr<ContentStreamItem_IF> item) override;
    void pushFront(std::unique_ptr<ContentStreamItem_IF> item) override;
    void assign(const ContentStream_IF& other) override;
    ContentPosition begin() override { return m_items.begin(); }
    ContentPosition end() override { return m_items.end(); }
    ContentItemPosition begin() const override { return m_items.begin(); }
    ContentItemPosition end() const override { return m_items.end(); }
    std::size_t size() const override { return m_items.size(); }
    ContentPosition iteratorAt(std::size_t n) override;
    std::size_t indexOf(ContentItemPosition position) const override;
    const std::string& name() const override { return m_name; }
    std::string& name() override { return m_name; }

    void appendItem(std::unique_ptr<ContentStreamItem_IF> item);
    /// Appends a U+2029 with styleIndex, or with 0 when the pools do not know that index (a
    /// style index from a damaged file). The reader calls it at the end of every "Para".
    void appendParagraphSeparator(int32_t styleIndex);

private:
    /// Forgets the remembered position (the list changed where it cannot be followed).
    void dropFinger() const { m_hasFinger = false; }
    void setFinger(ContentItemPosition position, std::size_t index) const;
    enum class FingerPlace { First, After, Elsewhere };
    /// Where the remembered position stands to [first, last), asked before they are erased.
    FingerPlace fingerPlace(ContentPosition first, ContentPosition last) const;
    /// Follows the remembered position over count items erased before next.
    void followErasure(FingerPlace place, ContentPosition next, std::size_t count);

    ContentItemList m_items;
    std::string m_name;
    std::size_t m_marks = 0;
    // The position last looked up, with its index: edits go to one place after another (typing,
    // its undo), so the next look-up walks from here rather than from an end of the list. Kept
    // across an insertion or erasure right at it, dropped at any other change of the list.
    mutable ContentItemPosition m_finger;
    mutable std::size_t m_fingerIndex = 0;
    mutable bool m_hasFinger = false;
};

/// Decodes UTF-8 text (a CESU-8 surrogate pair becomes one code point, malformed bytes U+FFFD)
/// and appends one plain code-point item per code point, with styleIndex and custom index 0.
void appendCodePointsFromUTF8(const std::string& utf8, ContentStream_IF& stream, int32_t styleIndex);

} // namespace Q7_NS
