#include "ui/window/WindowArrangements.h"

#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/widgets/PWColourPanel.h"
#include "ui/window/WindowTags.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Q7_NS {

std::optional<ArrangementFrames> WindowArrangements::frames(int tag, const QRect& area, int inspectorWidth,
                                                           int colourHeight)
{
    if (tag < kFirst || tag > kLast)
        return std::nullopt;
    const int x = area.x();
    const int y = area.y();
    const int sw = area.width();
    const int sh = area.height();
    const int iw = inspectorWidth;
    // A tall colour panel leaves the column's other panel room: at most 0.4 of the height.
    const int limit = static_cast<int>(0.4 * sh);
    const int ch = colourHeight > 0.4 * sh ? limit : colourHeight;
    const int rest = sh - ch - 1;
    ArrangementFrames result;
    switch (static_cast<WindowTag>(tag)) {
    case WindowTag::ArrangementDocInspectors:
        result.inspectors = QRect(x + sw - iw, y, iw, sh);
        result.document = QRect(x, y, sw - iw - 1, sh);
        break;
    case WindowTag::ArrangementDocInspectorsColours:
        result.colourPanel = QRect(x + sw - iw, y, iw, ch);
        result.inspectors = QRect(x + sw - iw, y + sh - rest, iw, rest);
        result.document = QRect(x, y, sw - iw - 1, sh);
        break;
    case WindowTag::ArrangementDocThumbsInspectors:
        result.inspectors = QRect(x + sw - iw, y, iw, sh);
        result.gallery = QRect(x + sw - 2 * iw - 1, y, iw, sh);
        result.document = QRect(x, y, sw - 2 * iw - 2, sh);
        break;
    case WindowTag::ArrangementDocThumbsInspectorsColours:
        result.colourPanel = QRect(x + sw - iw, y, iw, ch);
        result.inspectors = QRect(x + sw - iw, y + sh - rest, iw, rest);
        result.gallery = QRect(x + sw - 2 * iw - 1, y, iw, sh);
        result.document = QRect(x, y, sw - 2 * iw - 2, sh);
        break;
    case WindowTag::ArrangementDocThumbsColoursInspectors:
        result.inspectors = QRect(x + sw - iw, y, iw, sh);
        result.colourPanel = QRect(x + sw - 2 * iw - 1, y, iw, ch);
        result.gallery = QRect(x + sw - 2 * iw - 1, y + sh - rest, iw, rest);
        result.document = QRect(x, y, sw - 2 * iw - 2, sh);
        break;
    default: {
        const int gw = static_cast<int>(sw / 3.0 + 0.5);
        result.gallery = QRect(x + sw - gw, y, gw, sh);
        result.document = QRect(x, y, sw - gw - 1, sh);
        break;
    }
    }
    return result;
}

QRect WindowArrangements::toScreen(const QRect& frame, const QRect& area)
{
    const int fromBottom = frame.y() - area.y();
    return QRect(frame.x(), area.y() + area.height() - fromBottom - frame.height(), frame.width(), frame.height());
}

WindowArrangements::Panels& WindowArrangements::panels()
{
    static Panels panels = [] {
        Panels made;
        made.inspectors = [] { return static_cast<QWidget*>(QCInspectorControllerSingleton::sharedInstance().window()); };
        made.showInspectors = [](bool show) {
            if (show)
                QCInspectorControllerSingleton::sharedInstance().showInspectors();
            else
                QCInspectorControllerSingleton::sharedInstance().hideInspectors();
        };
        made.colourPanel = [] { return &PWColourPanel::sharedInstance().window(); };
        made.showColourPanel = [](bool show) {
            if (show)
                PWColourPanel::sharedInstance().orderFront();
            else
                PWColourPanel::sharedInstance().orderOut();
        };
        made.gallery = [] { return static_cast<QWidget*>(QCHUDSpreadGallerySingleton::sharedInstance().window()); };
        made.showGallery = [](bool show) {
            if (show)
                QCHUDSpreadGallerySingleton::sharedInstance().showThumbnailGallery();
            else
                QCHUDSpreadGallerySingleton::sharedInstance().hideThumbnailGallery();
        };
        return made;
    }();
    return panels;
}

