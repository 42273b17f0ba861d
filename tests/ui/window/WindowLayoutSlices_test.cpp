// A Return typed at the start of a long story in the document window: the frame after the key
// shows the pages in view laid out anew while the rest of the story waits for the window's idle
// slices, and once they have run every line is the line a whole layout of the text gives.

#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowLayoutSlices.h"
#include "ui/window/long_story_window.h"

#include "book/pw_book.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_layout_viewers.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Q7_NS;

namespace {

using pw_test::Line;
using pw_test::linesOf;

TEST(WindowLayoutSlices, ReturnAtTheStartOfALongStoryShowsThePagesInViewAtOnceAndSettlesToAWholeLayout)
{
    constexpr int kPages = 12;
    pw_test::LongStoryWindow story(kPages, QSize(700, 800));
    ASSERT_TRUE(story.showActive());
    Document& document = story.document();
    Flow& flow = story.flow();
    DocWindowController& window = story.window();
    DocPresentationContext& context = story.context();
    DocViewHolder& view = story.view();
    story.caretAtStart();

    // The same text with the Return, laid out whole.
    std::unique_ptr<Document> twinBook = pw_book::makeBenchmarkBook(kPages);
    Flow& twin = pw_book::bookFlow(*twinBook);
    twin.resetLayout();
    twin.insertItem(twin.begin(), std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator,
                                                                     (*std::prev(twin.end()))->styleIndex(), 0));
    twin.relayout();
    const std::vector<Line> whole = linesOf(twin);

    const std::size_t before = flow.size();
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(flow.size(), before + 1) << "the key typed no paragraph mark";
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);

    // The frame after the key: the pages in view read as a whole layout reads them...
    const std::vector<const Spread*> shown = context.shownSpreads();
    ASSERT_FALSE(shown.empty());
    ASSERT_LT(shown.size(), static_cast<std::size_t>(kPages / 2));
    std::vector<const Spread*> twinShown;
    for (const Spread* spread : shown)
        for (std::size_t i = 0; i < document.getBodyPages().getSpreadCount(); ++i)
            if (&document.getBodyPages().getSpread(i) == spread)
                twinShown.push_back(&twinBook->getBodyPages().getSpread(i));
    const std::vector<Line> inView = linesOf(flow, &shown);
    ASSERT_GT(inView.size(), 20u);
    EXPECT_EQ(inView, linesOf(twin, &twinShown));
    // ...and the later pages are still waiting for their layout.
    EXPECT_TRUE(flow.layoutPending());
    EXPECT_NE(linesOf(flow), whole);
    EXPECT_TRUE(window.layoutSlices()->isScheduled());

    // The window's idle time lays out the rest, slice by slice.
    story.settle();
    ASSERT_FALSE(flow.layoutPending());
    EXPECT_EQ(linesOf(flow), whole);
    EXPECT_FALSE(flow.overflow());
    twin.flowContainers().clear();
}

// A pass's share of the budget moves halfway to the share that would have made the last slice
// take the aim, a little under the budget, and stays between a quarter of the budget and the
// whole.
TEST(WindowLayoutSlices, ThePassBudgetMovesHalfwayToTheShareThatFits)
{
    using namespace std::chrono_literals;
    using Duration = std::chrono::steady_clock::duration;
    static_assert(WindowLayoutSlices::kSliceBudget == 4ms);
    static_assert(WindowLayoutSlices::kSliceAim == 3750us);
    const struct {
        Duration share;
        Duration taken;
        Duration next;
    } cases[] = {{3750us, 3750us, 3750us}, {4ms, 4ms, 3875us},        {2ms, 4ms, 1937500ns},
                 {4ms, 8ms, 2937500ns},    {3ms, 2ms, 4ms},           {2ms, 3200us, 2171875ns},
                 {1ms, 100ms, 1ms},        {1500us, 6ms, 1218750ns},  {2ms, 0ms, 2ms}};
    for (const auto& c : cases) {
        EXPECT_EQ(WindowLayoutSlices::fittedPassBudget(c.share, c.taken), c.next)
            << std::chrono::duration<double, std::milli>(c.share).count() << " ms taking "
            << std::chrono::duration<double, std::milli>(c.taken).count() << " ms";
    }
}

