/*
 * Exercises the content stream, its cursor and its items by editing short texts and comparing the
 * result with expected strings, positions and counters. Helpers turn a string into a stream and
 * back, so a plain std::string can act as the model in the two randomised tests: each step makes
 * the same edit on both sides and then compares them. Ownership is checked through counters, one
 * for live test items and one for items whose values are kept aside. Those counters are static and
 * shared by the whole process, so a test either starts from zero live items or compares with a
 * baseline taken first. The item tests then cover cloning, layout expansion and UTF-8 decoding.
 */
#include "core_engine/document/q7_content_stream.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/document/document_test_support.h"
#include "support/content_items.h"
#include "support/recording_text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using pw_test::RecordingTextLayout;

// The log capture is opened before the stream is built, because the final check is that neither
// construction wrote a line. The style index has to be nonzero and also known to the style
// manager: a number alone would not show that the style was registered.
TEST(ContentStream, SeededStreamHoldsOneRegisteredParagraphMark)
{
    ScopedLogCapture log;
    const ContentStream seeded(ContentStream::Separator::Default);
    ASSERT_EQ(seeded.size(), 1u);
    const ContentStreamItem_IF& mark = **seeded.begin();
    EXPECT_TRUE(mark.isParagraphSeparator());
    EXPECT_NE(mark.styleIndex(), 0);
    EXPECT_TRUE(ContentStyleManagerImpl::instance().hasCSParaStyle(static_cast<uint32_t>(mark.styleIndex())));
    EXPECT_EQ(mark.customIndex(), 0);
    // A second stream finds the same pooled default instead of registering another.
    EXPECT_EQ((*ContentStream(ContentStream::Separator::Default).begin())->styleIndex(), mark.styleIndex());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(ContentStream().isEmpty());
}

// Inserting leaves the given position on the item it named, here 'y', so new text lands before it
// and the caller can go on using the same position. An empty range returns that position too and
// changes nothing.
TEST(ContentStream, InsertClonesARangeAndReturnsThePositionGiven)
{
    ContentStream source = streamOf("abc");
    ContentStream target = streamOf("xy");
    const ContentPosition y = std::next(target.begin());
    EXPECT_EQ(target.insert(y, source.begin(), source.begin()), y);
    EXPECT_EQ(textOf(target), "xy");
    EXPECT_EQ(target.insert(y, source.begin(), source.end()), y);
    EXPECT_EQ(textOf(target), "xabcy");
    EXPECT_NE(*std::next(target.begin()), *source.begin()); // clones, not the source's items
}

/// A code point that counts its live instances, so that a leaked or twice-deleted item shows
/// without a sanitizer.
class CountedItem : public ContentStreamItem_IF {
public:
    // Shared by all instances, so a test that reads absolute values needs no other counted item
    // alive when it starts.
    static inline int live = 0;

    explicit CountedItem(char c)
        : ContentStreamItem_IF(static_cast<unsigned char>(c), 0, 0, std::make_unique<Count>())
    {
    }

private:
    // An item adds no members: what it counts lives in its extras, which go with it.
    struct Count final : ContentItemExtrasOf<Count, CountedItem> {
        Count() { ++live; }
        // The base is default-constructed rather than copied, and the count goes up here as well.
        // Without this, a clone would lower the count on destruction without ever having raised
        // it.
        Count(const Count&) : ContentItemExtrasOf<Count, CountedItem>() { ++live; }
        ~Count() override { --live; }
        std::string className() const override { return "CountedItem"; }
    };
};

// Each code point is narrowed to a char, so this suits ASCII test text only. The items are read
// through their owners and stay owned by the list.
std::string codePointsOf(const ErasedContentItems& items)
{
    std::string text;
    for (const auto& item : items)
        text += static_cast<char>(item->getCodePoint());
    return text;
}

