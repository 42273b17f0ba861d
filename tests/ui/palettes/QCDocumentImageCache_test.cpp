/*
 * Checks the cache that keeps one thumbnail per body spread of a document: sizes and titles, which
 * of them a change redraws, and that the pictures match both a whole drawing and an exported PDF.
 * Drawing is done in slices: a change leaves spreads waiting, and drawPendingImages draws bands of
 * rows until its time budget is used up, replacing a picture once its last band is done. Changes
 * are mostly made by hand: the document is altered, its last-change record written, the observers
 * notified and the record cleared. Inserting, removing or moving spreads can also schedule a full
 * reload.
 */
#include "ui/palettes/QCDocumentImageCache.h"

#include "support/commands.h"
#include "support/qt_test_application.h"
#include "thumbnail_pdf_likeness.h"

#include "book/pw_book.h"
#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_page_context_if.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/pdf/q7_pdf_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

// An hour, so that in practice a slice ends for want of work and not of time.
constexpr std::chrono::microseconds kNoLimit{std::chrono::hours(1)};
/// A budget of nothing: each slice draws one band of the fewest rows.
constexpr std::chrono::microseconds kOneBand{0};

/// Draws every waiting thumbnail, in slices of the budget; how many were drawn.
std::size_t drainDrawing(QCDocumentImageCache& cache, std::chrono::microseconds budget = kNoLimit)
{
    // A slice may finish no thumbnail and return 0, so the loop goes by what is still waiting and
    // not by the count.
    std::size_t drawn = 0;
    while (cache.hasPendingImages())
        drawn += cache.drawPendingImages(budget);
    return drawn;
}

/// As a command would: the record written, the observers told, the record cleared.
void commandDone(Document& document)
{
    // The order matters: observers read the record while they are notified, so clearing it first
    // would leave them nothing to act on, and leaving it would add this change to the next.
    document.notifyDocumentCommandDone();
    document.getLastChange().clear();
}

/// The book's text laid out, when the engine has a text layout.
void layOutText(Document& book)
{
    if (!textLayout())
        return;
    Flow& flow = pw_book::bookFlow(book);
    flow.resetLayout();
    flow.relayout();
}

std::vector<QString> texts(QCDocumentImageCache& cache, bool subtitles)
{
    std::vector<QString> result;
    for (std::size_t i = 0; i < cache.numberOfImagesInCache(cache.bodySpreadCache()); ++i)
        result.push_back(subtitles ? cache.subtitleForImageAtIndex(cache.bodySpreadCache(), i)
                                   : cache.titleForImageAtIndex(cache.bodySpreadCache(), i));
    return result;
}

TEST(DocumentImageCache, ThumbnailsShrinkAsTheDocumentGrows)
{
    pw_test::qtTestApplication();
    // Single A4 pages: 595.3 by 841.9 points, the height the longer side.
    const struct {
        uint64_t pages;
        int32_t permitted;
    } cases[] = {{1, 400}, {50, 400}, {51, 300}, {100, 300}, {101, 200}, {200, 200}, {201, 150}, {400, 150}, {401, 100}};
    // Page counts on both sides of each bound: the limit drops after 50, 100, 200 and 400 pages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        Document document(210.0, 297.0, c.pages, 1, false);
        QCDocumentImageCache cache(document, 0.5F, false);
        EXPECT_EQ(cache.maxPermittedGreaterImageDimension(), c.permitted);
        EXPECT_NEAR(cache.maxCachedImageSize().height(), c.permitted, 1e-3);
        EXPECT_NEAR(cache.minCachedImageSize().height(), 50.0, 1e-3);
        EXPECT_NEAR(cache.maxCachedImageSize().width() / cache.maxCachedImageSize().height(), 210.0 / 297.0, 1e-6);
        // Scale 0.5 lies halfway between the smallest height, 50, and the permitted one: 225 for
        // 400, 75 for 100. The half added before the cast rounds to the nearest pixel.
        const double half = (c.permitted + 50.0) / 2.0;
        EXPECT_EQ(cache.actualCachedImageSize().height(), static_cast<int>(half + 0.5));
        EXPECT_EQ(cache.bodySpreadCache().imageSize(), cache.actualCachedImageSize());
    }
    // Facing pages: the spread is two pages wide, which makes the width the longer side.
    Document facing(210.0, 297.0, 6, 1, true);
    QCDocumentImageCache cache(facing, 1.0F, false);
    // Two A4 pages side by side are 1190.55 by 841.89 points. With the width scaled to 400 the
    // height is 282.86, rounded to 283.
    EXPECT_NEAR(cache.documentSpreadSize().width(), 2 * 210.0 * 72.0 / 25.4, 1e-9);
    EXPECT_EQ(cache.actualCachedImageSize().width(), 400);
    EXPECT_EQ(cache.actualCachedImageSize().height(), 283);
}