// Slices run one after another with the last one's repair painted in between: a window slow to
// paint leaves the layout passes less of the budget, down to its floor, and still settles.
TEST(WindowLayoutSlices, APaintBetweenSlicesCountsAgainstTheBudget)
{
    constexpr int kPages = 60;
    pw_test::LongStoryWindow story(kPages, QSize(700, 800));
    ASSERT_TRUE(story.showActive());
    Flow& flow = story.flow();
    story.caretAtStart();
    QTest::keyClick(&story.view(), Qt::Key_Return);
    ASSERT_TRUE(flow.layoutPending());

    WindowLayoutSlices& slices = *story.window().layoutSlices();
    int run = 0;
    while (run < 16 && slices.runSlice()) {
        ++run;
        // A paint longer than the budget itself.
        std::this_thread::sleep_for(WindowLayoutSlices::kSliceBudget + std::chrono::milliseconds(1));
    }
    ASSERT_EQ(run, 16) << "the story settled before the budget could fall";
    EXPECT_EQ(slices.passBudget(), WindowLayoutSlices::kSliceBudget / 4);
    story.settle();
    EXPECT_FALSE(flow.layoutPending());
}

// The last container the window shows bounds what an edit lays out at once: it is the last of
// the story's containers on a spread in view, wherever the view stands in the book.
TEST(WindowLayoutSlices, TheLastContainerShownIsTheLastOfTheStoryOnTheSpreadsInView)
{
    constexpr int kPages = 12;
    pw_test::LongStoryWindow story(kPages, QSize(700, 800));
    ASSERT_TRUE(story.showActive());
    Flow& flow = story.flow();
    DocPresentationContext& context = story.context();
    const PageNumberContext& pages = PageNumberContext::instance();
    for (const int64_t page : {0, 5, 10, kPages - 1}) {
        context.gotoPage(page, kShowAtCurrentZoom);
        story.settle();
        const std::vector<const Spread*> shown = context.shownSpreads();
        ASSERT_FALSE(shown.empty()) << "page " << page;
        long expected = -1;
        const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
        for (std::size_t index = 0; index < containers.size(); ++index)
            if (std::find(shown.begin(), shown.end(), pages.spreadOf(*containers[index])) != shown.end())
                expected = static_cast<long>(index);
        ASSERT_GE(expected, 0) << "page " << page;
        EXPECT_EQ(lastShownContainer(flow), std::optional<long>(expected)) << "page " << page;
    }
}

TEST(WindowLayoutSlices, PageThumbnailsFollowTheSlicesToTheEndOfTheStory)
{
    constexpr int kPages = 12;
    pw_test::LongStoryWindow story(kPages, QSize(700, 800));
    ASSERT_TRUE(story.showActive());
    Document& document = story.document();
    Flow& flow = story.flow();
    DocViewHolder& view = story.view();
    story.caretAtStart();

    QCDocumentImageCache thumbnails(document, 0.2F, true);
    thumbnails.reload();
    const auto drawAll = [&thumbnails] {
        while (thumbnails.hasPendingImages())
            thumbnails.drawPendingImages(std::chrono::hours(1));
    };
    drawAll();

    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_TRUE(flow.layoutPending()) << "the later pages were laid out with the key";
    story.settle();
    ASSERT_FALSE(flow.layoutPending());
    drawAll();

    // Every thumbnail shows its spread as the settled layout draws it, the last pages too.
    const std::size_t spreads = document.getBodyPages().getSpreadCount();
    ASSERT_EQ(thumbnails.bodySpreadCache().imageArray().size(), spreads);
    for (std::size_t i = 0; i < spreads; ++i)
        EXPECT_TRUE(thumbnails.bodySpreadCache().imageArray()[i]->imageRepresentation() ==
                    thumbnails.drawSpreadImage(thumbnails.actualCachedImageSize(), i))
            << "the thumbnail of spread " << i << " shows an earlier layout";
}

} // namespace