namespace {

QWidget* panelOf(const std::function<QWidget*()>& panel) { return panel ? panel() : nullptr; }

/// Places a window so that its outer frame, decorations included, covers `frame`: a window's
/// position is that of its frame, its size that of its contents.
void setFrame(QWidget& window, const QRect& frame)
{
    const QSize decorations = window.frameGeometry().size() - window.geometry().size();
    window.resize(frame.size() - decorations);
    window.move(frame.topLeft());
}

/// The inspector's frame before Show Colours shortened it, and after, so that hiding the panel
/// can give back what showing it took.
struct RoomForColours {
    QPointer<QWidget> inspectors;
    QRect before;
    QRect after;
};

RoomForColours& roomForColours()
{
    static RoomForColours room;
    return room;
}

void giveRoomBack()
{
    RoomForColours& room = roomForColours();
    QPointer<QWidget> inspectors = room.inspectors;
    room.inspectors = nullptr;
    // An inspector the user moved or sized since keeps what the user gave it.
    if (inspectors && inspectors->isVisible() && inspectors->frameGeometry() == room.after)
        setFrame(*inspectors, room.before);
}

/// The frame moved (and shortened where it must be) into the area, whole.
QRect insideArea(QRect frame, const QRect& area)
{
    frame.setHeight(std::min(frame.height(), area.height()));
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return frame;
}

} // namespace

bool WindowArrangements::arrange(int tag, QWidget& document)
{
    // The arrangement sets the inspector's frame: a height Show Colours took is not given back.
    roomForColours().inspectors = nullptr;
    // Which panels the arrangement places, whatever the sizes.
    const std::optional<ArrangementFrames> planned = frames(tag, QRect(0, 0, 1000, 1000), 100, 100);
    if (!planned)
        return false;
    const Panels& program = panels();
    // Panels are shown or hidden before any frame is set, so that each has its size.
    if (program.showInspectors)
        program.showInspectors(planned->inspectors.has_value());
    QWidget* inspectors = panelOf(program.inspectors);
    if (program.showColourPanel)
        program.showColourPanel(planned->colourPanel.has_value());
    else if (QWidget* colours = panelOf(program.colourPanel))
        colours->setVisible(planned->colourPanel.has_value());
    QWidget* colours = planned->colourPanel ? panelOf(program.colourPanel) : nullptr;
    if (program.showGallery)
        program.showGallery(planned->gallery.has_value());
    QWidget* gallery = panelOf(program.gallery);

    const QScreen* screen = document.screen() ? document.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const int inspectorWidth = inspectors ? inspectors->frameGeometry().width() : 0;
    const int colourHeight = colours ? colours->frameGeometry().height() : 0;
    const ArrangementFrames placed = *frames(tag, area, inspectorWidth, colourHeight);
    if (colours && placed.colourPanel)
        setFrame(*colours, toScreen(*placed.colourPanel, area));
    if (inspectors && placed.inspectors)
        setFrame(*inspectors, toScreen(*placed.inspectors, area));
    if (gallery && placed.gallery)
        setFrame(*gallery, toScreen(*placed.gallery, area));
    if (document.isFullScreen() || document.isMaximized())
        document.showNormal();
    setFrame(document, toScreen(placed.document, area));
    return true;
}