TEST(DocumentImageCache, ScaleFactorsAreClampedExceptWhenDerivedFromAWidth)
{
    pw_test::qtTestApplication();
    Document document(210.0, 297.0, 3, 1, false);
    QCDocumentImageCache below(document, -0.5F, false);
    EXPECT_EQ(below.imageScaleFactor(), 0.0F);
    below.setImageScaleFactor(1.7F);
    EXPECT_EQ(below.imageScaleFactor(), 1.0F);
    EXPECT_EQ(below.actualCachedImageSize().height(), 400);
    const auto widest = static_cast<float>(below.maxCachedImageSize().width());
    // A width past the largest gives a factor above 1, unclamped; clamping takes place when the
    // factor is set.
    EXPECT_GT(below.getScaleFactorForImageWidth(widest + 10.0F), 1.0F);
    EXPECT_NEAR(below.getScaleFactorForImageWidth(widest), 1.0F, 1e-5);
}

TEST(DocumentImageCache, TitlesAndSubtitlesNameTheSpreadsAndTheirPages)
{
    pw_test::qtTestApplication();
    // With facing pages the first page stands alone and the others pair up, so 5 pages end on a
    // full spread while a sixth stands alone again. Single-sided spreads are named as pages and
    // have no subtitle.
    const struct {
        uint64_t pages;
        bool facing;
        std::vector<QString> titles;
        std::vector<QString> subtitles;
    } cases[] = {
        {5, true, {"Spread 1", "Spread 2", "Spread 3"}, {"Page 1", "Pages 2,3", "Pages 4,5"}},
        {6, true, {"Spread 1", "Spread 2", "Spread 3", "Spread 4"}, {"Page 1", "Pages 2,3", "Pages 4,5", "Page 6"}},
        {3, false, {"Page 1", "Page 2", "Page 3"}, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        Document document(210.0, 297.0, c.pages, 1, c.facing);
        QCDocumentImageCache cache(document, 0.0F, false);
        EXPECT_EQ(texts(cache, false), c.titles);
        EXPECT_EQ(texts(cache, true), c.subtitles);
    }
}

TEST(DocumentImageCache, OnePageSpreadsAreGreyInTheirEmptyHalfAndTwoPageSpreadsShowTheSpine)
{
    pw_test::qtTestApplication();
    Document document(210.0, 297.0, 6, 1, true);
    QCDocumentImageCache cache(document, 0.0F, false);
    const QSize size(100, 70);
    const QRgb grey = qRgb(102, 102, 102);
    const QRgb white = qRgb(255, 255, 255);
    // Spread 0 holds page 1 in its right half, spread 3 holds page 6 in its left; the two sampled
    // columns, 10 and 90, fall well inside the halves.
    const struct {
        std::size_t spread;
        QRgb left;
        QRgb right;
    } cases[] = {{0, grey, white}, {1, white, white}, {3, white, grey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spread);
        const QImage image = cache.drawSpreadImage(size, c.spread);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.pixel(10, 35), c.left);
        EXPECT_EQ(image.pixel(90, 35), c.right);
        // The spine: one dark column in the middle of a two-page spread only.
        const QColor spine = image.pixelColor(50, 35);
        // The bound of 100 lies just under the 102 of the grey, so an empty half under the middle
        // column is not taken for a spine.
        EXPECT_EQ(spine.red() < 100, c.spread == 1) << spine.red();
    }
}

/// A single-sided book of ten pages with a graphic on each, observed by a filled cache.
struct Repairs : ::testing::Test {
    // Starts with all ten thumbnails drawn and nothing waiting, so that what a test drains later
    // comes from its own change.
    Repairs()
    {
        cache.reload();
        drainDrawing(cache);
    }

    QApplication& application = pw_test::qtTestApplication();
    // Declared before the cache, which refers to the document and so must be destroyed before it.
    std::unique_ptr<Document> document = pw_book::makeBenchmarkBook(10, 10);
    QCDocumentImageCache cache{*document, 0.3F, true};
};