// Six counted items are followed through erasing with a list, reinserting and erasing without a
// list. The count must stay at six while the list holds the removed ones, and drop only when
// nobody keeps them.
TEST(ContentStream, ErasedItemsComeBackAsOwnersThatRestoreTheText)
{
    {
        ContentStream stream;
        for (char c : std::string("abcdef"))
            stream.pushBack(std::make_unique<CountedItem>(c));
        // The bare address is kept so that later checks can tell the same item from an equal copy.
        const ContentStreamItem_IF* const b = *std::next(stream.begin());

        ErasedContentItems removed;
        // The range is half open: positions 1 up to 4 take out b, c and d, and the returned
        // position names 'e'. The next call appends 'e' to the same list and returns 'f', which
        // gives "bcde" in text order.
        ContentPosition at = stream.erase(std::next(stream.begin()), std::next(stream.begin(), 4), removed);
        EXPECT_EQ((*at)->getCodePoint(), 'e');
        at = stream.eraseItem(at, removed);
        EXPECT_EQ((*at)->getCodePoint(), 'f');
        EXPECT_EQ(textOf(stream), "af");
        EXPECT_EQ(codePointsOf(removed), "bcde");
        EXPECT_EQ(removed.front().get(), b); // the items themselves, not copies
        EXPECT_EQ(CountedItem::live, 6);

        // Putting them back before the position the erase returned restores the text.
        for (std::unique_ptr<ContentStreamItem_IF>& item : removed)
            stream.insertItem(at, std::move(item));
        EXPECT_EQ(textOf(stream), "abcdef");
        EXPECT_EQ(*std::next(stream.begin()), b);
        EXPECT_EQ(CountedItem::live, 6);

        // A caller that keeps nothing leaves nothing behind.
        stream.erase(stream.begin(), std::next(stream.begin(), 2));
        const ContentPosition next = std::next(stream.begin());
        EXPECT_EQ(stream.eraseItem(stream.begin()), next);
        // Erasing at the end position is allowed and removes nothing. The count is therefore
        // three: six items, less two from the range and one from the single erase.
        EXPECT_EQ(stream.eraseItem(stream.end()), stream.end());
        EXPECT_EQ(textOf(stream), "def");
        EXPECT_EQ(CountedItem::live, 3);
    }
    // Read after the inner scope closes, so both the stream and the list of owners are gone. A
    // value above zero would mean a leak, one below zero a double deletion.
    EXPECT_EQ(CountedItem::live, 0);
}

// An index past the last item gives the end position instead of failing. In the other direction,
// the end and a position from another stream both give the size, so a result equal to the size
// does not tell a caller which of the two it was.
TEST(ContentStream, IndexingWalksAndStopsAtTheEnd)
{
    ContentStream stream = streamOf("abc");
    EXPECT_EQ((*stream.iteratorAt(1))->getCodePoint(), 'b');
    EXPECT_EQ(stream.iteratorAt(3), stream.end());
    EXPECT_EQ(stream.iteratorAt(99), stream.end());
    EXPECT_EQ(stream.indexOf(std::next(stream.begin(), 2)), 2u);
    EXPECT_EQ(stream.indexOf(stream.end()), 3u);
    ContentStream other = streamOf("z");
    EXPECT_EQ(stream.indexOf(other.begin()), 3u); // not in the stream
    EXPECT_EQ(ContentStream().indexOf(other.begin()), 0u);
}

TEST(ContentStream, IndexingAgreesWithAWalkFromTheStartAfterAnyEdits)
{
    // Look-ups remember where they landed; edits near and far from there, found by look-up or
    // by walking, must never leave a look-up answering another item.
    ContentStream stream = streamOf("abcdefghij");
    std::string model = "abcdefghij";
    // The fixed seed makes a failing run repeatable with the same standard library; the step
    // number in the messages then leads to the same edit.
    std::mt19937 random(77);
    // The bound is inclusive: pick(1) gives 0 or 1, and pick(model.size()) may give the size
    // itself, which stands for the end position. Choosing an existing item therefore needs size()
    // - 1 and a text that is not empty.
    const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
    // The position of index k, half the time through a look-up and half by a plain walk.
    const auto at = [&](std::size_t k) { return pick(1) == 0 ? stream.iteratorAt(k) : std::next(stream.begin(), static_cast<long>(k)); };
    for (int step = 0; step < 4000; ++step) {
        const char letter = static_cast<char>('a' + pick(25));
        // Draws 0 to 6, so the six numbered edits and the index check in the default branch are
        // equally likely.
        switch (pick(6)) {
        case 0: {
            const std::size_t k = pick(model.size());
            stream.insertItem(at(k), std::make_unique<CodePointCSItem>(letter, 0, 0));
            model.insert(k, 1, letter);
            break;
        }
        case 1: {
            // One to four copies of the same letter, inserted as clones, so the piece can go out
            // of scope at the end of the case.
            const ContentStream piece = streamOf(std::string(pick(3) + 1, letter));
            const std::size_t k = pick(model.size());
            stream.insert(at(k), piece.begin(), piece.end());
            model.insert(k, piece.size(), letter);
            break;
        }
        case 2:
            // With an empty text, size() - 1 would wrap round to a huge unsigned value, so the
            // step is skipped.
            if (!model.empty()) {
                const std::size_t k = pick(model.size() - 1);
                stream.eraseItem(at(k));
                model.erase(k, 1);
            }
            break;
        case 3: {
            const std::size_t first = pick(model.size());
            // Clamped to the text: with ten letters, first 9 and a draw of 4, last is min(10, 13)
            // = 10 and one item goes. A draw of 0, or first at the end, makes an empty range,
            // which must change nothing.
            const std::size_t last = std::min(model.size(), first + pick(4));
            const ContentPosition from = at(first);
            stream.erase(from, std::next(from, static_cast<long>(last - first)));
            model.erase(first, last - first);
            break;
        }
        case 4:
            stream.pushBack(std::make_unique<CodePointCSItem>(letter, 0, 0));
            model.push_back(letter);
            break;
        case 5:
            stream.pushFront(std::make_unique<CodePointCSItem>(letter, 0, 0));
            model.insert(model.begin(), letter);
            break;
        default: {
            const std::size_t k = pick(model.size());
            // The position comes from a plain walk, so the expected index does not depend on the
            // look-up being tested. When k equals the size, this asks for the index of the end.
            EXPECT_EQ(stream.indexOf(std::next(stream.begin(), static_cast<long>(k))), k);
            break;
        }
        }
        ASSERT_EQ(stream.size(), model.size());
        // These probes also move the remembered place around, so the next edit starts from a
        // different one. The item look-up is judged by its letter and the index look-up by a
        // walked position, so neither supplies the other's expected answer.
        for (int probe = 0; probe < 3 && !model.empty(); ++probe) {
            const std::size_t k = pick(model.size() - 1);
            ASSERT_EQ((*stream.iteratorAt(k))->getCodePoint(), model[k]) << "step " << step << " index " << k;
            ASSERT_EQ(stream.indexOf(std::next(stream.begin(), static_cast<long>(k))), k) << "step " << step;
        }
        // The comma keeps both cuts under the one condition. Stream and model must shrink
        // together, or the size check in the next step would fail.
        if (model.size() > 200)
            stream.erase(stream.iteratorAt(100), stream.end()), model.resize(100);
    }
    EXPECT_EQ(textOf(stream), model);
}

