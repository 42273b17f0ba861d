#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

namespace Q7_NS {

class QCImageBrowserView;

/// Draws one thumbnail of an image browser: the image at the browser's display size, centred
/// on the lower edge of its container, the title and subtitle below it, and, once the image
/// is loaded and the thumbnail selected, a frame with curved corners round the whole image or
/// the half the browser's selection mode names.
class QCImageBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Room round the image for the selection frame, and under it for the two text lines.
    static constexpr int kContainerMargin = 8;
    static constexpr int kTextHeight = 34;
    static constexpr double kSelectionOutset = 4.0;
    static constexpr double kSelectionBorderWidth = 3.0;
    static constexpr double kSelectionCornerRadius = 4.0;
    static constexpr double kTitlePointSize = 12.0;
    /// What the cell's width leaves less for its title and subtitle.
    static constexpr int kTextInset = 4;

    explicit QCImageBrowserCell(QCImageBrowserView& browser);
    ~QCImageBrowserCell() override;

    /// The part of a cell frame that holds the image.
    static QRectF imageContainerFrame(const QRectF& cellFrame);
    /// The display size placed in the container: centred across it (whole units), on its
    /// lower edge.
    static QRectF imageFrame(const QRectF& container, const QSizeF& displaySize);
    /// The image frame grown by the selection outset on every side.
    static QRectF selectionFrame(const QRectF& imageFrame);
    /// Where the selection is framed for a mode (0 whole, 1 left half, 2 right half).
    static QRectF selectionHighlightRect(const QRectF& imageFrame, int selectionMode);
    /// The run-time configuration's highlight colour at 0.85 alpha.
    static QColor selectionColour();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void drawTexts(QPainter& painter, const QRectF& cellFrame, const QModelIndex& index) const;

    QCImageBrowserView& m_Browser;
};

} // namespace Q7_NS