TEST_F(Repairs, EditsRedrawOnlyTheSpreadsTheyTouchedAndKeepThePicturesMeanwhile)
{
    EXPECT_EQ(cache.spreadsDrawn(), 10U);
    // QImage gives a changed or newly drawn picture another cacheKey, while copies share it. The
    // key therefore tells a redraw even when the pixels come out the same.
    const qint64 before = cache.bodySpreadCache().imageArray()[4]->imageRepresentation().cacheKey();
    document->getLastChange().addEditedBodySpread(4);
    document->getLastChange().addEditedBodySpread(6);
    commandDone(*document);
    // Until its turn comes a thumbnail shows what it showed before.
    EXPECT_EQ(cache.bodySpreadCache().imageArray()[4]->imageRepresentation().cacheKey(), before);
    EXPECT_EQ(drainDrawing(cache), 2U);
    EXPECT_NE(cache.bodySpreadCache().imageArray()[4]->imageRepresentation().cacheKey(), before);

    // An edited master redraws the spreads that use it: master 1 is behind all ten here, while
    // masters 0 and 2 cause one redraw each.
    const struct {
        uint64_t master;
        std::size_t redrawn;
    } masters[] = {{0, 1}, {2, 1}, {1, 10}};
    for (const auto& m : masters) {
        SCOPED_TRACE(m.master);
        document->getLastChange().addEditedMasterSpread(m.master);
        commandDone(*document);
        EXPECT_EQ(drainDrawing(cache), m.redrawn);
    }
    EXPECT_FALSE(cache.isReloadScheduled());
}

TEST_F(Repairs, InsertionsDrawTheNewSpreadsAtOnceAndReloadOnceHalfASecondAfterTheLastChange)
{
    PageManager& body = document->getBodyPages();
    // The pages are changed before the record is written; both insertions are recorded as one, two
    // spreads from index 3.
    body.insertSpreadWithPages(3, 1);
    body.insertSpreadWithPages(3, 1);
    ASSERT_EQ(body.getSpreadCount(), 12U);
    document->getLastChange().insertBodySpreads(3, 2);
    commandDone(*document);
    EXPECT_EQ(cache.bodySpreadCache().cacheSize(), 12U);
    EXPECT_EQ(drainDrawing(cache), 2U);
    EXPECT_TRUE(cache.isReloadScheduled());

    // A second structural change within the half second postpones the reload.
    QTest::qWait(400);
    // At about 400 ms the move restarts the wait, so the reload is due near 900 ms instead of 500.
    // The check at about 600 ms tells the two apart.
    body.moveSpread(0, 5);
    document->getLastChange().moveBodySpread(0, 5);
    commandDone(*document);
    EXPECT_EQ(drainDrawing(cache), 0U);
    // Past the first change's half second, well before the second's.
    QTest::qWait(200);
    EXPECT_TRUE(cache.isReloadScheduled());
    EXPECT_EQ(cache.bodySpreadCache().cacheSize(), 12U);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !cache.isReloadScheduled(); }, 1000));
    // The reload queues all twelve thumbnails, not just those that changed.
    EXPECT_EQ(drainDrawing(cache), 12U);
}

TEST_F(Repairs, RemovalsDrawNothingUntilTheReload)
{
    PageManager& body = document->getBodyPages();
    // The spreads are taken out first, as the command does, then the record is read.
    const std::unique_ptr<Spread> second = body.detachSpread(2);
    // Index 2 again: the first removal moved the following spread down into its place. Both are
    // kept until the end of the test by their pointers.
    const std::unique_ptr<Spread> third = body.detachSpread(2);
    document->getLastChange().removeBodySpreads(2, 2);
    commandDone(*document);
    EXPECT_EQ(cache.bodySpreadCache().cacheSize(), 8U);
    // The remaining eight are numbered afresh at once, though no picture has been redrawn yet.
    EXPECT_EQ(texts(cache, false).back(), "Page 8");
    EXPECT_EQ(drainDrawing(cache), 0U);
    EXPECT_TRUE(cache.isReloadScheduled());
}

TEST_F(Repairs, CrossingASizeBoundRedrawsEverythingAtTheNewSize)
{
    auto big = std::make_unique<Document>(210.0, 297.0, 50, 1, false);
    QCDocumentImageCache bigCache(*big, 1.0F, true);
    bigCache.reload();
    drainDrawing(bigCache);
    EXPECT_EQ(bigCache.actualCachedImageSize().height(), 400);
    // The 51st page crosses the bound at 50, so the permitted size falls from 400 to 300 and the
    // old pictures no longer fit. All 51 are queued by the notification itself, and no later
    // reload is scheduled.
    big->getBodyPages().insertSpreadWithPages(50, 1);
    big->getLastChange().insertBodySpreads(50, 1);
    big->notifyDocumentCommandDone();
    EXPECT_EQ(bigCache.actualCachedImageSize().height(), 300);
    EXPECT_EQ(bigCache.bodySpreadCache().cacheSize(), 51U);
    EXPECT_EQ(drainDrawing(bigCache), 51U);
    EXPECT_FALSE(bigCache.isReloadScheduled());
}

