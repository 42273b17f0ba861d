/*
 * Lays out and paints one cell of the image browser. The geometry is a chain of static functions:
 * the cell frame gives the container, the container and display size give the image frame, and
 * that frame with the selection mode gives the highlight. Display size and selection mode are read
 * from the browser anew at each use. sizeHint adds the same margins and text height that the
 * container takes away, so the two must change together.
 */
#include "ui/widgets/QCImageBrowserCell.h"

#include "ui/widgets/QCImageBrowserView.h"

#include "integration/images/q7_image_cache.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Q7_NS {

QCImageBrowserCell::QCImageBrowserCell(QCImageBrowserView& browser)
    : QStyledItemDelegate(&browser)
    , m_Browser(browser)
{
}

QCImageBrowserCell::~QCImageBrowserCell() = default;

QRectF QCImageBrowserCell::imageContainerFrame(const QRectF& cellFrame)
{
    // A cell of 116 by 150 at the origin leaves a container of 100 by 100 at 8, 8.
    return cellFrame.adjusted(kContainerMargin, kContainerMargin, -kContainerMargin, -kContainerMargin - kTextHeight);
}

QRectF QCImageBrowserCell::imageFrame(const QRectF& container, const QSizeF& displaySize)
{
    // Adding 0.5 before truncating rounds positions from 0 up to the nearest whole unit: a width
    // of 75 in a container 100 wide at x 8 gives 12.5 + 8 + 0.5 = 21.
    const double x = std::trunc((container.width() - displaySize.width()) * 0.5 + container.x() + 0.5);
    const double y = std::trunc(container.y() + container.height() - displaySize.height() + 0.5);
    return QRectF(QPointF(x, y), displaySize);
}

QRectF QCImageBrowserCell::selectionFrame(const QRectF& imageFrame)
{
    return imageFrame.adjusted(-kSelectionOutset, -kSelectionOutset, kSelectionOutset, kSelectionOutset);
}

QRectF QCImageBrowserCell::selectionHighlightRect(const QRectF& imageFrame, int selectionMode)
{
    const bool half = selectionMode == QCImageBrowserView::kSelectLeftHalf ||
                      selectionMode == QCImageBrowserView::kSelectRightHalf;
    const double share = half ? 0.5 : 1.0;
    double x = imageFrame.x();
    // For an image 100 wide at x 20, the right half starts at 70 and is 50 wide. The outset, added
    // last, makes that 66 and 58.
    if (selectionMode == QCImageBrowserView::kSelectRightHalf)
        x += imageFrame.width() * share;
    const QRectF rect(static_cast<float>(x), static_cast<float>(imageFrame.y()),
                      static_cast<float>(imageFrame.width() * share), static_cast<float>(imageFrame.height()));
    return selectionFrame(rect);
}

QColor QCImageBrowserCell::selectionColour()
{
    return QColor::fromRgbF(181.0F / 255.0F, 213.0F / 255.0F, 1.0F, 0.85F);
}

void QCImageBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF cell = option.rect;
    // The frame follows the browser's display size, not the thumbnail's own, and the thumbnail is
    // scaled to fill it.
    const QRectF image = imageFrame(imageContainerFrame(cell), m_Browser.displayImageSize());
    const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (!thumbnail.isNull())
        painter->drawImage(image, thumbnail);
    // A thumbnail still loading shows no selection; the frame appears with the image.
    if (!thumbnail.isNull() && (option.state & QStyle::State_Selected)) {
        const QRectF frame = selectionHighlightRect(image, m_Browser.selectionFrameMode());
        // A pen is centred on its path, so moving the path in by 1.5 keeps the stroke's outer edge
        // on the frame.
        const double inset = kSelectionBorderWidth / 2.0;
        QPainterPath path;
        path.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), kSelectionCornerRadius, kSelectionCornerRadius);
        painter->setPen(QPen(selectionColour(), kSelectionBorderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    drawTexts(*painter, cell, index);
    painter->restore();
}

void QCImageBrowserCell::drawTexts(QPainter& painter, const QRectF& cellFrame, const QModelIndex& index) const
{
    QFont titleFont = QApplication::font();
    titleFont.setPointSizeF(kTitlePointSize);
    QFont subtitleFont = QApplication::font();
    subtitleFont.setPointSizeF(10.0);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const double width = cellFrame.width() - kTextInset;
    // For a cell bottom at 150 this gives 110, two units under the container's lower edge at 108.
    const double top = cellFrame.bottom() - kContainerMargin - kTextHeight + 2.0;
    const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width);
    const QString subtitle =
        subtitleMetrics.elidedText(index.data(QCImageCache::SubtitleRole).toString(), Qt::ElideRight, width);
    const QRectF titleBox(cellFrame.x() + 2.0, top, width, titleMetrics.height());
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 1));
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, title);
    painter.setFont(subtitleFont);
    painter.setPen(QColor::fromRgbF(0.8F, 0.8F, 0.8F, 1));
    painter.drawText(titleBox.translated(0.0, titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, subtitle);
}

QSize QCImageBrowserCell::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
    const QSizeF display = m_Browser.displayImageSize();
    // The minimum widens the cell, not the image: a display size of 80 by 60 with a minimum of 100
    // gives 116 by 110.
    return QSize(std::max(static_cast<int>(std::ceil(display.width())), m_Browser.minimumCellWidth()) + 2 * kContainerMargin,
                 static_cast<int>(std::ceil(display.height())) + 2 * kContainerMargin + kTextHeight);
}

} // namespace Q7_NS
