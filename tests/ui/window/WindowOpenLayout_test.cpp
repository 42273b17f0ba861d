// A long story opened in a document window: the pages in view are laid out for the first
// paint and show what a whole layout shows, the later pages wait for the window's idle slices,
// and a save made meanwhile writes, and leaves, the whole document laid out.

#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/long_story_window.h"
#include "ui/window/WindowLayoutSlices.h"

#include "application/q7_application_manager.h"
#include "book/pw_book.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "support/fake_screen_resolution.h"
#include "support/hang_limit.h"
#include "support/qt_test_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Q7_NS;

namespace {

using pw_test::Line;

/// The lines of the flow, of the containers on the body spreads of the given indices only
/// when asked.
std::vector<Line> linesOf(Document& document, Flow& flow, const std::vector<std::size_t>* onlyOn = nullptr)
{
    if (onlyOn == nullptr)
        return pw_test::linesOf(flow);
    std::vector<const Spread*> spreads;
    for (const std::size_t index : *onlyOn)
        spreads.push_back(&document.getBodyPages().getSpread(index));
    return pw_test::linesOf(flow, &spreads);
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WindowOpenLayout : public ::testing::Test {
protected:
    static constexpr int kPages = 24;

    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath("book.pwd").toStdString();
        std::string error;
        ASSERT_TRUE(saveDocument(*pw_book::makeBenchmarkBook(kPages), m_path, error)) << error;
        // The same file laid out whole, as the driver opens it.
        m_whole = open(false);
        ASSERT_TRUE(m_whole);
        ASSERT_FALSE(pw_book::bookFlow(*m_whole).layoutPending());
    }

    std::unique_ptr<Document> open(bool deferred)
    {
        DocumentOpenReport report;
        DocumentOpenOptions options;
        options.deferBodyLayout = deferred;
        std::unique_ptr<Document> document = openDocument(m_path, report, options);
        EXPECT_TRUE(document) << report.error;
        return document;
    }

    /// A window of the size the test always uses, shown and painted. The size fits the test
    /// screen (800 x 800) with its frame, so that the window is never shortened to fit after
    /// it shows: a frame taken before that and one taken after would differ in size.
    static std::unique_ptr<DocWindowController> showWindow(std::unique_ptr<Document> document)
    {
        auto window = std::make_unique<DocWindowController>(std::move(document), "book.pwd");
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(700, 760);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    static QImage frameOf(DocWindowController& window)
    {
        DocViewHolder& view = *window.organiser().docViewHolder();
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&frame);
        return frame;
    }

    static std::vector<std::size_t> shownSpreadIndices(DocWindowController& window, Document& document)
    {
        std::vector<std::size_t> indices;
        for (const Spread* spread : window.getDocPresentationContext()->shownSpreads())
            for (std::size_t i = 0; i < document.getBodyPages().getSpreadCount(); ++i)
                if (&document.getBodyPages().getSpread(i) == spread)
                    indices.push_back(i);
        return indices;
    }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};
    QTemporaryDir m_folder;
    std::string m_path;
    std::unique_ptr<Document> m_whole;
};