/// The page context the engine installed, failing to draw text frames once armed.
class FailingPageContext final : public PageContext_IF {
public:
    // Takes shared ownership of the context in use and forwards to it; with none installed the
    // answers are false, -1 and false.
    explicit FailingPageContext(std::shared_ptr<PageContext_IF> installed) : m_installed(std::move(installed)) {}

    bool isOnMasterSpread(const LE_IF& node) const override { return m_installed && m_installed->isOnMasterSpread(node); }
    int64_t pageNumberOf(const LE_IF& node) const override { return m_installed ? m_installed->pageNumberOf(node) : -1; }
    bool portrayWithBodyPageNumber(LEFlowContainer_IF& container, StyledView_IF& view, const PWLocation& location,
                                   const PortrayContext& context, bool cull) override
    {
        // Armed part way through a thumbnail, so that the exception comes after some bands have
        // been drawn.
        if (armed)
            throw std::runtime_error("the frame cannot be drawn");
        return m_installed && m_installed->portrayWithBodyPageNumber(container, view, location, context, cull);
    }

    bool armed = false;

private:
    std::shared_ptr<PageContext_IF> m_installed;
};

TEST_F(Repairs, AThumbnailThatFailsHalfDrawnKeepsItsPictureAndTheOthersAreStillDrawn)
{
    // Text frames ask the page context how to draw once their text is laid out.
    ASSERT_NE(textLayout(), nullptr);
    layOutText(*document);
    auto failing = std::make_shared<FailingPageContext>(PageContextSeam::installed());
    // Held in a named variable: a temporary would be gone by the end of the statement, before
    // anything is drawn.
    const PageContextSeam::Scoped scoped(failing);
    const qint64 fourth = cache.bodySpreadCache().imageArray()[4]->imageRepresentation().cacheKey();
    const qint64 sixth = cache.bodySpreadCache().imageArray()[6]->imageRepresentation().cacheKey();
    document->getLastChange().addEditedBodySpread(4);
    document->getLastChange().addEditedBodySpread(6);
    commandDone(*document);
    // The first band is drawn while the context still works, which puts spread 4 in progress.
    EXPECT_EQ(cache.drawPendingImages(kOneBand), 0U);
    ASSERT_EQ(cache.spreadInProgress(), 4U);
    // Drawing fails at the first band that reaches the text frame below the top margin.
    failing->armed = true;
    std::size_t bands = 0;
    // Ends when the failure makes the cache give up spread 4; the cap of 1000 keeps a cache that
    // retries from looping for ever. More than one band shows that some rows were drawn before the
    // exception.
    while (cache.spreadInProgress() == 4U && bands < 1000) {
        EXPECT_EQ(cache.drawPendingImages(kOneBand), 0U);
        ++bands;
    }
    EXPECT_GT(bands, 1U);
    EXPECT_EQ(cache.spreadInProgress(), std::nullopt);
    failing->armed = false;
    // Just spread 6 is left: the failed spread is not queued again and keeps its old picture.
    EXPECT_EQ(drainDrawing(cache), 1U);
    EXPECT_EQ(cache.bodySpreadCache().imageArray()[4]->imageRepresentation().cacheKey(), fourth);
    EXPECT_NE(cache.bodySpreadCache().imageArray()[6]->imageRepresentation().cacheKey(), sixth);
}

TEST_F(Repairs, ACacheThatDoesNotObserveIsNotRepaired)
{
    QCDocumentImageCache quiet(*document, 0.3F, false);
    quiet.reload();
    drainDrawing(quiet);
    document->getLastChange().addEditedMasterSpread(1);
    commandDone(*document);
    // Both caches belong to the document that was notified, but the one constructed with false
    // does not listen and has nothing waiting.
    EXPECT_EQ(drainDrawing(quiet), 0U);
    EXPECT_EQ(drainDrawing(cache), 10U);
}

/// Converts pictures off the main thread for the scope, as the desktop program does.
struct ScopedAsynchronousConversions {
    // The switch is global, so the destructor must turn it off even when a failed assertion leaves
    // the test early. Copying is forbidden, as the first copy destroyed would end the mode for the
    // rest.
    ScopedAsynchronousConversions() { ImageConversions::setAsynchronous(true); }
    ~ScopedAsynchronousConversions() { ImageConversions::setAsynchronous(false); }
    ScopedAsynchronousConversions(const ScopedAsynchronousConversions&) = delete;
    ScopedAsynchronousConversions& operator=(const ScopedAsynchronousConversions&) = delete;
};

