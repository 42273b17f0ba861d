#include "ui/window/DocumentWindow.h"

#include "ui/window/DocumentView.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/colour/q7_platform_colour_manager.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Q7_NS;

namespace {

// The fake screen below: 400 points over 100 mm.
constexpr double kPixelsPerMm = 4.0;

bool isWhite(QRgb pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

/// The smallest rectangle holding every white pixel of the image; null when there is none.
QRect whiteBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isWhite(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

/// Share of white pixels inside the rectangle.
double whiteShare(const QImage& image, const QRect& rect)
{
    int white = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            white += isWhite(image.pixel(x, y));
    }
    return static_cast<double>(white) / (rect.width() * rect.height());
}

class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override { pw_test::qtTestApplication(); }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};

    /// A window over a new document of A4 pages, one spread each.
    static std::unique_ptr<DocumentWindow> a4Window(const QString& path)
    {
        return std::make_unique<DocumentWindow>(std::make_unique<Document>(210.0, 297.0, 2, 1, false), path);
    }

    /// What the view shows at the given size.
    static QImage shown(DocumentWindow& window, int width, int height)
    {
        window.resize(width, height);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window.view().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    /// The page shows as one white rectangle of an A4 page's proportions at the view's zoom,
    /// centred in the view, and pasteboard (never white) all round it.
    static void expectCentredPage(const QImage& image, double zoom)
    {
        const QRect page = whiteBounds(image);
        ASSERT_FALSE(page.isNull()) << "no white page shown";
        const double pixels = zoom * kPixelsPerMm;
        EXPECT_NEAR(page.width(), 210.0 * pixels, 3.0);
        EXPECT_NEAR(page.height(), 297.0 * pixels, 3.0);
        EXPECT_NEAR(page.center().x(), image.width() / 2.0, 2.0);
        EXPECT_NEAR(page.center().y(), image.height() / 2.0, 2.0);
        EXPECT_GT(whiteShare(image, page), 0.95) << "the page is drawn white";
        EXPECT_GT(page.left(), 0);
        EXPECT_GT(page.top(), 0);
        EXPECT_LT(page.right(), image.width() - 1);
        EXPECT_LT(page.bottom(), image.height() - 1);
    }
};

} // namespace

TEST_F(DocumentWindowTest, TitleNamesTheDocumentFileAndClosingDeletesTheWindow)
{
    std::unique_ptr<DocumentWindow> owned = a4Window("/tmp/some folder/Spring Brochure.pwd");
    EXPECT_EQ(owned->windowTitle(), "Spring Brochure.pwd");

    QPointer<DocumentWindow> window = owned.release();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "a closed window gives its document up";
}

TEST_F(DocumentWindowTest, FirstSpreadFitsTheViewAsAWhitePageOnThePasteboard)
{
    std::unique_ptr<DocumentWindow> window = a4Window("book.pwd");
    const QImage tall = shown(*window, 300, 400);
    // The height is the tighter fit: the page takes 90 % of it.
    EXPECT_NEAR(window->view().zoom() * kPixelsPerMm * 297.0, 0.9 * 400, 1.0);
    expectCentredPage(tall, window->view().zoom());
    EXPECT_FALSE(isWhite(tall.pixel(0, 0)));
    EXPECT_FALSE(isWhite(tall.pixel(tall.width() - 1, tall.height() / 2)));

    // A wider, lower window draws the page again, smaller, still in the middle.
    const QImage wide = shown(*window, 600, 300);
    ASSERT_EQ(wide.size(), QSize(600, 300));
    EXPECT_NEAR(window->view().zoom() * kPixelsPerMm * 297.0, 0.9 * 300, 1.0);
    expectCentredPage(wide, window->view().zoom());
}