QRect WindowArrangements::colourPanelFrame(const QRect& area, const QSize& panel, const std::optional<QRect>& inspectors,
                                          const QRect& document, const QRect& documentView)
{
    const int width = inspectors ? inspectors->width() : panel.width();
    const int height = std::min(panel.height(), static_cast<int>(0.4 * area.height()));
    const int column = inspectors ? inspectors->left() : area.right() + 1 - width;
    const int top = area.bottom() + 1 - height;
    // Over the window's view the panel hides part of a page, which the user can scroll; over
    // its bars it hides the menus and buttons the panel's colours are used with.
    const auto clearOfBars = [&](const QRect& frame) {
        const QRect shared = frame.intersected(document);
        return shared.isEmpty() || documentView.contains(shared);
    };
    // The panel stands in the inspector's column as the inspector stands, even where a window
    // manager's frame takes it a point past the area's edge: a point further in, the panel would
    // lie on the document window's frame.
    const QRect beside(column - 1 - width, top, width, height);
    if (inspectors && beside.left() >= area.left() && clearOfBars(beside))
        return beside;
    const QRect inColumn(column, top, width, height);
    if (clearOfBars(inColumn))
        return inColumn;
    // The window reaches under the column: the panel stands above its foot bars, shortened to
    // the height of its view when that is less.
    const int bottom = std::min(inColumn.bottom(), documentView.bottom());
    const int raisedTop = std::max(bottom + 1 - height, documentView.top());
    return QRect(inColumn.left(), raisedTop, width, bottom + 1 - raisedTop);
}

std::optional<QRect> WindowArrangements::inspectorsAbove(const QRect& inspectors, const QRect& panel, int leastHeight)
{
    if (!inspectors.intersects(panel))
        return std::nullopt;
    // One point apart, as the arrangements stand panels in a column.
    const int height = panel.top() - 1 - inspectors.top();
    if (height < leastHeight)
        return std::nullopt;
    return QRect(inspectors.left(), inspectors.top(), inspectors.width(), height);
}

void WindowArrangements::toggleColourPanel(QWidget& document, const QWidget& documentView)
{
    PWColourPanel& colours = PWColourPanel::sharedInstance();
    if (colours.isVisible()) {
        colours.orderOut();
        return;
    }
    static const bool followed = [&colours] {
        QObject::connect(&colours, &PWColourPanel::visibilityChanged, [](bool visible) {
            if (!visible)
                giveRoomBack();
        });
        return true;
    }();
    (void)followed;
    QWidget& panel = colours.window();
    const QScreen* screen = document.screen() ? document.screen() : QGuiApplication::primaryScreen();
    QWidget* inspectors = panelOf(panels().inspectors);
    if (inspectors != nullptr && !inspectors->isVisible())
        inspectors = nullptr;
    if (screen == nullptr) {
        colours.orderFront();
        return;
    }
    const QRect area = screen->availableGeometry();
    QRect frame;
    if (!colours.hasBeenShown()) {
        std::optional<QRect> column;
        if (inspectors != nullptr)
            column = inspectors->frameGeometry();
        // Never shown, the panel has no frame yet: the window manager adds a title bar.
        const QSize size = panel.size() + QSize(0, WindowFrameMemory::kAssumedTitleHeight);
        const QRect view(documentView.mapToGlobal(QPoint(0, 0)), documentView.size());
        frame = colourPanelFrame(area, size, column, document.frameGeometry(), view);
        // The frame is filled, title bar included, once the window manager has drawn it.
        WindowFrameMemory::keepTitleBarOnScreen(&panel);
        WindowFrameMemory::placeFrame(&panel, frame);
    } else {
        // Where it was last, but whole on the screen the window is on now.
        frame = panel.frameGeometry();
        if (!area.contains(frame)) {
            frame = insideArea(frame, area);
            setFrame(panel, frame);
        }
    }
    colours.orderFront();
    if (inspectors == nullptr)
        return;
    const QRect column = inspectors->frameGeometry();
    const int leastHeight = inspectors->minimumHeight() + column.height() - inspectors->height();
    if (const std::optional<QRect> shortened = inspectorsAbove(column, frame, leastHeight)) {
        setFrame(*inspectors, *shortened);
        roomForColours() = RoomForColours{inspectors, column, inspectors->frameGeometry()};
    }
}

} // namespace Q7_NS