TEST_F(Repairs, APictureThatFinishesConvertingReplacesItsPlaceholderInTheThumbnailsThatShowIt)
{
    PW_REQUIRE_TOOL("gs");
    const ScopedAsynchronousConversions asynchronous;
    // Ghostscript counts a while before it paints, so that the thumbnails are drawn with the
    // placeholder first.
    const std::string slowBox = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 1 40000000 { pop } for\n"
                                "0 0 72 36 rectfill showpage\n%%EOF\n";
    // Placed once on body spread 3 and once on master 1, which shows on all body spreads; spread 5
    // is taken to look at it.
    const struct {
        bool master;
        unsigned long spread;
        /// A body spread that shows the picture.
        std::size_t shown;
    } places[] = {{false, 3, 3}, {true, 1, 5}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.master ? "on a master" : "on a body spread");
        std::unique_ptr<RenderImage_IF> image =
            makeVectorImage(ImageConversion::Kind::EPS, std::vector<uint8_t>(slowBox.begin(), slowBox.end()));
        // Fetched before the image is moved into the graphic, and shared, so the state can still
        // be watched afterwards. The cast to a reference throws if the image is not one that
        // converts.
        const std::shared_ptr<ImageConversion> conversion = dynamic_cast<ConvertingImage&>(*image).conversion();
        auto graphics = std::make_unique<ClipboardGraphics>();
        graphics->addGraphic(makeImageDE(std::move(image), PWExtents(100, 100)));
        document->executeCommand(SelectionCMD_AppendGraphicCollection::createDocCMD(
            std::make_unique<ClipboardGraphicCollection>(std::move(graphics)), document.get(), place.master,
            place.spread));
        drainDrawing(cache);
        const QSize size = cache.actualCachedImageSize();
        const auto thumbnail = [this](std::size_t spread) {
            return cache.bodySpreadCache().imageArray()[spread]->imageRepresentation();
        };
        // If the conversion had already ended, the thumbnail could have been drawn with the real
        // picture and the rest would prove nothing.
        ASSERT_EQ(conversion->state(), ImageConversion::State::Running) << "the test needs a slower picture";
        const QImage withPlaceholder = thumbnail(place.shown);
        EXPECT_EQ(withPlaceholder, cache.drawSpreadImage(size, place.shown)) << "the placeholder is shown meanwhile";
        // Spread 7 has no picture in the first case, so its key must not change there; in the
        // second the master puts the picture on it too, hence the condition below.
        const qint64 elsewhere = thumbnail(7).cacheKey();

        ASSERT_TRUE(QTest::qWaitFor([&] { return conversion->state() != ImageConversion::State::Running; }, 60000));
        ASSERT_EQ(conversion->state(), ImageConversion::State::Finished);
        // The end is told on the loop's next turn; the thumbnails are drawn on the turns after.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !cache.hasPendingImages() && thumbnail(place.shown) != withPlaceholder; }, 5000))
            << "the thumbnail still shows the placeholder";
        EXPECT_EQ(thumbnail(place.shown), cache.drawSpreadImage(size, place.shown));
        if (!place.master) {
            EXPECT_EQ(thumbnail(7).cacheKey(), elsewhere) << "a spread without the picture is left alone";
        }
        // Takes the picture out again so that the second place starts from the same document.
        ASSERT_NE(document->undo(), nullptr);
        drainDrawing(cache);
    }
}

TEST_F(Repairs, VisibleThumbnailsAreDrawnFirstAndASliceKeepsToItsBudget)
{
    cache.reload();
    // Both ends belong to the range: 7 and then 8 are drawn before the others.
    cache.setVisibleRange(7, 8);
    for (std::size_t spread : {7U, 8U}) {
        SCOPED_TRACE(spread);
        const qint64 before = cache.bodySpreadCache().imageArray()[spread]->imageRepresentation().cacheKey();
        // A budget of nothing still draws one band of rows per slice, of the first visible
        // thumbnail, which shows what it showed before until its last band is drawn.
        std::size_t slices = 1;
        // slices begins at 1 to count the slice that ends the loop, the one that finishes the
        // thumbnail and returns a nonzero count.
        while (cache.drawPendingImages(kOneBand) == 0) {
            ASSERT_EQ(cache.spreadInProgress(), spread);
            EXPECT_EQ(cache.bodySpreadCache().imageArray()[spread]->imageRepresentation().cacheKey(), before);
            ++slices;
        }
        const int height = cache.actualCachedImageSize().height();
        // Rows divided by band height, rounded up: 100 rows in bands of 30 would take 4 slices,
        // the last with 10 rows.
        EXPECT_EQ(slices, std::size_t(height + QCDocumentImageCache::kMinimumBandRows - 1) /
                              QCDocumentImageCache::kMinimumBandRows);
        EXPECT_EQ(cache.bodySpreadCache().imageArray()[spread]->imageRepresentation(),
                  cache.drawSpreadImage(cache.actualCachedImageSize(), spread));
    }
    // The rest is drawn between events without being asked.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !cache.hasPendingImages(); }, 5000));
}