TEST(ContentStream, ParagraphMarkCountAndTakenRangesAgreeWithAModelAfterAnyEdits)
{
    // The count of paragraph marks is kept as items come and go, never found by a walk: every
    // kind of edit must leave it equal to a count over the text. Ranges taken out go to the end
    // of the other stream whichever side is walked, and the items that stay keep their positions.
    ContentStream stream = streamOf("ab|cd|ef|");
    std::string model = "ab|cd|ef|";
    ContentStream taken;
    std::string takenModel;
    std::mt19937 random(66);
    const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
    // Builds one to six characters, each a paragraph mark '|' with a chance of one in three, so
    // inserted pieces often carry several marks or none.
    const auto piece = [&] {
        std::string text;
        for (std::size_t n = pick(5) + 1; n > 0; --n)
            text += pick(2) == 0 ? '|' : static_cast<char>('a' + pick(25));
        return text;
    };
    const auto marks = [](const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')); };
    for (int step = 0; step < 3000; ++step) {
        // Drawn once for all the cases and possibly equal to the size. Cases that need an existing
        // item test for that themselves.
        const std::size_t k = pick(model.size());
        // Draws 0 to 6 while only 0 to 4 have their own case, so the range erase in the default
        // branch comes up twice as often as each of the others.
        switch (pick(6)) {
        case 0: {
            const std::string one = pick(1) == 0 ? "|" : "q";
            const ContentStream item = streamOf(one);
            // The item is cloned because the little stream keeps its own, which it frees at the
            // end of the case.
            stream.insertItem(stream.iteratorAt(k), (*item.begin())->clone());
            model.insert(k, one);
            break;
        }
        case 1: {
            const std::string text = piece();
            const ContentStream clones = streamOf(text);
            stream.insert(stream.iteratorAt(k), clones.begin(), clones.end());
            model.insert(k, text);
            break;
        }
        case 2: {
            const std::string text = piece();
            ContentStream moved = streamOf(text);
            // Moves the items over rather than cloning them. The source must be left with a mark
            // count of zero, since its marks now belong to the target.
            stream.takeAll(stream.iteratorAt(k), moved);
            EXPECT_EQ(moved.paragraphMarks(), 0u);
            model.insert(k, text);
            break;
        }
        case 3: {
            // Short ranges and ranges of most of the stream, so that both sides get walked.
            const std::size_t count = std::min(model.size() - k, pick(1) == 0 ? pick(3) : model.size());
            if (k == model.size())
                break;
            // For k = 0 there is no item before the range. The end position is then only a
            // placeholder, and the check below that uses it is skipped.
            const ContentPosition before = k == 0 ? stream.end() : std::prev(stream.iteratorAt(k));
            // The call takes the start both as a position and as its index k, and the two must
            // name the same place. The taken items are appended to the other stream, which is why
            // the model adds its substring at the end.
            const ContentPosition after = stream.takeRange(stream.iteratorAt(k), k, count, taken);
            // Once the range is gone, index k names the item that followed it, or the end, so a
            // fresh look-up must agree with the returned position.
            ASSERT_EQ(after, stream.iteratorAt(k)) << "the position after the range, step " << step;
            if (k > 0) {
                ASSERT_EQ(std::next(before), after) << "the item before the range stayed where it was";
            }
            takenModel += model.substr(k, count);
            model.erase(k, count);
            break;
        }
        case 4:
            if (k < model.size()) {
                stream.eraseItem(stream.iteratorAt(k));
                model.erase(k, 1);
            }
            break;
        default: {
            // Clamped so that at most four items go. If k is the end, both positions are the end
            // and nothing is erased.
            const std::size_t last = std::min(model.size(), k + pick(4));
            stream.erase(stream.iteratorAt(k), stream.iteratorAt(last));
            model.erase(k, last - k);
            break;
        }
        }
        // The text is compared first, so a wrong mark count in the next check points to the
        // bookkeeping and not to a wrong edit.
        ASSERT_EQ(textOf(stream), model) << "step " << step;
        ASSERT_EQ(stream.paragraphMarks(), marks(model)) << "step " << step;
        ASSERT_EQ(taken.paragraphMarks(), marks(takenModel)) << "step " << step;
        if (model.size() > 120) {
            stream.erase(stream.iteratorAt(60), stream.end());
            model.resize(60);
        }
        // Keeps the second text short and also tries clear(): the mark count has to return to
        // zero, or the next step's comparison with an empty model fails.
        if (takenModel.size() > 200) {
            taken.clear();
            takenModel.clear();
        }
    }
    EXPECT_EQ(textOf(taken), takenModel);
    // A move must carry the count along with the items and reset it in the source, while assigning
    // clones has to build the same count in the target.
    ContentStream moved(std::move(stream));
    EXPECT_EQ(moved.paragraphMarks(), marks(model));
    EXPECT_EQ(stream.paragraphMarks(), 0u); // NOLINT(bugprone-use-after-move): a moved-from stream is empty
    ContentStream assigned;
    assigned.assign(moved);
    EXPECT_EQ(assigned.paragraphMarks(), marks(model));
}

TEST(ContentStream, CopyingAndAssigningClone)
{
    ContentStream five = streamOf("abcde");
    // Going through a reference makes the next line a self-assignment. An implementation that
    // dropped its old items before cloning the source would lose the text here; assign() is given
    // the same test further down.
    const ContentStream& alias = five;
    five = alias;
    EXPECT_EQ(textOf(five), "abcde");
    const ContentStream three = streamOf("xyz");
    five = three;
    EXPECT_EQ(textOf(five), "xyz");
    EXPECT_NE(*five.begin(), *three.begin());
    five.assign(five);
    EXPECT_EQ(textOf(five), "xyz");
    const ContentStream copy(three);
    EXPECT_EQ(textOf(copy), "xyz");
    // Copies are made with the copy constructor or assign(). The stream's clone() is a call that
    // throws, so code must not rely on it.
    EXPECT_THROW(copy.clone(), Q7NotImplementedError);
}

TEST(ContentStream, ItemsKeepEveryFieldWhereverTheyAreLinked)
{
    // A code point is kept in the bits of the item's links that addresses leave free, so every
    // edit that relinks an item must leave it whole: code points of every plane, both halves.
    const std::vector<int32_t> codePoints = {0, 'a', 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x2029, 0xE667};
    using Fields = std::vector<std::array<int32_t, 3>>;
    const auto fieldsOf = [](const ContentStream& stream) {
        Fields fields;
        for (const ContentStreamItem_IF* item : stream)
            fields.push_back({item->getCodePoint(), item->styleIndex(), item->customIndex()});
        return fields;
    };
    ContentStream stream;
    Fields expected;
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        // Style and custom index differ from item to item, such as 1 and 101 for the first and 2
        // and 102 for the second, so a value taken from a neighbour or a mixed-up field would
        // show.
        const auto style = static_cast<int32_t>(i + 1);
        stream.pushBack(std::make_unique<CodePointCSItem>(codePoints[i], style, 100 + style));
        expected.push_back({codePoints[i], style, 100 + style});
    }
    ASSERT_EQ(fieldsOf(stream), expected);

    // Out and back in as an owner, moved to another stream and back, cloned, moved whole.
    ErasedContentItems removed;
    // Takes out items 2, 3 and 4 as owners, which leaves 0, 1, 5, 6 and 7. The next edit moves 0
    // and 1 to the other stream.
    stream.erase(stream.iteratorAt(2), stream.iteratorAt(5), removed);
    ContentStream other;
    stream.takeRange(stream.begin(), 0, 2, other);
    for (auto& item : removed)
        other.pushFront(std::move(item));
    stream.takeAll(stream.begin(), other);
    // Pushing 2, 3 and 4 to the front one after another reverses them, so the other stream reads
    // 4, 3, 2, 0, 1. Taking all of it in before the remaining 5, 6, 7 gives this order.
    const Fields relinked = {expected[4], expected[3], expected[2], expected[0], expected[1],
                             expected[5], expected[6], expected[7]};
    EXPECT_EQ(fieldsOf(stream), relinked);
    ContentStream copy(stream);
    EXPECT_EQ(fieldsOf(copy), relinked);
    const ContentStream moved(std::move(copy));
    EXPECT_EQ(fieldsOf(moved), relinked);

    // An item given another's value keeps its place and takes the value whole.
    auto& first = static_cast<ContentStreamItem_IF&>(**stream.begin());
    // Assignment must copy the values but not the links of the temporary, which belongs to no
    // stream. If links were copied too, the walk over the stream and its size would no longer
    // match.
    first = CodePointCSItem(0x10FFFE, 7, 8);
    Fields assigned = relinked;
    assigned[0] = {0x10FFFE, 7, 8};
    EXPECT_EQ(fieldsOf(stream), assigned);
    EXPECT_EQ(stream.size(), assigned.size());
}

