#include "support/content_items.h"

#include "core_engine/foundation/q7_content_item_list.h"
#include "core_engine/foundation/q7_exception.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Owns the items; the lists of a test only order them. Declared before any list, so that the
/// lists (which unlink what they still hold) go first.
class ContentItemListTest : public ::testing::Test {
protected:
    FakeContentItem* make(char32_t codePoint)
    {
        m_items.push_back(std::make_unique<FakeContentItem>(codePoint, 0));
        return m_items.back().get();
    }
    void fill(ContentItemList& list, const std::string& text)
    {
        for (char c : text)
            list.push_back(make(static_cast<char32_t>(c)));
    }
    /// The code points forwards, and checked against the walk backwards and the size.
    static std::string text(const ContentItemList& list)
    {
        std::string forwards;
        for (ContentStreamItem_IF* item : list)
            forwards.push_back(static_cast<char>(item->getCodePoint()));
        std::string backwards;
        for (auto it = list.end(); it != list.begin();)
            backwards.insert(backwards.begin(), static_cast<char>((*--it)->getCodePoint()));
        EXPECT_EQ(forwards, backwards);
        EXPECT_EQ(forwards.size(), list.size());
        return forwards;
    }

    std::vector<std::unique_ptr<FakeContentItem>> m_items;
};

TEST_F(ContentItemListTest, AnItemLiesInOneListAtATime)
{
    ContentItemList first;
    ContentItemList second;
    fill(first, "ab");
    ContentStreamItem_IF* a = first.front();
    EXPECT_THROW(second.push_back(a), Q7ProgramError);
    EXPECT_THROW(first.push_back(a), Q7ProgramError);
    EXPECT_THROW(second.push_back(nullptr), Q7ProgramError);
    EXPECT_EQ(text(first), "ab");
    EXPECT_EQ(text(second), "");

    // Taken out, it may go elsewhere; a copy never shares its place.
    first.erase(first.begin());
    EXPECT_FALSE(a->isLinked());
    second.push_back(a);
    const FakeContentItem copy(*static_cast<FakeContentItem*>(a));
    EXPECT_FALSE(copy.isLinked());
    EXPECT_EQ(text(first), "b");
    EXPECT_EQ(text(second), "a");

    // Assigning a value to a listed item keeps it where it lies.
    *static_cast<FakeContentItem*>(first.front()) = FakeContentItem(U'z', 3);
    EXPECT_EQ(text(first), "z");
    EXPECT_EQ(first.front()->styleIndex(), 3);
    EXPECT_EQ(text(second), "a");
}

TEST_F(ContentItemListTest, PositionsFollowTheirItemsThroughEditsAndSplices)
{
    ContentItemList list;
    fill(list, "abcdef");
    const ContentItemList::iterator c = std::next(list.begin(), 2);
    const ContentItemList::const_iterator e = std::next(list.cbegin(), 4);
    EXPECT_TRUE(c != e);
    EXPECT_TRUE(std::next(c, 2) == e);

    list.insert(c, make('X'));
    list.erase(list.begin());
    EXPECT_EQ(text(list), "bXcdef");
    EXPECT_EQ((*c)->getCodePoint(), 'c');

    // Within the list: [c, e) goes to the front.
    list.splice(list.begin(), list, c, e);
    EXPECT_EQ(text(list), "cdbXef");
    // To another list: the range (now "cdbX") is counted there and here.
    ContentItemList other;
    fill(other, "12");
    other.splice(std::next(other.begin()), list, c, e);
    EXPECT_EQ(text(list), "ef");
    EXPECT_EQ(text(other), "1cdbX2");
    EXPECT_EQ((*std::next(other.begin()))->getCodePoint(), 'c');
    // Everything at once, and from an empty list nothing.
    list.splice(list.end(), other);
    EXPECT_EQ(text(list), "ef1cdbX2");
    EXPECT_EQ(text(other), "");
    list.splice(list.begin(), other);
    EXPECT_EQ(text(list), "ef1cdbX2");
    const ContentItemList::iterator two = std::prev(list.end());
    EXPECT_TRUE(list.erase(c, two) == two);
    EXPECT_EQ(text(list), "ef12");
}

TEST_F(ContentItemListTest, SwapAndMoveKeepEachListsEnd)
{
    ContentItemList a;
    ContentItemList b;
    fill(a, "abc");
    const ContentItemList::iterator aEnd = a.end();
    const ContentItemList::iterator first = a.begin();
    a.swap(b);
    EXPECT_EQ(text(a), "");
    EXPECT_EQ(text(b), "abc");
    EXPECT_TRUE(a.end() == aEnd);
    EXPECT_TRUE(b.begin() == first);
    EXPECT_TRUE(std::next(first, 3) == b.end());

    ContentItemList moved(std::move(b));
    EXPECT_EQ(text(moved), "abc");
    EXPECT_EQ(text(b), "");
    fill(a, "xy");
    moved = std::move(a);
    EXPECT_EQ(text(moved), "xy");
    EXPECT_FALSE((*first)->isLinked()); // the items it held before are let go
}

TEST_F(ContentItemListTest, ClearingUnlinksOrHandsOverEveryItem)
{
    ContentItemList list;
    fill(list, "abc");
    std::vector<ContentStreamItem_IF*> items(list.begin(), list.end());
    ASSERT_FALSE(items.empty());
    list.clear();
    EXPECT_EQ(text(list), "");
    for (ContentStreamItem_IF* item : items)
        EXPECT_FALSE(item->isLinked());

    for (ContentStreamItem_IF* item : items)
        list.push_back(item);
    std::string disposed;
    list.clearAndDispose([&disposed](ContentStreamItem_IF* item) {
        EXPECT_FALSE(item->isLinked());
        disposed.push_back(static_cast<char>(item->getCodePoint()));
    });
    EXPECT_EQ(disposed, "abc");
    EXPECT_EQ(text(list), "");
    list.push_back(items.front());
    EXPECT_EQ(text(list), "a");
}

} // namespace
} // namespace Q7_NS::test
