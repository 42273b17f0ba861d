/*
 * Keeps content items in a linked list of raw pointers that the stream owns and must delete
 * itself. Two pieces of bookkeeping travel with the list: the number of paragraph separators, and
 * the finger, one remembered position with its index, from which index lookups can start. Edits
 * keep the count exact and either adjust the finger or drop it when its index can no longer be
 * known. Cursors hold just a stream and a position and pass their edits on to the stream. The
 * decoder at the end appends one item per code point of UTF-8 text.
 */
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_release_queue.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/styles/q7_content_style_manager.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Q7_NS {

// ---- ContentStream_IF and its cursor ----

ContentPosition ContentStream_IF::eraseItem(ContentPosition position)
{
    // Takes ownership of the erased item and frees it when this function returns.
    ErasedContentItems dropped;
    return eraseItem(position, dropped);
}

ContentPosition ContentStream_IF::erase(ContentPosition first, ContentPosition last)
{
    ErasedContentItems dropped;
    return erase(first, last, dropped);
}

ContentStream_IF::ContentStreamCursor ContentStream_IF::cursorAt(ContentPosition position)
{
    return ContentStreamCursor(*this, position);
}

ContentStream_IF::ContentStreamCursor ContentStream_IF::cursorAtBegin()
{
    return ContentStreamCursor(*this, begin());
}

ContentStream_IF::ContentStreamCursor::ContentStreamCursor(ContentStream_IF& stream, ContentPosition position)
    : m_stream(&stream)
    , m_position(position)
{
}

std::unique_ptr<IterRO_IF<ContentStreamItem_IF*>> ContentStream_IF::ContentStreamCursor::clone() const
{
    return std::make_unique<ContentStreamCursor>(*this);
}

void ContentStream_IF::ContentStreamCursor::next()
{
    // At the end the cursor stays put, since a list position must not be advanced past it.
    if (m_position != m_stream->end())
        ++m_position;
}

void ContentStream_IF::ContentStreamCursor::previous()
{
    if (m_position != m_stream->begin())
        --m_position;
}

void ContentStream_IF::ContentStreamCursor::insert(ContentStreamItem_IF* const& item)
{
    // Ownership of the raw pointer passes to the stream here, so the caller must not delete the
    // item afterwards. The cursor stays on the item it was on, with the new one right before it.
    m_stream->insertItem(m_position, std::unique_ptr<ContentStreamItem_IF>(item));
}

void ContentStream_IF::ContentStreamCursor::remove()
{
    // The old position dies with the erased item, so the cursor moves on to the one returned, the
    // item that followed.
    m_position = m_stream->eraseItem(m_position);
}

void ContentStream_IF::ContentStreamCursor::remove(ErasedContentItems& removed)
{
    m_position = m_stream->eraseItem(m_position, removed);
}

void ContentStream_IF::ContentStreamCursor::eraseTo(const ContentStreamCursor& other)
{
    // The other cursor must be on the same stream, at or after this one. It stays valid, because
    // the item it stands on is not erased.
    m_position = m_stream->erase(m_position, other.m_position);
}

void ContentStream_IF::ContentStreamCursor::eraseTo(const ContentStreamCursor& other, ErasedContentItems& removed)
{
    m_position = m_stream->erase(m_position, other.m_position, removed);
}

void ContentStream_IF::ContentStreamCursor::insertRange(ContentItemPosition first, ContentItemPosition last)
{
    // The stream inserts clones of the range and returns the position it was given, so this cursor
    // ends up right after them.
    m_position = m_stream->insert(m_position, first, last);
}

// ---- ContentStream ----

ContentStream::ContentStream(Separator separator)
{
    if (separator == Separator::None)
        return;
    const auto style = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    appendItem(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, style, 0));
}

ContentStream::ContentStream(const ContentStream& other)
    : ContentStream_IF(other)
{
    assign(other);
}