TEST(ContentStream, ItemsKeepUnusualValuesAsideAndDropThemWithTheItem)
{
    // Common values live in the item's links; others (a large or negative style, any custom
    // index, a code point beyond Unicode from a damaged file) in a table beside the items.
    struct Case {
        int32_t codePoint;
        int32_t style;
        int32_t custom;
        bool aside;
    };
    // The rows sit on both sides of each limit: the last inline style and the first one beyond it,
    // and code point 0x1FFFFF inline against 0x200000 aside. Negative values go aside for each of
    // the three fields.
    const std::vector<Case> cases = {
        {'a', 0, 0, false},
        {0x10FFFF, CodePointCSItem::kInlineStyles - 1, 0, false},
        {0x1FFFFF, 3, 0, false},
        {'a', CodePointCSItem::kInlineStyles, 0, true},
        {'a', -1, 0, true},
        {'a', 0, 1, true},
        {'a', 0, -5, true},
        {0x200000, 0, 0, true},
        {-1, 0, 0, true},
        {INT32_MAX, INT32_MIN, INT32_MAX, true},
    };
    // The table is shared by all items in the process, so the checks below compare with this
    // starting number instead of with zero.
    const std::size_t asideBefore = CodePointCSItem::itemsKeptAside();
    {
        ContentStream stream;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.codePoint << " style " << c.style << " custom " << c.custom);
            auto item = std::make_unique<CodePointCSItem>(c.codePoint, c.style, c.custom);
            EXPECT_EQ(item->keepsValuesAside(), c.aside);
            stream.pushBack(std::move(item));
            const ContentStreamItem_IF& linked = **std::prev(stream.end());
            EXPECT_EQ(linked.getCodePoint(), c.codePoint);
            EXPECT_EQ(linked.styleIndex(), c.style);
            EXPECT_EQ(linked.customIndex(), c.custom);
            // Linking the next item rewrites this one's links: its values must survive that.
            stream.pushBack(std::make_unique<CodePointCSItem>('z', 1, 0));
            EXPECT_EQ(linked.getCodePoint(), c.codePoint);
            EXPECT_EQ(linked.styleIndex(), c.style);
        }
        // Seven of the ten rows are marked as kept aside. The 'z' items linked between them have
        // plain values and add nothing.
        EXPECT_EQ(CodePointCSItem::itemsKeptAside(), asideBefore + 7);

        // Values that change move an item between its links and the table, the others untouched.
        auto& item = static_cast<ContentStreamItem_IF&>(**stream.begin());
        item.setStyleIndex(5000);
        EXPECT_TRUE(item.keepsValuesAside());
        item.setCustomIndex(9);
        // Style 12 would fit inline again, but custom index 9 still needs the table, so the item
        // stays there. It moves back only when the custom index returns to 0 and no field is
        // unusual any more.
        item.setStyleIndex(12);
        EXPECT_TRUE(item.keepsValuesAside());
        EXPECT_EQ(item.customIndex(), 9);
        item.setCustomIndex(0);
        EXPECT_FALSE(item.keepsValuesAside());
        EXPECT_EQ(item.getCodePoint(), 'a');
        EXPECT_EQ(item.styleIndex(), 12);
        EXPECT_EQ(item.customIndex(), 0);
        EXPECT_EQ(CodePointCSItem::itemsKeptAside(), asideBefore + 7);

        // Copies and assignments take their own entries; an item given plain values drops its.
        const ContentStream copy(stream);
        // The copy holds its own seven entries next to the original's seven. Shared entries would
        // leave one stream without values once the other was freed.
        EXPECT_EQ(CodePointCSItem::itemsKeptAside(), asideBefore + 14);
        // Each row is followed by a 'z', so index 6 is the fourth row, the one with the first
        // style that does not fit inline. Giving it plain values takes the total from 14 to 13.
        auto& unusual = static_cast<ContentStreamItem_IF&>(**stream.iteratorAt(6));
        ASSERT_TRUE(unusual.keepsValuesAside());
        unusual = CodePointCSItem('b', 2, 0);
        EXPECT_FALSE(unusual.keepsValuesAside());
        EXPECT_EQ(unusual.getCodePoint(), 'b');
        EXPECT_EQ(CodePointCSItem::itemsKeptAside(), asideBefore + 13);
        // The first item became plain again above, so the new custom index 4 makes a fresh entry
        // and the total returns to 14.
        auto& plain = static_cast<ContentStreamItem_IF&>(**stream.begin());
        plain = CodePointCSItem('c', 0, 4);
        EXPECT_EQ(plain.customIndex(), 4);
        EXPECT_EQ(CodePointCSItem::itemsKeptAside(), asideBefore + 14);
    }
    EXPECT_EQ(CodePointCSItem::itemsKeptAside(), asideBefore);
}

