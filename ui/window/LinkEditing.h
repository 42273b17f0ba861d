#pragma once

#include <QRect>

namespace Q7_NS {

class DocPresentationContext;
class DocViewHolder;
class DocWindow_IF;
class PWHyperlinkPopoverViewController;

/// Opening the link editor of a document window beside its selection, and whether one is
/// open (the window's menu items wait while it is, so that nothing changes the selection
/// under it).
class LinkEditing {
public:
    /// The rectangle of the view (in its pixels) the editor opens beside: the first selected
    /// graphic grown by 12 pixels, the line of a selected range grown by 6, or a small square
    /// round the caret; an empty rectangle where the selection is not laid out.
    static QRect anchorRect(const DocViewHolder& view, DocPresentationContext& context);
    /// Opens the editor for the window's selection; false when it cannot be shown.
    static bool openPopover(DocWindow_IF& window, DocPresentationContext& context);
    static bool popoverOpen();
    /// The editor of the open popover; null with none.
    static PWHyperlinkPopoverViewController* openEditor();
};

} // namespace Q7_NS
