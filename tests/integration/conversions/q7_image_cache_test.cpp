/*
 * Checks a cache of page thumbnails against a small in-memory data source. The fixture connects
 * the source and both signals before a test starts, but the cache stays empty until reload() is
 * called, so the tests that move, edit or remove items call it first. Results are read back in two
 * ways: item identities tell a moved item from a replaced one, and a list of reason numbers tells
 * which changes were announced. The numbers seen here are 0 for edits, 1 for insertions, 2 for
 * removals, 3 for moves and 10 for clearing.
 */
#include "integration/images/q7_image_cache.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

/// Pages named "P<n>" with a thumbnail each, except the indices listed as missing.
class Pages : public QCImageCacheDatasource {
public:
    std::size_t count = 6;
    // A listed index still counts in numberOfImagesInCache; its image comes back null, while its
    // title and subtitle are still given.
    std::set<std::size_t> missing;
    std::vector<QSize> requestedSizes;
    // Goes into the green part of the fill, so raising it gives the same page different pixels.
    int generation = 0;

    std::size_t numberOfImagesInCache(QCImageCache&) override { return count; }
    QImage imageWithSize(QCImageCache&, QSize size, std::size_t index) override
    {
        requestedSizes.push_back(size);
        if (missing.count(index))
            return QImage();
        QImage image(4, 4, QImage::Format_RGB32);
        // Red is ten times the index, so page 4 gets 40; the remainder keeps it within 0 to 255.
        image.fill(QColor(int(index * 10 % 256), generation, 0));
        return image;
    }
    QString titleForImageAtIndex(QCImageCache&, std::size_t index) override { return QStringLiteral("P%1").arg(index); }
    QString subtitleForImageAtIndex(QCImageCache&, std::size_t index) override
    {
        // Titles count from zero and subtitles from one: index 2 is "P2" and "page 3".
        return QStringLiteral("page %1").arg(index + 1);
    }
};

class ThumbnailCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache.setDataSource(&pages);
        QObject::connect(&cache, &QCImageCache::PWNotificationImageCacheChanged,
                         [this](unsigned reason) { reasons.push_back(reason); });
        QObject::connect(&cache, &QCImageCache::PWNotificationImageCacheReloaded, [this] { ++reloads; });
    }

    /// The items' identities in order.
    std::vector<QString> ids() const
    {
        std::vector<QString> out;
        for (const auto& item : cache.imageArray())
            out.push_back(item->imageUID());
        return out;
    }

    // Declared before the cache and so destroyed after it, because the cache is given a bare
    // pointer to it.
    Pages pages;
    QCImageCache cache;
    std::vector<unsigned> reasons;
    int reloads = 0;
};

TEST_F(ThumbnailCache, StartsEmptyAndReloadsFromItsDataSource)
{
    QCImageCache fresh;
    EXPECT_EQ(fresh.cacheSize(), 0u);
    EXPECT_EQ(fresh.imageSize(), QSize(200, 250));
    fresh.reload();
    EXPECT_EQ(fresh.cacheSize(), 0u);

    cache.reload();
    // A reload is told through its own signal and adds no reason number.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(reasons.empty());
    ASSERT_EQ(cache.cacheSize(), 6u);
    EXPECT_EQ(cache.rowCount(), 6);
    EXPECT_EQ(pages.requestedSizes.front(), QSize(200, 250));
    EXPECT_EQ(cache.data(cache.index(2), Qt::DisplayRole).toString(), QStringLiteral("P2"));
    EXPECT_EQ(cache.imageAtIndex(6), nullptr);
    EXPECT_EQ(cache.imageAtIndex(QCImageCache::kNotFound), nullptr);
}

TEST_F(ThumbnailCache, MovesReorderAsStatedAndAnnounceReasonThree)
{
    cache.reload();
    const std::vector<QString> before = ids();
    cache.moveImageAtIndex(5, 2, true);
    EXPECT_EQ(ids(), (std::vector<QString>{before[0], before[1], before[5], before[2], before[3], before[4]}));

    cache.reload();
    const std::vector<QString> again = ids();
    cache.moveImageAtIndex(2, 5, true);
    // Towards the end, the target is the place the item has afterwards: it ends at 5, and the
    // items from 3 to 5 move down by one.
    EXPECT_EQ(ids(), (std::vector<QString>{again[0], again[1], again[3], again[4], again[5], again[2]}));

    // Past the end nothing moves, yet the change is announced; an unknown index or no move at
    // all is not.
    const std::vector<QString> settled = ids();
    cache.moveImageAtIndex(2, 6, true);
    cache.moveImageAtIndex(9, 1, true);
    cache.moveImageAtIndex(3, 3, true);
    cache.moveImageAtIndex(QCImageCache::kNotFound, 1, true);
    cache.moveImageAtIndex(2, 4, false);
    // Seven moves give four announcements: the first two, the one past the end and the last, which
    // was made with false.
    EXPECT_EQ(reasons, (std::vector<unsigned>{3, 3, 3, 3}));
    EXPECT_EQ(ids(), (std::vector<QString>{settled[0], settled[1], settled[3], settled[4], settled[2], settled[5]}));
}