// An unknown paragraph style is not an exception: the mark is still appended, gets style index 0,
// and an error is logged. A known index is kept as given.
TEST(ContentStream, UnknownParagraphStyleGivesTheDefault)
{
    ScopedLogCapture log;
    ContentStream stream;
    const auto known = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    stream.appendParagraphSeparator(known);
    stream.appendParagraphSeparator(987654);
    EXPECT_EQ((*stream.begin())->styleIndex(), known);
    EXPECT_EQ((*std::next(stream.begin()))->styleIndex(), 0);
    EXPECT_TRUE(log.contains("CodePointCSItem::CodePointCSItem(): ERROR: Creating PS with default style"));
}

// A cursor moved beyond either end stays where it is, so callers can step without testing first. A
// clone moves on its own and leaves the original cursor in place.
TEST(ContentStreamCursor, MovesWithinTheEnds)
{
    ContentStream stream = streamOf("ab");
    auto cursor = stream.cursorAtBegin();
    cursor.previous();
    EXPECT_TRUE(cursor.isAtFirst());
    cursor.next();
    cursor.next();
    EXPECT_TRUE(cursor.isAtEnd());
    cursor.next();
    EXPECT_TRUE(cursor.isAtEnd());
    auto copy = cursor.clone();
    copy->previous();
    EXPECT_EQ(copy->current()->getCodePoint(), 'b');
    EXPECT_TRUE(cursor.isAtEnd());
}

