/*
 * Keeps the one hyperlink popover in a guarded pointer and signals its showing and closing. A
 * showing silences and closes the old popover, then ties the new one's close to popoverDidClose,
 * which clears the pointer. A replacement thus signals true again with no false between.
 */
#include "ui/services/PWPopoverManager.h"

namespace Q7_NS {

PWPopoverManager& PWPopoverManager::sharedInstance()
{
    static PWPopoverManager manager;
    return manager;
}

PWPopoverManager::PWPopoverManager() = default;

PWPopoverManager::~PWPopoverManager()
{
    if (QCPopover* popover = m_hyperlinkPopover) {
        // The callback captures this manager, so it is emptied before the delete and cannot run
        // into a manager half destroyed.
        popover->setOnClose({});
        delete popover;
    }
}

bool PWPopoverManager::showHyperlinkPopoverRelativeToRect(const QRect& rect, QWidget* view, PopoverEdge edge)
{
    // Made before the old popover is touched: when no editor comes, the open one stays as it was.
    QWidget* editor = m_contentFactory ? m_contentFactory() : nullptr;
    if (!editor)
        return false;
    if (QCPopover* old = m_hyperlinkPopover) {
        // Forgotten first, so that its closing does not report the new one as gone.
        m_hyperlinkPopover = nullptr;
        old->setOnClose({});
        old->close();
    }
    auto* popover = new QCPopover(view);
    popover->setContentWidget(editor);
    // The editor follows the light or dark look of the window it edits.
    if (view)
        popover->setPalette(view->window()->palette());
    popover->setOnClose([this, popover] { popoverDidClose(popover); });
    m_hyperlinkPopover = popover;
    popover->showRelativeToRect(rect, view, edge);
    emit hyperlinkPopoverVisibilityChanged(true);
    return true;
}

bool PWPopoverManager::showHyperlinkPopoverForView(QWidget* view)
{
    return showHyperlinkPopoverRelativeToRect(view ? view->rect() : QRect(), view, PopoverEdge::Right);
}

void PWPopoverManager::popoverDidClose(QCPopover* popover)
{
    // A late close of a popover already replaced must not clear the pointer to its successor.
    if (m_hyperlinkPopover != popover)
        return;
    m_hyperlinkPopover = nullptr;
    emit hyperlinkPopoverVisibilityChanged(false);
}

} // namespace Q7_NS