TEST_F(ThumbnailCache, TitlesFollowTheDataSourceWithoutNewIdentities)
{
    cache.reload();
    const QString id = cache.imageArray()[3]->imageUID();
    cache.removeImageAtIndex(0, true);
    QCImageBrowserViewObject* item = cache.imageAtIndex(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->imageUID(), id);
    // The title belongs to the position and not to the item: the former "P3" keeps its identity
    // but is "P2" once it stands at index 2.
    EXPECT_EQ(item->imageTitle(), QStringLiteral("P2"));
    EXPECT_EQ(item->imageSubtitle(), QStringLiteral("page 3"));
    EXPECT_EQ(reasons, std::vector<unsigned>{2});
}

TEST_F(ThumbnailCache, EditsMakeNewItemsWhereTheDataSourceHasAnImage)
{
    cache.reload();
    const std::vector<QString> before = ids();
    pages.generation = 1;
    pages.missing = {1};
    // Items 0 and 4 are replaced, item 1 keeps its old picture because the source has none now,
    // and 6 and 99 lie past the end.
    cache.editImagesAtIndexes({0, 1, 4, 6, 99}, true);
    const std::vector<QString> after = ids();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_NE(after[4], before[4]);
    EXPECT_EQ(after[5], before[5]);
    cache.editImageAtIndex(6, true);
    cache.editImagesAtIndexes({}, true);
    EXPECT_EQ(reasons, (std::vector<unsigned>{0, 0}));

    cache.editAllImagesAndNotify(true);
    EXPECT_EQ(ids()[1], before[1]);
    EXPECT_NE(ids()[2], before[2]);
}

TEST_F(ThumbnailCache, InsertAfterAMissingImageClosesUpAndStaleIndicesAreSkipped)
{
    pages.count = 3;
    cache.reload();
    pages.count = 6;
    pages.missing = {3};
    cache.insertImagesAtIndex(3, 3, true);
    // Pages 3, 4 and 5 are asked for and page 3 has no image, so pages 4 and 5 take positions 3
    // and 4.
    ASSERT_EQ(cache.cacheSize(), 5u);
    EXPECT_EQ(cache.imageArray()[3]->imageTitle(), QStringLiteral("P4"));
    EXPECT_EQ(cache.imageArray()[4]->imageTitle(), QStringLiteral("P5"));
    // From far beyond the end the item goes last.
    cache.insertImageAtIndex(40, true);
    EXPECT_EQ(cache.cacheSize(), 6u);

    // Index 1 is the one that exists, so the size drops from 6 to 5.
    cache.removeImagesAtIndexes({1, 17, QCImageCache::kNotFound}, true);
    EXPECT_EQ(cache.cacheSize(), 5u);
    EXPECT_EQ(reasons, (std::vector<unsigned>{1, 1, 2}));
}

TEST_F(ThumbnailCache, ClearAllAlwaysAnnouncesReasonTen)
{
    cache.clearAll();
    cache.reload();
    cache.clearAll();
    EXPECT_EQ(cache.cacheSize(), 0u);
    EXPECT_EQ(reasons, (std::vector<unsigned>{10, 10}));
}

TEST_F(ThumbnailCache, WithoutADataSourceOnlyNoticesAreSent)
{
    QCImageCache bare;
    std::vector<unsigned> bareReasons;
    QObject::connect(&bare, &QCImageCache::PWNotificationImageCacheChanged,
                     [&](unsigned reason) { bareReasons.push_back(reason); });
    bare.insertImageAtIndex(0, true);
    bare.editAllImagesAndNotify(true);
    bare.editImagesInRange(0, 3, true);
    bare.editImagesAtIndexes({0}, true);
    EXPECT_EQ(bare.cacheSize(), 0u);
    // The insertion leaves no reason 1, and the three edits together leave a single 0.
    EXPECT_EQ(bareReasons, std::vector<unsigned>{0});
}

TEST_F(ThumbnailCache, SameImageKeepsItsIdentityAnEqualCopyGetsANewOne)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QCImageBrowserViewObject item;
    item.setImage(image);
    const QString first = item.imageUID();
    EXPECT_EQ(first.size(), 36);
    item.setImage(image);
    EXPECT_EQ(item.imageUID(), first);
    // Built separately, so it shares no pixel data with the first image although the two compare
    // equal.
    QImage equal(2, 2, QImage::Format_RGB32);
    equal.fill(Qt::red);
    ASSERT_EQ(equal, image);
    item.setImage(equal);
    EXPECT_NE(item.imageUID(), first);
}

} // namespace