TEST(ContentStreamCursor, EditsKeepTheCursorOnItsItem)
{
    ContentStream stream = streamOf("ad");
    // The cursor starts on 'd' and must still name it after both insertions, which turn "ad" first
    // into "abd" and then into "abcd".
    auto cursor = stream.cursorAt(std::next(stream.begin()));
    cursor.insert(new CodePointCSItem('b', 0, 0));
    EXPECT_EQ(cursor.current()->getCodePoint(), 'd'); // typing goes before the cursor
    ContentStream cd = streamOf("c");
    cursor.insertRange(cd.begin(), cd.end());
    EXPECT_EQ(textOf(stream), "abcd");
    EXPECT_EQ(cursor.current()->getCodePoint(), 'd');

    cursor.first();
    ErasedContentItems removed;
    cursor.remove(removed);
    EXPECT_EQ(cursor.current()->getCodePoint(), 'b');
    // The second cursor marks an exclusive end: b and c go, while 'd' stays and becomes the
    // cursor's item. The list still holds the 'a' removed before, so it reads "abc".
    auto end = stream.cursorAt(std::prev(stream.end()));
    cursor.eraseTo(end, removed);
    EXPECT_EQ(textOf(stream), "d");
    EXPECT_EQ(codePointsOf(removed), "abc");
    EXPECT_EQ(cursor.position(), stream.begin());

    cursor.insertRange(cd.begin(), cd.end());
    cursor.first();
    cursor.remove();
    EXPECT_EQ(textOf(stream), "d");
    // Erasing up to the end position removes the last item as well, so a cursor can empty the
    // stream.
    cursor.eraseTo(stream.cursorAt(stream.end()));
    EXPECT_TRUE(stream.isEmpty());
}

// An item of any kind is its links alone: what a page number or a link adds lies aside, goes
// with the item whichever class it is dropped through, and a kind that would add members of
// its own (which the one pool and the item's delete could not give back) is refused.
TEST(ContentStreamItems, EveryKindIsItsLinksAloneAndTakesWhatItAddsAlongWhenDropped)
{
    static_assert(sizeof(ContentStreamItem_IF) == sizeof(ContentItemLink));
    const std::size_t asideBefore = ContentStreamItem_IF::itemsKeptAside();
    {
        ContentStream stream;
        stream.pushBack(std::make_unique<PageNumberCSItem>(3, 0));
        stream.pushBack(std::make_unique<PWHyperlinkCSItem>("Docs", "https://example.org", 4, 0));
        stream.pushBack(std::make_unique<CodePointCSItem>('a', 1, 0));
        // The page number and the link have one entry each; the plain 'a' has none.
        EXPECT_EQ(ContentStreamItem_IF::itemsKeptAside(), asideBefore + 2);
        // The link is owned through a pointer to the plain character class, so resetting it below
        // checks that the extras are released even when the item is dropped through another class.
        std::unique_ptr<CodePointCSItem> asPlain(new PWHyperlinkCSItem("x", "https://example.org/x", 0, 0));
        std::unique_ptr<ContentStreamItem_IF> copied = (*stream.begin())->clone();
        EXPECT_EQ(copied->getClassName(), "PageNumberCSItem");
        EXPECT_NE(PageNumberCSItem::from(copied.get()), nullptr);
        EXPECT_EQ(PWHyperlinkCSItem::from(copied.get()), nullptr);
        EXPECT_EQ(PageNumberCSItem::from(*std::next(stream.begin())), nullptr);
        // Four entries: two in the stream, one for the separately owned link and one for the page
        // number's clone. Dropping the last two must bring the number back to two.
        EXPECT_EQ(ContentStreamItem_IF::itemsKeptAside(), asideBefore + 4);
        asPlain.reset();
        copied.reset();
        EXPECT_EQ(ContentStreamItem_IF::itemsKeptAside(), asideBefore + 2);
        // A plain character that happens to hold a special code point is no special item.
        const CodePointCSItem lookalike(ContentStreamItem_IF::kHyperlinkCodePoint, 0, 0);
        EXPECT_TRUE(lookalike.isPlainCharacter());
        EXPECT_EQ(PWHyperlinkCSItem::from(&lookalike), nullptr);
    }
    EXPECT_EQ(ContentStreamItem_IF::itemsKeptAside(), asideBefore);

    // Adds a data member and so outgrows the size that items share. Creating one has to throw
    // instead of yielding an item.
    struct WithMembers : FakeContentItem {
        WithMembers() : FakeContentItem('m', 0) {}
        std::int64_t extra = 0;
    };
    EXPECT_THROW(std::make_unique<WithMembers>(), Q7ProgramError);
}

