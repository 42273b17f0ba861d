#include "ui/palettes/PaletteManager.h"

#include "ui/widgets/GreyGradientBanner.h"
#include "ui/widgets/InterfaceImage.h"
#include "ui/widgets/InterfaceUtilities.h"

#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

/// The gap between panes in device pixels.
constexpr double kPaneGapPixels = 0.0;

} // namespace

PaletteManager::PaletteManager(QWidget* parent)
    : PWBackgroundView(parent)
    , m_PaletteScrollView(new QScrollArea(this))
    , m_RealPaletteHolderView(new PWBackgroundView)
{
    m_RealPaletteHolderView->setFlipped(true);
    m_RealPaletteHolderView->resize(width(), height());
    m_PaletteScrollView->setGeometry(0, 0, width(), height());
    m_PaletteScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_PaletteScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_PaletteScrollView->setFrameShape(QFrame::NoFrame);
    m_PaletteScrollView->setWidgetResizable(false);
    m_PaletteScrollView->verticalScrollBar()->setAttribute(Qt::WA_MacSmallSize);
    // No background of its own: the manager's and the holder's fills show through.
    m_PaletteScrollView->setAutoFillBackground(false);
    m_PaletteScrollView->viewport()->setAutoFillBackground(false);
    m_PaletteScrollView->setWidget(m_RealPaletteHolderView);
    // A click on a palette's button or banner leaves the keyboard where it was: taken by the
    // scroll area, Page Up and Page Down would scroll the palettes instead of the page view
    // beside them. The wheel and the scroll bar still scroll it.
    m_PaletteScrollView->setFocusPolicy(Qt::NoFocus);
}

PaletteManager::~PaletteManager() = default;

void PaletteManager::appendPalette(std::unique_ptr<PaletteController> controller)
{
    if (!controller)
        return;
    PaletteView& pane = controller->paletteView();
    m_PaletteControllers.push_back(std::move(controller));
    pane.setParent(m_RealPaletteHolderView);
    pane.setAction([this](PaletteView& sender) { handlePaletteSizeChange(sender); });
    pane.setGeometry(pane.x(), pane.y(), m_RealPaletteHolderView->width(), pane.height());
    pane.show();
    layoutPalettes();
}

std::vector<PaletteView*> PaletteManager::panes() const
{
    std::vector<PaletteView*> result;
    for (QObject* child : m_RealPaletteHolderView->children())
        if (auto* pane = qobject_cast<PaletteView*>(child))
            result.push_back(pane);
    return result;
}

void PaletteManager::layoutPalettes()
{
    const std::vector<PaletteView*> stack = panes();
    const QWindow* shown = window() ? window()->windowHandle() : nullptr;
    const double scale = shown ? shown->devicePixelRatio() : maxScreenBackingScaleFactor();
    const double gap = kPaneGapPixels / (scale > 0.0 ? scale : 1.0);
    double y = 0.0;
    bool first = true;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        PaletteView* pane = *it;
        const double offset = first ? 0.0 : gap;
        first = false;
        pane->setGeometry(pane->x(), static_cast<int>(std::lround(y + offset)), pane->width(), pane->height());
        y += offset + pane->height();
        pane->update();
    }
    m_RealPaletteHolderView->resize(m_RealPaletteHolderView->width(), static_cast<int>(std::lround(y)));
    // The stack may have grown past the view or shrunk back, bringing or taking the scroller.
    fitPanesToWidth();
    m_RealPaletteHolderView->update();
    m_PaletteScrollView->update();
}

void PaletteManager::handlePaletteSizeChange(PaletteView& /*sender*/) { layoutPalettes(); }

void PaletteManager::openAll()
{
    for (PaletteView* pane : panes())
        pane->expand();
}

void PaletteManager::closeAll()
{
    for (PaletteView* pane : panes())
        pane->collapse();
}

void PaletteManager::selectTool(int toolId)
{
    for (const auto& controller : m_PaletteControllers)
        controller->selectTool(toolId);
}

void PaletteManager::setBannerImagesUsingNormalImage(const InterfaceImage& normal, const InterfaceImage& selected)
{
    for (PaletteView* pane : panes()) {
        FlexibleButtonCell& cell = pane->controlBanner().cell();
        for (auto [compositor, image] : {std::pair{&cell.normalCompositor(), &normal},
                                         std::pair{&cell.selectedCompositor(), &selected}}) {
            BackgroundFiller& fill = compositor->backgroundFill();
            fill.setEnabled(true);
            fill.setFillType(BackgroundFiller::kImage);
            fill.imageFiller().setImage(*image);
        }
        pane->controlBanner().update();
    }
}

QString PaletteManager::paneDump() const
{
    std::vector<PaletteView*> stack = panes();
    std::sort(stack.begin(), stack.end(), [](PaletteView* a, PaletteView* b) { return a->y() < b->y(); });
    QString dump;
    for (PaletteView* pane : stack)
        dump += QStringLiteral("%1 %2 %3\n").arg(pane->title()).arg(pane->y()).arg(pane->height());
    return dump;
}

void PaletteManager::resizeEvent(QResizeEvent* event)
{
    PWBackgroundView::resizeEvent(event);
    m_PaletteScrollView->setGeometry(0, 0, event->size().width(), event->size().height());
    fitPanesToWidth();
}

void PaletteManager::fitPanesToWidth()
{
    // Worked out here rather than read from the scroll view, whose own parts follow its size
    // only once it is shown; the panes must fit from the first paint.
    const bool scrolls = m_RealPaletteHolderView->height() > height();
    const int width =
        std::max(0, this->width() - (scrolls ? m_PaletteScrollView->verticalScrollBar()->sizeHint().width() : 0));
    // The holder and every pane follow the width; heights stay.
    m_RealPaletteHolderView->resize(width, m_RealPaletteHolderView->height());
    for (PaletteView* pane : panes())
        pane->resize(width, pane->height());
}

} // namespace Q7_NS