ContentStream& ContentStream::operator=(const ContentStream& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

ContentStream::ContentStream(ContentStream&& other) noexcept
    : m_items(std::move(other.m_items))
    , m_name(std::move(other.m_name))
    , m_marks(std::exchange(other.m_marks, 0))
{
    // The items belong to this stream now. The source's finger would point at one of them, so it
    // is dropped as well.
    other.m_items.clear();
    other.dropFinger();
}

ContentStream& ContentStream::operator=(ContentStream&& other) noexcept
{
    if (this == &other)
        return *this;
    // Frees the items held so far and drops the finger, so the swap hands the source an empty
    // list.
    clear();
    m_items.swap(other.m_items);
    m_name = std::move(other.m_name);
    m_marks = std::exchange(other.m_marks, 0);
    other.dropFinger();
    return *this;
}

// With a queue installed, a stream of 65,535 items is still cleared here, while one of 65,536 is
// handed over and left empty.
ContentStream::~ContentStream()
{
    // Millions of items (an undone long paste leaving the history) go to the thread's release
    // queue, when it has one, to be freed over its idle turns instead of all at once here.
    if (!ContentReleaseQueue::deferRelease(*this))
        clear();
}

void ContentStream::persist(Archiver_IF& archiver) const
{
    archiver.writeParagraphs(m_items.begin(), m_items.end());
}

std::unique_ptr<ContentStream_IF> ContentStream::clone() const
{
    throw Q7NotImplementedError("ContentStream", "clone()", "not implemented yet");
}

void ContentStream::clear()
{
    // The list holds plain pointers, so each item has to be deleted as it is unlinked.
    m_items.clearAndDispose([](ContentStreamItem_IF* item) { delete item; });
    m_marks = 0;
    dropFinger();
}

// Returns the position of the new item. The finger survives an insertion at the end or directly
// before it; for any other place it is unknown whether the finger's index shifts, so it is
// dropped.
ContentPosition ContentStream::insertItem(ContentPosition position, std::unique_ptr<ContentStreamItem_IF> item)
{
    if (!item)
        throw Q7DomainError("ContentStream", "insertItem()", "no item");
    const ContentPosition inserted = m_items.insert(position, item.get());
    // Counted before release(), after which the pointer is null.
    if (item->isParagraphSeparator())
        ++m_marks;
    item.release();
    // The items before an insertion keep their indices; the remembered one moves up by one when
    // the insertion goes right before it.
    if (m_hasFinger && position != m_items.end() && position != m_finger)
        dropFinger();
    else if (m_hasFinger && position == m_finger)
        ++m_fingerIndex;
    return inserted;
}

// Inserts clones before the position and returns that same position, not the first clone. As
// cloning finishes before the list changes, the range may come from this very stream.
ContentPosition ContentStream::insert(ContentPosition position, ContentItemPosition first, ContentItemPosition last)
{
    // Clone everything first, so that a failing clone leaves the stream as it was.
    ContentItemList clones;
    std::size_t marks = 0;
    try {
        for (ContentItemPosition it = first; it != last; ++it) {
            clones.push_back((*it)->clone().release());
            marks += clones.back()->isParagraphSeparator() ? 1 : 0;
        }
    } catch (...) {
        clones.clearAndDispose([](ContentStreamItem_IF* item) { delete item; });
        throw;
    }
    // Taken before the splice, which leaves the list of clones empty.
    const std::size_t count = clones.size();
    m_items.splice(position, clones);
    m_marks += marks;
    // With the finger at index 10, three clones put right before it make its index 13.
    if (m_hasFinger && position != m_items.end() && position != m_finger)
        dropFinger();
    else if (m_hasFinger && position == m_finger)
        m_fingerIndex += count;
    return position;
}

// Moves the items over without cloning them, so positions on them stay valid but now belong to
// this stream. Returns the first item taken, or the given position when there was nothing to take.
ContentPosition ContentStream::takeAll(ContentPosition position, ContentStream& from)
{
    if (&from == this || from.m_items.empty())
        return position;
    // Size and first position are read now, because the source list is empty after the splice.
    const std::size_t count = from.m_items.size();
    const ContentPosition first = from.m_items.begin();
    m_items.splice(position, from.m_items);
    m_marks += std::exchange(from.m_marks, 0);
    from.dropFinger();
    if (m_hasFinger && position != m_items.end() && position != m_finger)
        dropFinger();
    else if (m_hasFinger && position == m_finger)
        m_fingerIndex += count;
    return first;
}

// Moves up to count items to the end of the other stream and returns the position after them. The
// position and firstIndex must name the same item; this is not checked, and both the clamping and
// the choice of walk rely on it.
ContentPosition ContentStream::takeRange(ContentPosition first, std::size_t firstIndex, std::size_t count,
                                         ContentStream& into)
{
    const std::size_t size = m_items.size();
    if (&into == this || count == 0 || firstIndex >= size)
        return first;
    // With 10 items, firstIndex 8 and count 5, only the last 2 are taken.
    count = std::min(count, size - firstIndex);
    const auto marksIn = [](ContentItemPosition from, ContentItemPosition to) {
        std::size_t marks = 0;
        for (; from != to; ++from)
            marks += (*from)->isParagraphSeparator() ? 1 : 0;
        return marks;
    };
    const std::size_t kept = size - count;
    // The finger may stand in the range that leaves, or after it with an index that changes.
    dropFinger();
    // Walks whichever part is shorter: for 100 of 1000 items the range, for 900 of them the 100
    // that stay.
    if (count <= kept) {
        const ContentPosition last = std::next(first, static_cast<std::ptrdiff_t>(count));
        const std::size_t marks = marksIn(first, last);
        into.m_items.splice(into.m_items.end(), m_items, first, last);
        m_marks -= marks;
        into.m_marks += marks;
        return last;
    }
    // Most of the stream goes: what stays is walked, never the range. A list's splice counts
    // the nodes it moves between two lists, so the whole list changes hands first and what
    // stays is moved back around the range, which then changes hands as a whole list. The
    // end position is the list's own and stays where it was.
    const std::size_t after = size - firstIndex - count;
    const ContentPosition last = std::prev(m_items.end(), static_cast<std::ptrdiff_t>(after));
    // Taking the whole stream makes both of these walks empty, so no item is visited.
    const std::size_t keptMarks = marksIn(m_items.begin(), first) + marksIn(last, m_items.end());
    ContentItemList whole;
    whole.swap(m_items);
    m_items.splice(m_items.end(), whole, whole.begin(), first);
    // With nothing after the range, last is the end of m_items rather than of whole, and so cannot
    // bound a splice out of whole.
    if (after > 0)
        m_items.splice(m_items.end(), whole, last, whole.end());
    into.m_items.splice(into.m_items.end(), whole);
    // The separators that leave are the total less those that stay, which spares counting them in
    // the long range.
    into.m_marks += m_marks - keptMarks;
    m_marks = keptMarks;
    return last;
}

ContentPosition ContentStream::eraseItem(ContentPosition position, ErasedContentItems& removed)
{
    if (position == m_items.end())
        return position;
    // A failure to grow the list leaves the item in the stream and nobody else owning it.
    removed.emplace_back(*position);
    m_marks -= (*position)->isParagraphSeparator() ? 1 : 0;
    // The finger is compared while the item is still linked; once it is erased, a finger on it is
    // no longer a usable position.
    const FingerPlace place = fingerPlace(position, std::next(position));
    const ContentPosition next = m_items.erase(position);
    followErasure(place, next, 1);
    return next;
}

ContentPosition ContentStream::erase(ContentPosition first, ContentPosition last, ErasedContentItems& removed)
{
    // Room first, so that no item is owned by both the stream and the list when growing fails.
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    // Growing to at least double keeps a series of small erasures into one list from reallocating
    // each time. With 6 of 8 places used and 3 items to come, it reserves max(9, 16) = 16.
    if (removed.capacity() - removed.size() < count)
        removed.reserve(std::max(removed.size() + count, 2 * removed.capacity()));
    for (ContentPosition it = first; it != last; ++it) {
        removed.emplace_back(*it);
        m_marks -= (*it)->isParagraphSeparator() ? 1 : 0;
    }
    const FingerPlace place = fingerPlace(first, last);
    // Only unlinks the items; the list of removed ones already owns them.
    const ContentPosition next = m_items.erase(first, last);
    followErasure(place, next, count);
    return next;
}

void ContentStream::pushBack(std::unique_ptr<ContentStreamItem_IF> item)
{
    insertItem(m_items.end(), std::move(item));
}

void ContentStream::pushFront(std::unique_ptr<ContentStreamItem_IF> item)
{
    insertItem(m_items.begin(), std::move(item));
}

void ContentStream::assign(const ContentStream_IF& other)
{
    if (&other == this)
        return;
    ContentItemList old;
    old.swap(m_items);
    m_marks = 0;
    // The finger points into the old list, and the append below would otherwise keep it.
    dropFinger();
    insert(m_items.end(), other.begin(), other.end());
    old.clearAndDispose([](ContentStreamItem_IF* item) { delete item; });
}

// Const because the finger only speeds up lookups. The end is not remembered, which is why an
// insertion there never needs to adjust the finger.
void ContentStream::setFinger(ContentItemPosition position, std::size_t index) const
{
    m_hasFinger = position != m_items.end();
    m_finger = position;
    m_fingerIndex = index;
}

// Has to be asked before the erasure. For an empty range starting at the finger it answers First,
// which followErasure leaves alone because the count is 0.
ContentStream::FingerPlace ContentStream::fingerPlace(ContentPosition first, ContentPosition last) const
{
    if (!m_hasFinger)
        return FingerPlace::Elsewhere;
    if (m_finger == first)
        return FingerPlace::First;
    return m_finger == last ? FingerPlace::After : FingerPlace::Elsewhere;
}

// Erasing indices 15 to 19 leaves 15 with the next item if the finger was at 15, and turns a
// finger at 20 into 15.
void ContentStream::followErasure(FingerPlace place, ContentPosition next, std::size_t count)
{
    // Erased itself, first of the erased items: the item after them takes its index. Right
    // after them: it moves down by their number. Anywhere else it may be gone or moved unseen.
    if (place == FingerPlace::First && count > 0)
        setFinger(next, m_fingerIndex);
    else if (place == FingerPlace::After)
        m_fingerIndex -= count;
    else if (count > 0)
        dropFinger();
}

ContentPosition ContentStream::iteratorAt(std::size_t n)
{
    const std::size_t size = m_items.size();
    if (n >= size)
        return m_items.end();
    // Walk from the nearest of the two ends and the remembered position.
    std::size_t from = 0;
    ContentPosition position = m_items.begin();
    std::size_t distance = n;
    // Of 1000 items, number 600 is 400 steps from the end but only 10 from a finger at 590, so the
    // walk starts there.
    if (size - n < distance) {
        from = size;
        position = m_items.end();
        distance = size - n;
    }
    if (m_hasFinger) {
        const std::size_t fromFinger = n > m_fingerIndex ? n - m_fingerIndex : m_fingerIndex - n;
        if (fromFinger < distance) {
            from = m_fingerIndex;
            // Erasing an empty range removes nothing; it turns the read-only finger into a
            // position that can be used for edits.
            position = m_items.erase(m_finger, m_finger);
        }
    }
    for (; from < n; ++from)
        ++position;
    for (; from > n; --from)
        --position;
    // Remembering the result makes a run of neighbouring lookups cost about a step each.
    setFinger(position, n);
    return position;
}

// The cost grows with the distance from the finger, or from the beginning when there is none. A
// position found becomes the new finger, so that later lookups nearby are short.
std::size_t ContentStream::indexOf(ContentItemPosition position) const
{
    if (position == m_items.end())
        return m_items.size();
    if (m_hasFinger) {
        // Outwards from the remembered position, both ways, until one way meets it.
        ContentItemPosition ahead = m_finger;
        ContentItemPosition behind = m_finger;
        std::size_t steps = 0;
        bool aheadOpen = true;
        bool behindOpen = true;
        while (aheadOpen || behindOpen) {
            // In round k, ahead stands k items after the finger and behind k items before it. With
            // the finger at 50, item 47 is met by behind when steps is 3, giving 50 - 3.
            if (aheadOpen) {
                if (ahead == position) {
                    setFinger(position, m_fingerIndex + steps);
                    return m_fingerIndex;
                }
                aheadOpen = ++ahead != m_items.end();
            }
            // In the first round behind is still the finger itself, which ahead has just tested.
            if (behindOpen && steps > 0 && behind == position) {
                setFinger(position, m_fingerIndex - steps);
                return m_fingerIndex;
            }
            if (behindOpen) {
                behindOpen = behind != m_items.begin();
                if (behindOpen)
                    --behind;
            }
            ++steps;
        }
        // Reached when both ways ran out without meeting the position.
        return m_items.size();
    }
    std::size_t index = 0;
    for (ContentItemPosition it = m_items.begin(); it != m_items.end(); ++it, ++index) {
        if (it == position) {
            setFinger(position, index);
            return index;
        }
    }
    return index;
}

void ContentStream::appendItem(std::unique_ptr<ContentStreamItem_IF> item)
{
    insertItem(m_items.end(), std::move(item));
}

void ContentStream::appendParagraphSeparator(int32_t styleIndex)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295. A style the manager
    // does not know falls back to 0.
    const bool known = styleIndex > 0
                       && ContentStyleManagerImpl::instance().hasCSParaStyle(static_cast<uint32_t>(styleIndex));
    appendItem(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, known ? styleIndex : 0, 0));
}