TEST(ContentStreamItems, ClonesKeepEveryField)
{
    PageNumberCSItem page(4, 7);
    RecordingTextLayout layout;
    Flow flow(1);
    ExpandedItems out;
    ContentStream holder;
    // The expansion runs first because nothing else here gives the page number its flow. Without
    // it, the check on the clone's flow would have no pointer to compare.
    page.expand(holder.end(), out, layout.addFlowContainer(&flow, 3));
    auto pageClone = page.clone();
    EXPECT_EQ(pageClone->getClassName(), "PageNumberCSItem");
    EXPECT_EQ(PageNumberCSItem::from(pageClone.get())->flow(), &flow);
    EXPECT_EQ(pageClone->styleIndex(), 4);
    EXPECT_EQ(pageClone->customIndex(), 7);

    const PWHyperlinkCSItem link("Docs", "https://example.org/?a=1&b=2", 5, 6);
    auto linkClone = link.clone();
    const auto& copied = *PWHyperlinkCSItem::from(linkClone.get());
    EXPECT_EQ(copied.url(), link.url());
    EXPECT_EQ(copied.displayText(), "Docs");
    EXPECT_EQ(copied.getCodePoint(), ContentStreamItem_IF::kHyperlinkCodePoint);
    EXPECT_EQ(copied.customIndex(), 6);

    const CodePointCSItem plain('q', 2, 9);
    // Asks for one interface that a plain character supports and one id that it does not, then
    // checks the plain defaults: an id with all bits set, and no writing of its own, unlike the
    // link.
    EXPECT_TRUE(plain.supports(ContentStreamItem_IF::kLayoutExpansionInterfaceId));
    EXPECT_FALSE(plain.supports(14));
    EXPECT_EQ(plain.getID(), 0xFFFFFFFFu);
    EXPECT_FALSE(plain.writesItself());
    EXPECT_TRUE(link.writesItself());
}