TEST_F(WindowOpenLayout, ThePagesInViewShowAWholeLayoutAtOnceAndTheRestFollowsInSlices)
{
    std::unique_ptr<Document> opened = open(true);
    ASSERT_TRUE(opened);
    Document& document = *opened;
    Flow& flow = pw_book::bookFlow(document);
    ASSERT_TRUE(flow.layoutPending());
    ASSERT_TRUE(linesOf(document, flow).empty()) << "the open laid the story out";
    const std::vector<Line> whole = linesOf(*m_whole, pw_book::bookFlow(*m_whole));

    std::unique_ptr<DocWindowController> window = showWindow(std::move(opened));
    const QImage frame = frameOf(*window);
    const std::vector<std::size_t> shown = shownSpreadIndices(*window, document);
    ASSERT_FALSE(shown.empty());
    ASSERT_LT(shown.back(), static_cast<std::size_t>(kPages / 2));
    const std::vector<Line> inView = linesOf(document, flow, &shown);
    ASSERT_GT(inView.size(), 20u);
    EXPECT_EQ(inView, linesOf(*m_whole, pw_book::bookFlow(*m_whole), &shown));
    // The later pages wait: the last spread has no line yet.
    EXPECT_TRUE(flow.layoutPending());
    const std::vector<std::size_t> last{document.getBodyPages().getSpreadCount() - 1};
    EXPECT_TRUE(linesOf(document, flow, &last).empty());
    EXPECT_TRUE(window->layoutSlices()->isScheduled());

    // The first frame is the frame a window on the whole layout shows.
    {
        std::unique_ptr<DocWindowController> wholeWindow = showWindow(open(false));
        EXPECT_TRUE(frameOf(*wholeWindow) == frame) << "the first frame differs from a whole layout's";
    }

    QElapsedTimer waited;
    waited.start();
    while (flow.layoutPending() && waited.elapsed() < pw_test::hangLimitMs(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(flow.layoutPending());
    EXPECT_EQ(linesOf(document, flow), whole);
    EXPECT_EQ(flow.overflow(), pw_book::bookFlow(*m_whole).overflow());
}

TEST_F(WindowOpenLayout, ASaveWhileTheSlicesArePendingWritesTheWholeDocument)
{
    std::unique_ptr<Document> opened = open(true);
    ASSERT_TRUE(opened);
    Document& document = *opened;
    Flow& flow = pw_book::bookFlow(document);
    std::unique_ptr<DocWindowController> window = showWindow(std::move(opened));
    ASSERT_TRUE(flow.layoutPending());

    const std::string saved = m_folder.filePath("saved.pwd").toStdString();
    const std::string savedWhole = m_folder.filePath("whole.pwd").toStdString();
    std::string error;
    ASSERT_TRUE(saveDocument(document, saved, error)) << error;
    ASSERT_TRUE(saveDocument(*m_whole, savedWhole, error)) << error;
    // The file holds no layout: the save lays out nothing and leaves the rest to the slices.
    EXPECT_TRUE(flow.layoutPending()) << "the save laid the story out";
    EXPECT_EQ(fileText(saved), fileText(savedWhole));

    // What was written reads back with every page's text.
    DocumentOpenReport report;
    std::unique_ptr<Document> reread = openDocument(saved, report);
    ASSERT_TRUE(reread) << report.error;
    EXPECT_EQ(linesOf(*reread, pw_book::bookFlow(*reread)), linesOf(*m_whole, pw_book::bookFlow(*m_whole)));
}

TEST_F(WindowOpenLayout, ThumbnailsDrawnBeforeTheFirstPaintShowTheTextOnceTheStoryIsLaidOut)
{
    std::unique_ptr<Document> opened = open(true);
    ASSERT_TRUE(opened);
    Document& document = *opened;
    Flow& flow = pw_book::bookFlow(document);
    // The page gallery is open already and takes up the new document at once.
    QCDocumentImageCache thumbnails(document, 0.2F, true);
    thumbnails.reload();
    const auto drawAll = [&thumbnails] {
        while (thumbnails.hasPendingImages())
            thumbnails.drawPendingImages(std::chrono::hours(1));
    };
    drawAll();

    std::unique_ptr<DocWindowController> window = showWindow(std::move(opened));
    QElapsedTimer waited;
    waited.start();
    while (flow.layoutPending() && waited.elapsed() < pw_test::hangLimitMs(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(flow.layoutPending());
    drawAll();
    const std::size_t spreads = document.getBodyPages().getSpreadCount();
    ASSERT_EQ(thumbnails.bodySpreadCache().imageArray().size(), spreads);
    for (std::size_t i = 0; i < spreads; ++i)
        EXPECT_TRUE(thumbnails.bodySpreadCache().imageArray()[i]->imageRepresentation() ==
                    thumbnails.drawSpreadImage(thumbnails.actualCachedImageSize(), i))
            << "the thumbnail of spread " << i << " shows the story before it was laid out";
}

} // namespace