// ---- Decoding ----

namespace {

// A surrogate pair encoded as two three-byte sequences (CESU-8), as a platform string of
// UTF-16 units may arrive, becomes the four-byte form of the code point it stands for.
std::string joinEncodedSurrogatePairs(const std::string& utf8)
{
    // Plain char may be signed, and a negative value would never equal 0xED.
    auto byteAt = [&utf8](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    auto isSurrogate = [&](size_t i, unsigned char low, unsigned char high) {
        return i + 2 < utf8.size() && byteAt(i) == 0xED && byteAt(i + 1) >= low && byteAt(i + 1) <= high
               && (byteAt(i + 2) & 0xC0) == 0x80;
    };
    std::string joined;
    joined.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // Only a high half directly followed by a low half is joined. Anything else, a lone half
        // included, is copied one byte at a time.
        if (!(isSurrogate(i, 0xA0, 0xAF) && isSurrogate(i + 3, 0xB0, 0xBF))) {
            joined.push_back(utf8[i]);
            ++i;
            continue;
        }
        // ED A0 BD ED B8 80 gives high 0xD83D and low 0xDE00, hence 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600, written back as four bytes instead of six.
        const uint32_t high = 0xD000u | ((byteAt(i + 1) & 0x3Fu) << 6) | (byteAt(i + 2) & 0x3Fu);
        const uint32_t low = 0xD000u | ((byteAt(i + 4) & 0x3Fu) << 6) | (byteAt(i + 5) & 0x3Fu);
        const uint32_t codePoint = 0x10000u + ((high - 0xD800u) << 10) + (low - 0xDC00u);
        joined += encodeUTF8(CodepointString(1, static_cast<char32_t>(codePoint)));
        i += 6;
    }
    return joined;
}

} // namespace

// Pairs are joined before decoding, so that one becomes a single item and not two halves. Unlike
// appendTextRunItems, nothing is filtered here: separator and link code points are appended as
// they come.
void appendCodePointsFromUTF8(const std::string& utf8, ContentStream_IF& stream, int32_t styleIndex)
{
    for (char32_t codePoint : decodeUTF8(joinEncodedSurrogatePairs(utf8)))
        stream.pushBack(std::make_unique<CodePointCSItem>(static_cast<int32_t>(codePoint), styleIndex, 0));
}

} // namespace Q7_NS
