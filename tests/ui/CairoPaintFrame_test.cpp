#include "ui/window/CairoPaintFrame.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "support/qt_test_application.h"

#include <QPaintEvent>
#include <QPainter>
#include <QBackingStore>
#include <QPixmap>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;
const QColor kBackground(40, 200, 90);

/// Bands a few pixels tall, each its own colour, scrolled by `offset` widget pixels: a picture in
/// which a strip left stale or drawn at the wrong place shows.
void drawBands(cairo_t* context, int offset, int height)
{
    constexpr int kBand = 5;
    // Hard edges: where a pixel ratio puts one inside a pixel, it is all one band or the other.
    cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    for (int y = -(offset % kBand) - kBand; y < height + kBand; y += kBand) {
        const int band = (y + offset) / kBand;
        cairo_set_source_rgb(context, (band * 37 % 256) / 255.0, (band * 91 % 256) / 255.0, (band * 13 % 256) / 255.0);
        cairo_rectangle(context, 0, y, kWidth, kBand);
        cairo_fill(context);
    }
}

/// A widget that paints as a screen view does: its model picture (the bands at the scroll
/// offset) lives in a buffer of its own, and a paint copies only what it has pending (all of it
/// at first, after a scroll the strip that came into view); the rest must be in place already.
class BandsWidget : public QWidget {
public:
    BandsWidget()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kWidth, kHeight);
    }

    /// Moves the picture by dy widget pixels (up for a negative dy), as a wheel notch does.
    bool scrollBy(int dy)
    {
        m_offset -= dy;
        m_picture.reset();
        if (!frame.scrollWithWidget(*this, 0, dy))
            return false;
        m_pending = dy < 0 ? QRegion(0, height() + dy, width(), -dy) : QRegion(0, 0, width(), dy);
        return true;
    }

    /// The whole picture, made at the widget's pixels as they are now.
    QImage expected()
    {
        const double scale = devicePixelRatioF();
        QImage image(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        CairoSurfacePtr surface(cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                    image.height(), int(image.bytesPerLine())));
        cairo_surface_set_device_scale(surface.get(), scale, scale);
        CairoContextPtr context(cairo_create(surface.get()));
        drawBands(context.get(), m_offset, height());
        context.reset();
        cairo_surface_flush(surface.get());
        return image;
    }

    CairoPaintFrame frame;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        if (!m_picture) {
            const QImage image = expected();
            m_picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height()));
            cairo_surface_set_device_scale(m_picture.get(), devicePixelRatioF(), devicePixelRatioF());
            CairoContextPtr context(cairo_create(m_picture.get()));
            drawBands(context.get(), m_offset, height());
        }
        frame.paint(*this, kBackground, *event, m_picture.get(), [&](cairo_t* context) {
            for (const QRect& rect : m_pending)
                cairo_rectangle(context, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_clip(context);
            cairo_set_source_surface(context, m_picture.get(), 0, 0);
            cairo_paint(context);
            m_pending = QRegion();
        });
    }

private:
    int m_offset = 0;
    QRegion m_pending = QRegion(0, 0, kWidth, kHeight);
    CairoSurfacePtr m_picture;
};

/// The widget as its window holds it: the window's backing store (which on the offscreen
/// platform is what the screen shows).
QImage onScreen(QWidget& widget)
{
    QPaintDevice* device = widget.window()->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    const double scale = widget.devicePixelRatioF();
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    return static_cast<QImage*>(device)
        ->copy(QRect(QPoint(qRound(at.x() * scale), qRound(at.y() * scale)),
                     QSize(qRound(widget.width() * scale), qRound(widget.height() * scale))))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

/// The rows (device pixels) in which two pictures differ, as "first-last"; empty when alike.
std::string differingRows(const QImage& shown, const QImage& wanted)
{
    if (shown.size() != wanted.size())
        return "sizes differ";
    int first = -1;
    int last = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (wanted.pixel(x, y) & 0xFFFFFF)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return first < 0 ? std::string() : std::to_string(first) + "-" + std::to_string(last);
}

void waitForPaint(BandsWidget& widget, int before)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget.paints > before; }, 5000)) << "no paint came";
    QCoreApplication::processEvents();
}

} // namespace

TEST(CairoPaintFrame, AShownWidgetDrawsIntoItsWindowAndAScrollLeavesNothingStale)
{
    pw_test::qtTestApplication();
    QWidget window;
    window.resize(kWidth + 40, kHeight + 40);
    BandsWidget widget;
    widget.setParent(&window);
    widget.move(20, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    waitForPaint(widget, 0);
    EXPECT_FALSE(widget.frame.keepsCopy()) << "a shown widget keeps an image of itself besides its window's";
    EXPECT_EQ(differingRows(onScreen(widget), widget.expected()), "");

    // Down and up by strips of several heights, some not a whole band; then a region Qt asks
    // for with nothing pending, which the buffer's picture fills.
    for (const int dy : {-7, -7, -13, 20, 1, -1, -40}) {
        SCOPED_TRACE("scroll by " + std::to_string(dy));
        const int before = widget.paints;
        ASSERT_TRUE(widget.scrollBy(dy));
        waitForPaint(widget, before);
        EXPECT_EQ(differingRows(onScreen(widget), widget.expected()), "");
        EXPECT_FALSE(widget.frame.keepsCopy());
    }
    // A region the window's image lost (on xcb, one Qt moved on the server's copy only): Qt asks
    // for it with nothing pending, and the buffer's picture fills it.
    const QRect lost(10, 10, 100, 80);
    QPainter(window.backingStore()->paintDevice()).fillRect(lost.translated(widget.pos()), Qt::magenta);
    const int before = widget.paints;
    widget.update(lost);
    waitForPaint(widget, before);
    EXPECT_EQ(differingRows(onScreen(widget), widget.expected()), "");

    // Rendered elsewhere (a grab), the widget paints into an image of its own, whole, and its
    // window still shows it as before.
    const QImage grabbed = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(differingRows(grabbed, widget.expected()), "");
    EXPECT_EQ(differingRows(onScreen(widget), widget.expected()), "");
}