/// Each thumbnail shown equals the spread drawn whole now.
void expectThumbnailsOfTheDocumentAsItIs(QCDocumentImageCache& cache)
{
    const auto& items = cache.bodySpreadCache().imageArray();
    ASSERT_EQ(items.size(), cache.numberOfImagesInCache(cache.bodySpreadCache()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->imageRepresentation(), cache.drawSpreadImage(cache.actualCachedImageSize(), i));
    }
}

/// A rectangle `width` by `height` millimetres, outlined `strokeWidth` wide, filled or not.
std::unique_ptr<DEGraphic> framedRectangle(double width, double height, double strokeWidth, bool filled)
{
    std::unique_ptr<DEGraphic> graphic =
        makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(width, height)), false));
    // Works on a copy of the style, which takes effect when it is set again.
    GraphicStyle style = graphic->getGraphicStyle();
    style.has_fill = filled;
    style.has_stroke = true;
    style.stroke_width = strokeWidth;
    graphic->setGraphicStyle(style);
    return graphic;
}

/// A dark rectangle across the top of the page at `index`, where a thumbnail's first bands lie.
void coverTopOfPage(Document& document, int64_t index)
{
    std::unique_ptr<DEGraphic> graphic = framedRectangle(150.0, 40.0, 3.0, true);
    Page& page = document.getBodyPages().getPage(index);
    // Heights grow upwards: 252 plus the rectangle's 40 reaches 292 of the page's 297 mm. The
    // offset is added to the page's own position.
    graphic->setLocation(PWLocation(page.position + PWPosition(30.0, 252.0), PWOrientation(0.0)));
    page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
}