TEST(ContentStreamItems, PageNumbersExpandToThePageTheyLandOn)
{
    struct Case {
        const char* name;
        long page;
        bool master;
        std::u32string text;
        int generated;
    };
    // Page 0 and a missing page (-1) both show a single space instead of a number. On a master
    // spread the page number 7 is ignored and the placeholder character appears, not marked as
    // generated.
    const Case cases[] = {
        {"page 12", 12, false, U"12", 1},
        {"page 0", 0, false, U" ", 1},
        {"no page", -1, false, U" ", 1},
        {"master spread", 7, true, U"\uE666", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTextLayout layout;
        Flow flow(1);
        flow.pushBack(std::make_unique<PageNumberCSItem>(3, 8));
        // Taken from the end, so the test does not depend on what a new flow may already contain.
        const ContentPosition self = std::prev(flow.end());
        ExpandedItems out;
        getLayoutExpansion(**self)->expand(self, out, layout.addFlowContainer(&flow, c.page, c.master));
        ASSERT_EQ(out.size(), c.text.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const PWExpandedCSItem& record = *out[i];
            EXPECT_EQ(record.source, self);
            EXPECT_EQ(record.generated, c.generated);
            // The records of one item are numbered from 0 and each carries the total: page 12
            // gives index 0 and 1, both with count 2.
            EXPECT_EQ(record.index, static_cast<int64_t>(i));
            EXPECT_EQ(record.count, static_cast<int64_t>(out.size()));
            // A record without an item of its own stands for the source item, so whoever reads the
            // records has to fall back to the item at the source position.
            const ContentStreamItem_IF& shown = record.item ? *record.item : **self;
            EXPECT_EQ(shown.getCodePoint(), static_cast<int32_t>(c.text[i]));
            EXPECT_EQ(shown.styleIndex(), 3);
            EXPECT_EQ(shown.customIndex(), 8);
        }
        EXPECT_TRUE(flow.hasPageNumbers());
        EXPECT_EQ(flow.pageNumberItems().count(PageNumberCSItem::from(*self)), 1u);
    }
}

TEST(ContentStreamItems, LinksExpandToTheirDisplayText)
{
    ContentStream stream;
    // The literal is split because 'c' is a hexadecimal digit and would otherwise be read as part
    // of the escape before it. The text is four bytes long but three characters, hence three
    // records.
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("a\xC3\xA9" "c", "https://example.org", 4, 5));
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("", "https://example.org", 4, 5));
    ExpandedItems out;
    getLayoutExpansion(**stream.begin())->expand(stream.begin(), out, nullptr);
    ASSERT_EQ(out.size(), 3u);
    const std::u32string expected = U"a\u00E9c";
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->generated, 1);
        EXPECT_EQ(out[i]->count, 3);
        EXPECT_EQ(out[i]->item->getCodePoint(), static_cast<int32_t>(expected[i]));
        EXPECT_EQ(out[i]->item->styleIndex(), 4);
        // The generated characters take over the link's style 4 but not its custom index 5.
        EXPECT_EQ(out[i]->item->customIndex(), 0);
    }
    out.clear();
    getLayoutExpansion(**std::next(stream.begin()))->expand(std::next(stream.begin()), out, nullptr);
    // A link with empty display text yields no records at all, not even a placeholder, so callers
    // must accept an expansion that adds nothing.
    EXPECT_TRUE(out.empty());
    getLayoutExpansion(**std::next(stream.begin()))->expand(std::next(stream.begin()), out, nullptr);
}

// Every kind of item is reached through the one shared expansion, which works on the item at
// the position it is given: a plain code point lays out as itself, each item by its own rule,
// and an item whose extras say nothing of layout (one that only writes itself) as itself too.
TEST(ContentStreamItems, TheSharedExpansionExpandsTheItemAtItsPosition)
{
    ContentStream stream;
    stream.pushBack(std::make_unique<CodePointCSItem>('q', 2, 9));
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("xy", "https://example.org", 4, 0));
    stream.pushBack(std::make_unique<FakeContentItem>('z', 1));
    const ContentPosition plain = stream.begin();
    const ContentPosition link = std::next(plain);
    const ContentPosition selfWriting = std::next(link);

    LayoutExpansion_IF* expansion = getLayoutExpansion(**plain);
    ASSERT_NE(expansion, nullptr);
    ExpandedItems out;
    expansion->expand(plain, out, nullptr);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->source, plain);
    EXPECT_EQ(out[0]->generated, 0);
    EXPECT_EQ(out[0]->count, 1);
    // A null item together with generated 0 means that the source item is laid out as it is, with
    // no copy made.
    EXPECT_EQ(out[0]->item, nullptr);

    // The expansion follows the position, not the item it was asked for.
    out.clear();
    getLayoutExpansion(**plain)->expand(link, out, nullptr);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]->item->getCodePoint(), 'y');
    EXPECT_EQ(out[1]->source, link);

    out.clear();
    stream.pushBack(std::make_unique<FakeContentItem>('w', 1, 0, /*writesItself=*/true));
    const ContentPosition writer = std::prev(stream.end());
    ASSERT_TRUE((*writer)->writesItself());
    // Runs over one item built without the flag for writing itself and one built with it; both
    // must give a single record that refers back to the source.
    for (const ContentPosition at : {selfWriting, writer}) {
        out.clear();
        expansion->expand(at, out, nullptr);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->source, at);
        EXPECT_EQ(out[0]->item, nullptr);
    }
}

TEST(AppendCodePointsFromUTF8, DecodesAndJoinsEncodedSurrogatePairs)
{
    ContentStream stream;
    // "x", U+1F600 as a CESU-8 surrogate pair, U+00E9, then a stray byte.
    appendCodePointsFromUTF8("x\xED\xA0\xBD\xED\xB8\x80\xC3\xA9\xFF", stream, 6);
    std::u32string decoded;
    for (const ContentStreamItem_IF* item : std::as_const(stream)) {
        decoded.push_back(static_cast<char32_t>(item->getCodePoint()));
        EXPECT_EQ(item->styleIndex(), 6);
        EXPECT_EQ(item->customIndex(), 0);
    }
    // The pair D83D and DE00 joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one item instead
    // of two. The stray byte becomes U+FFFD, so bad input leaves a visible mark and does not stop
    // the decoding.
    EXPECT_EQ(decoded, U"x\U0001F600\u00E9\uFFFD");
    appendCodePointsFromUTF8("", stream, 6);
    // Still the four items from the first call: an empty string appends nothing.
    EXPECT_EQ(stream.size(), 4u);
}

} // namespace
} // namespace Q7_NS::test
