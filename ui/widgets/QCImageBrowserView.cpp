/*
 * Shows thumbnails as an icon-mode list and tells the owner about selection changes and about
 * clicks that leave the selection as it was. A mouse press first records its source and the half
 * that was hit, then goes on to QListView, whose selection change fires the signal, so a slot
 * already reads the state of this very click. The setters for frame mode, image size and cell
 * width store a value and ask for a repaint, the last two for a new layout as well. The background
 * colour is applied again after geometry, palette and style changes.
 */
#include "ui/widgets/QCImageBrowserView.h"

#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/QCImageBrowserCell.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace Q7_NS {

// The cell receives this view while the members declared after m_Cell are still uninitialised, so
// its constructor may keep the reference but must not read sizes or modes through it.
QCImageBrowserView::QCImageBrowserView(QWidget* parent)
    : QListView(parent)
    , m_Cell(new QCImageBrowserCell(*this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // One size hint then stands for all items, so the delegate must give every row the same size.
    setUniformItemSizes(true);
    setWrapping(true);
    setSpacing(4);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(m_Cell);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    applyBackgroundColour();
}

QCImageBrowserView::~QCImageBrowserView() = default;

void QCImageBrowserView::setModel(QAbstractItemModel* model)
{
    // The base class creates a new selection model on each call, so the connection below can only
    // be made afterwards.
    QListView::setModel(model);
    if (QItemSelectionModel* selection = selectionModel()) {
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                [this] { emit imageBrowserSelectionDidChange(this); });
    }
}

bool QCImageBrowserView::validateMenuItem(int tag) const
{
    constexpr int kCut = 43;
    constexpr int kCopy = 44;
    constexpr int kPaste = 60;
    constexpr int kDuplicate = 70;
    return tag != kCut && tag != kCopy && tag != kPaste && tag != kDuplicate;
}

void QCImageBrowserView::setSelectionFrameMode(int32_t mode)
{
    // The frame mode changes no cell's size, so a repaint is enough here.
    m_SelectionMode = mode;
    viewport()->update();
}

void QCImageBrowserView::setDisplayImageSize(const QSizeF& size)
{
    m_DisplayImageSize = size;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void QCImageBrowserView::setMinimumCellWidth(int width)
{
    m_MinimumCellWidth = width;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

int QCImageBrowserView::firstSelectedRow() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return -1;
    // The selected indexes come in no promised order, hence the search for the smallest row; -1
    // stays when nothing is selected.
    int first = -1;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

int QCImageBrowserView::recordMouseDown(const QPoint& position)
{
    m_SelectionSource = kSourceMouse;
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return -1;
    const QRect frame = visualRect(index);
    // The distance is taken in single precision, as the browser measures it.
    const auto offset = static_cast<float>(position.x() - frame.x());
    // The exact middle counts as left: in a frame 120 wide starting at x = 10, a press at 70 gives
    // 60 and is left, one at 71 is right. A press beside the thumbnails returns earlier and keeps
    // the previous half.
    m_MouseDownDidHitRightCellSide = offset > frame.width() * 0.5;
    return index.row();
}

void QCImageBrowserView::mousePressEvent(QMouseEvent* event)
{
    const int row = recordMouseDown(event->position().toPoint());
    if (row < 0 || !reportsClickOnSelection()) {
        QListView::mousePressEvent(event);
        return;
    }
    // Must be read before the base handler runs, because that handler may move the selection.
    const int selectedBefore = firstSelectedRow();
    QListView::mousePressEvent(event);
    // A click on the thumbnail already selected changes no selection, so the selection model
    // says nothing; the owner still hears of it to pick the page of the half now clicked.
    if (row == selectedBefore) {
        emit imageBrowserSelectionDidChange(this);
        viewport()->update();
    }
}

void QCImageBrowserView::updateGeometries()
{
    QListView::updateGeometries();
    applyBackgroundColour();
}

void QCImageBrowserView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::StyleChange)
        applyBackgroundColour();
}

void QCImageBrowserView::applyBackgroundColour()
{
    const QColor colour = PW_UIColourManager::thumbnailsViewBackgroundColour();
    QPalette palette = viewport()->palette();
    // This runs on every geometry update, so an unchanged colour leaves early and sets no new
    // palette.
    if (palette.color(QPalette::Base) == colour && palette.color(QPalette::Window) == colour)
        return;
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    viewport()->setPalette(palette);
}

QCThumbsImageBrowserView::QCThumbsImageBrowserView(QWidget* parent)
    : QCImageBrowserView(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QCThumbsImageBrowserView::~QCThumbsImageBrowserView() = default;

} // namespace Q7_NS