TEST(DocumentImageCache, ACommandBetweenTwoBandsOfAThumbnailLeavesItShowingTheDocumentAfterTheCommand)
{
    pw_test::qtTestApplication();
    // Each command changes the document and writes the record that commandDone then announces.
    // With an insertion at 2 the spread being drawn moves from 4 to 5; with the first two removed
    // it moves to 2, so the index in progress no longer names the same page.
    const struct {
        const char* name;
        std::function<void(Document&)> command;
    } cases[] = {
        {"the spread being drawn edited",
         [](Document& d) {
             coverTopOfPage(d, 4);
             d.getLastChange().addEditedBodySpread(4);
         }},
        {"another spread edited",
         [](Document& d) {
             coverTopOfPage(d, 1);
             d.getLastChange().addEditedBodySpread(1);
         }},
        {"a spread inserted before it",
         [](Document& d) {
             d.getBodyPages().insertSpreadWithPages(2, 1);
             coverTopOfPage(d, 2);
             d.getLastChange().insertBodySpreads(2, 1);
         }},
        {"the spreads before it removed",
         [](Document& d) {
             const std::unique_ptr<Spread> first = d.getBodyPages().detachSpread(0);
             const std::unique_ptr<Spread> second = d.getBodyPages().detachSpread(0);
             d.getLastChange().removeBodySpreads(0, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Document> document = pw_book::makeBenchmarkBook(10, 10);
        QCDocumentImageCache cache(*document, 0.3F, true);
        // Makes spread 4 the first to be drawn, so that two slices leave it partly drawn when the
        // command comes.
        cache.setVisibleRange(4, 4);
        cache.reload();
        // The top rows of spread 4 are drawn from the document before the command.
        EXPECT_EQ(cache.drawPendingImages(kOneBand), 0U);
        EXPECT_EQ(cache.drawPendingImages(kOneBand), 0U);
        ASSERT_EQ(cache.spreadInProgress(), 4U);
        c.command(*document);
        commandDone(*document);
        // No thumbnail shown from here on is partly of the document before the command.
        const auto& items = cache.bodySpreadCache().imageArray();
        // Keys of the pictures on show after the command. A key that changes later marks a new
        // picture, which must equal the spread drawn whole at that moment; a mix of rows from
        // before and after the command would differ.
        std::vector<qint64> shown;
        for (const auto& item : items)
            shown.push_back(item->imageRepresentation().cacheKey());
        while (cache.hasPendingImages()) {
            if (cache.drawPendingImages(kOneBand) == 0)
                continue;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const QImage image = items[i]->imageRepresentation();
                if (image.cacheKey() == shown[i])
                    continue;
                shown[i] = image.cacheKey();
                EXPECT_EQ(image, cache.drawSpreadImage(cache.actualCachedImageSize(), i)) << "spread " << i;
            }
        }
        expectThumbnailsOfTheDocumentAsItIs(cache);
    }
}

using pw_test::compareWithPDFPage;
using pw_test::expectAlike;
using pw_test::havePdftoppm;

TEST(DocumentImageCache, AThumbnailMatchesTheSameSpreadExportedAsPDF)
{
    pw_test::qtTestApplication();
    if (!havePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the thumbnail is not compared with the PDF";
    // Three pages of text with two framed rectangles in the bottom margin of each.
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(3, 6);
    layOutText(*book);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("book.pdf");
    ASSERT_TRUE(exportPagesToPDF(*book, pdf.toStdString()).ok);
    QCDocumentImageCache cache(*book, 1.0F, false);
    const QSize size = cache.actualCachedImageSize();
    // Spreads count from 0 and PDF pages from 1, so spread 1 is page 2; the numbers after the page
    // are the columns compared, here the full width.
    expectAlike(compareWithPDFPage(cache.drawSpreadImage(size, 1), pdf, 2, 0, size.width()), 0.1);
}

/// A facing-pages document of five pages with a large framed rectangle placed differently on
/// each page, so that a page drawn in the wrong half or place shows.
std::unique_ptr<Document> facingShapes()
{
    auto document = std::make_unique<Document>(210.0, 297.0, 5, 1, true);
    PageManager& body = document->getBodyPages();
    for (int64_t p = 0; p < 5; ++p) {
        std::unique_ptr<DEGraphic> graphic = framedRectangle(80.0, 60.0, 5.0, false);
        Page& page = body.getPage(p);
        // Moves 20 mm right and 35 mm up for each page: page 0 has it at 20, 40 and page 4 at 100,
        // 180, still inside 210 by 297 with its 80 by 60 size.
        const PWPosition at(page.position.x + 20.0 + 20.0 * double(p), page.position.y + 40.0 + 35.0 * double(p));
        graphic->setLocation(PWLocation(at, PWOrientation(0.0)));
        page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }
    return document;
}

TEST(DocumentImageCache, SpreadThumbnailsMatchTheReaderSpreadsExportedAsPDF)
{
    pw_test::qtTestApplication();
    if (!havePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the thumbnails are not compared with the PDF";
    std::unique_ptr<Document> document = facingShapes();
    QTemporaryDir folder;
    const QString pdf = folder.filePath("spreads.pdf");
    ASSERT_TRUE(exportReaderSpreadsToPDF(*document, pdf.toStdString()).ok);
    QCDocumentImageCache cache(*document, 1.0F, false);
    const QSize size = cache.actualCachedImageSize();
    const int half = size.width() / 2;
    {
        SCOPED_TRACE("two pages, each half on its own: the spine column left out");
        const QImage spread = cache.drawSpreadImage(size, 1);
        // Stopping at half - 4 and starting again at half + 4 skips eight columns around the
        // middle, where the thumbnail draws its spine line.
        expectAlike(compareWithPDFPage(spread, pdf, 2, 0, half - 4), 0.01);
        expectAlike(compareWithPDFPage(spread, pdf, 2, half + 4, size.width()), 0.01);
    }
    {
        // The first spread's one page lands in the right half; its PDF page is one page wide.
        SCOPED_TRACE("first spread: its page in the right half");
        const QImage spread = cache.drawSpreadImage(size, 0);
        // The thumbnail is cut to its right half, as wide as the PDF page, so that the columns
        // line up.
        expectAlike(compareWithPDFPage(spread.copy(half, 0, size.width() - half, size.height()), pdf, 1, 0,
                                       size.width() - half),
                    0.01);
    }
}

/// A page with framed rectangles whose blurred shadows fall far below and far above them,
/// across many bands of rows.
std::unique_ptr<Document> shadowedShapes()
{
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    // An angle of -90 degrees throws the shadow straight down and +90 straight up; at -45 degrees
    // the 30 mm offset goes about 21.2 mm to the right and as much down.
    const struct {
        double y;
        double angle;
    } shapes[] = {{200.0, -std::numbers::pi / 2.0}, {60.0, std::numbers::pi / 2.0}, {130.0, -std::numbers::pi / 4.0}};
    for (const auto& s : shapes) {
        std::unique_ptr<DEGraphic> graphic = framedRectangle(120.0, 25.0, 2.0, true);
        GraphicStyle style = graphic->getGraphicStyle();
        style.has_shadow = true;
        style.shadow_angle = s.angle;
        style.shadow_offset = 30.0;
        style.shadow_blur = 6.0;
        style.shadow_alpha = 1.0;
        graphic->setGraphicStyle(style);
        graphic->setLocation(PWLocation(PWPosition(45.0, s.y), PWOrientation(0.0)));
        document->getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }
    return document;
}

std::unique_ptr<Document> laidOutBook()
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(3, 12);
    layOutText(*book);
    return book;
}

TEST(DocumentImageCache, AThumbnailDrawnInBandsEqualsOneDrawnWhole)
{
    pw_test::qtTestApplication();
    const struct {
        const char* name;
        std::function<std::unique_ptr<Document>()> make;
        float scale;
    } cases[] = {
        {"text and rectangles", laidOutBook, 0.3F},
        {"facing pages, one-page spreads and the spine", facingShapes, 0.5F},
        {"long shadows", shadowedShapes, 1.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Document> document = c.make();
        QCDocumentImageCache cache(*document, c.scale, false);
        const QSize size = cache.actualCachedImageSize();
        for (std::size_t i = 0; i < cache.numberOfImagesInCache(cache.bodySpreadCache()); ++i) {
            SCOPED_TRACE(i);
            const QImage whole = cache.drawSpreadImage(size, i);
            // The farthest shadow, measured by drawing the spread whole.
            QImage measured(size, QImage::Format_ARGB32_Premultiplied);
            // The numbers are the first row, the row after the last and the margin drawn around
            // the band for shadows cast into it; the result is how far shadows reach, in rows.
            const int reach = cache.drawSpreadBand(measured, i, 0, size.height(), size.height());
            cache.drawSpine(measured, i);
            EXPECT_EQ(measured, whole);
            for (int rows : {1, 5, 16}) {
                SCOPED_TRACE(rows);
                // A QImage made from a size has uninitialised pixels, so a row that no band fills
                // would show in the comparison.
                QImage banded(size, QImage::Format_ARGB32_Premultiplied);
                // The last band may run past the picture: at 159 rows, the facing case, bands of
                // 16 ask for 144 to 160.
                for (int top = 0; top < size.height(); top += rows)
                    EXPECT_LE(cache.drawSpreadBand(banded, i, top, top + rows, reach), reach);
                // The bands leave the spine out, so it is added once after the last;
                // drawSpreadImage already includes it.
                cache.drawSpine(banded, i);
                EXPECT_EQ(banded, whole);
            }
        }
        // The same through the slices, which learn how far shadows reach as they go.
        cache.reload();
        drainDrawing(cache, kOneBand);
        expectThumbnailsOfTheDocumentAsItIs(cache);
    }
}

TEST(DocumentImageCache, BandsWithoutMarginsLoseShadowsCastFromOtherBands)
{
    // Shows that the shadowed fixture above crosses bands: margins are what keep it whole.
    pw_test::qtTestApplication();
    std::unique_ptr<Document> document = shadowedShapes();
    QCDocumentImageCache cache(*document, 1.0F, false);
    const QSize size = cache.actualCachedImageSize();
    const QImage whole = cache.drawSpreadImage(size, 0);
    QImage banded(size, QImage::Format_ARGB32_Premultiplied);
    int reach = 0;
    // Even with a margin of 0 a band reports how far shadows reach, which is how the slices can
    // learn the margin they need.
    for (int top = 0; top < size.height(); top += 16)
        reach = std::max(reach, cache.drawSpreadBand(banded, 0, top, top + 16, 0));
    // At least the 30 mm offset and the 6 mm blur, in rows: 400 rows for 297 mm.
    EXPECT_GE(reach, static_cast<int>(36.0 * 400.0 / 297.0));
    EXPECT_LE(reach, size.height());
    EXPECT_NE(banded, whole);
}

TEST(DocumentImageCache, AThumbnailWhoseShadowsReachAcrossItIsDrawnWholeOnceTheReachIsKnown)
{
    // A rectangle the page's height, its shadow cast further down than the page is high.
    pw_test::qtTestApplication();
    Document document(210.0, 297.0, 1, 1, false);
    std::unique_ptr<DEGraphic> graphic = framedRectangle(150.0, 297.0, 2.0, true);
    GraphicStyle style = graphic->getGraphicStyle();
    style.has_shadow = true;
    style.shadow_angle = -std::numbers::pi / 2.0;
    // 300 mm on a 297 mm page drawn 225 rows high is about 227 rows, more than the picture has.
    style.shadow_offset = 300.0;
    style.shadow_blur = 6.0;
    graphic->setGraphicStyle(style);
    graphic->setLocation(PWLocation(PWPosition(30.0, 0.0), PWOrientation(0.0)));
    document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    QCDocumentImageCache cache(document, 0.5F, false);
    cache.reload();
    // The first band learns the reach; every band after it would draw the whole spread, so
    // the next one keeps all of its rows.
    std::size_t slices = 0;
    while (cache.hasPendingImages() && slices < 1000) {
        cache.drawPendingImages(kOneBand);
        ++slices;
    }
    EXPECT_EQ(slices, 2U);
    expectThumbnailsOfTheDocumentAsItIs(cache);
}

} // namespace
