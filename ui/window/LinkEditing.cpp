/*
 * Finds where the current selection lies on screen and opens the hyperlink popover beside it. A
 * selection's model bounds are moved to the place of its spread, scrolled into view and only then
 * turned into widget pixels, because a rectangle taken before the scroll would point at the old
 * place. The class keeps no state: the shared popover manager holds the popover, and the queries
 * about an open editor go to it.
 */
#include "ui/window/LinkEditing.h"

#include "ui/services/PWPopoverManager.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindow_IF.h"
#include "ui/window/HyperlinkPopover.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

/// The model rectangle in the view widget's pixels. The engine's view positions count up from
/// the view's foot; the widget's count down from its top.
QRect toView(const DocViewHolder& holder, DocPresentationContext& context, const PWBounds& bounds)
{
    if (!bounds.valid)
        return {};
    const BoundedView& view = context.getBoundedView();
    const QPointF a = holder.widgetPoint(view.worldToDevice(bounds.origin));
    const QPointF b = holder.widgetPoint(view.worldToDevice(
        PWPosition(bounds.origin.x + bounds.extents.width, bounds.origin.y + bounds.extents.height)));
    // The view's y runs the other way from the widget's, so either corner may be the upper one.
    // Rounding goes outwards: corners (10.2, 50.7) and (30.1, 20.3) give left 10, top 20, right 31
    // and bottom 51.
    const auto left = static_cast<int>(std::floor(std::min(a.x(), b.x())));
    const auto top = static_cast<int>(std::floor(std::min(a.y(), b.y())));
    const auto right = static_cast<int>(std::ceil(std::max(a.x(), b.x())));
    const auto bottom = static_cast<int>(std::ceil(std::max(a.y(), b.y())));
    // A QRect made from two points includes both of them, so 10 to 31 is 22 pixels wide.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QRect LinkEditing::anchorRect(const DocViewHolder& view, DocPresentationContext& context)
{
    SelectionManager& selection = context.selection();
    // Selected graphics win over a text selection, and of several only the front one is used.
    if (selection.numSelectedGraphics() != 0) {
        const LE_IF* graphic = selection.selectedGraphics().front();
        const DE_IF* element = graphic != nullptr ? graphic->getDE() : nullptr;
        if (element == nullptr)
            return {};
        const PWBounds bounds = transformBounds(shapeBoundsInSpread(*element), context.getSpreadLocation());
        context.scrollToShow(bounds);
        return toView(view, context, bounds).adjusted(-12, -12, 12, 12);
    }
    const TextSelection* text = selection.getTextSelection();
    if (text == nullptr)
        return {};
    // One position stands for the whole selection, so a range over several lines is anchored to a
    // single line: that of its end when the order is not 0, else that of its start.
    FlowCursor at = text->isRange() && text->getOrder() != 0 ? text->getEnd() : text->getStart();
    if (at.atEnd() || at.isInOvermatter())
        return {};
    // The laid-out node of the position: the line piece the text sits in.
    const LE_IF* node = at.getLayoutItem();
    // Without a layout item, the host of the position serves if it is a layout element itself.
    if (node == nullptr)
        node = dynamic_cast<const LE_IF*>(at.getLayoutHost());
    if (node == nullptr)
        return {};
    // Two moves are needed: from the node's own coordinates by its global location, then by the
    // spread's location.
    PWLocation location;
    leLocationToGlobal(*node, location);
    PWBounds bounds = transformBounds(node->getBounds(), location);
    bounds = transformBounds(bounds, context.getSpreadLocation());
    if (!text->isRange()) {
        // A caret: a square of 2 mm round the caret's line start.
        bounds = PWBounds(PWPosition(bounds.origin.x - 1.0, bounds.centre.y - 1.0),
                          PWPosition(bounds.origin.x + 1.0, bounds.centre.y + 1.0));
        context.scrollToShow(bounds);
        return toView(view, context, bounds);
    }
    context.scrollToShow(bounds);
    return toView(view, context, bounds).adjusted(-6, -6, 6, 6);
}

bool LinkEditing::openPopover(DocWindow_IF& window, DocPresentationContext& context)
{
    DocViewHolder* view = window.organiser().docViewHolder();
    PWPopoverManager& popovers = PWPopoverManager::sharedInstance();
    auto* manager = dynamic_cast<ApplicationManagerImpl*>(applicationManager());
    PWURLCache* cache = manager != nullptr ? &manager->urlCache() : nullptr;
    // Set again at each opening, since the factory holds this very context by reference and must
    // build the editor for the window being asked. The cache is null when the application manager
    // is of another type.
    popovers.setHyperlinkContentFactory(
        [&context, cache] { return new PWHyperlinkPopoverViewController(&context, cache); });
    const QRect rect = anchorRect(*view, context);
    // With no anchor the popover still opens, beside a single pixel at the centre of the view.
    return popovers.showHyperlinkPopoverRelativeToRect(rect.isNull() ? QRect(view->rect().center(), QSize(1, 1)) : rect,
                                                       view, PopoverEdge::Right);
}

bool LinkEditing::popoverOpen() { return PWPopoverManager::sharedInstance().hyperlinkPopoverVisible(); }

PWHyperlinkPopoverViewController* LinkEditing::openEditor()
{
    QCPopover* popover = PWPopoverManager::sharedInstance().hyperlinkPopover();
    // Null also when the popover is there but has no such controller among its children.
    return popover != nullptr ? popover->findChild<PWHyperlinkPopoverViewController*>() : nullptr;
}

} // namespace Q7_NS
