#pragma once

#include "ui/window/WindowTags.h"

#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace Q7_NS {

/// The frames one window arrangement gives the document window and the panels beside it; a
/// panel without a frame is hidden by the arrangement.
struct ArrangementFrames {
    QRect document;
    std::optional<QRect> inspectors;
    std::optional<QRect> colourPanel;
    std::optional<QRect> gallery;
};

/// The six arrangements (ArrangementDocInspectors to ArrangementDocThumbs) that put the document window beside the inspector panel,
/// the colour panel and the spread gallery: the panels stand in one or two columns at the right
/// edge of the screen's usable area, one point apart, the colour panel at the bottom of its
/// column, and the document window fills the rest.
class WindowArrangements {
public:
    static constexpr int kFirst = static_cast<int>(WindowTag::ArrangementDocInspectors);
    static constexpr int kLast = static_cast<int>(WindowTag::ArrangementDocThumbs);

    /// The panels an arrangement places, each with how it is shown and hidden; the program's
    /// own unless a test gives others.
    struct Panels {
        std::function<QWidget*()> inspectors;
        std::function<void(bool)> showInspectors;
        std::function<QWidget*()> colourPanel;
        std::function<void(bool)> showColourPanel;
        std::function<QWidget*()> gallery;
        std::function<void(bool)> showGallery;
    };

    /// The frames of arrangement `tag` on the usable area, for an inspector panel `inspectorWidth`
    /// wide and a colour panel `colourHeight` tall (at most 0.4 of the area's height); empty for
    /// a tag outside kFirst to kLast. Frames are in the area's coordinates, y growing upwards from
    /// its bottom edge, as the arrangement is described; `toScreen` turns them downwards.
    static std::optional<ArrangementFrames> frames(int tag, const QRect& area, int inspectorWidth, int colourHeight);
    /// A frame measured from the area's bottom edge as a frame on a screen whose y grows
    /// downwards.
    static QRect toScreen(const QRect& frame, const QRect& area);

    /// The program's panels: the inspector panel, the shared colour panel and the spread
    /// gallery.
    static Panels& panels();
    /// Shows and hides the panels, then sets the frames of the arrangement on the screen of the
    /// document window; false for an unknown tag.
    static bool arrange(int tag, QWidget& document);

    /// Where the colour panel opens when nothing placed it yet, as a frame on the screen: clear
    /// of the document window's bars (all of its frame `document` outside its view
    /// `documentView`), at the foot of the usable area as the arrangements with the colour panel
    /// place it: beside the inspector panel (`inspectors`, its frame while it shows) where that
    /// leaves the bars clear, else at the foot of the inspector's column (the area's right edge
    /// without it), else raised above the window's foot bars. As wide as the inspector (`panel`'s
    /// width without it), as tall as `panel` up to 0.4 of the area's height.
    static QRect colourPanelFrame(const QRect& area, const QSize& panel, const std::optional<QRect>& inspectors,
                                  const QRect& document, const QRect& documentView);
    /// The inspector panel's frame shortened to end a point above the colour panel's frame
    /// `panel`, as the arrangement with the colours has it, so that none of the inspector's wells
    /// lies under the panel; nothing when the panel covers none of the inspector, or covers its
    /// top, or would leave it less than `leastHeight`.
    static std::optional<QRect> inspectorsAbove(const QRect& inspectors, const QRect& panel, int leastHeight);
    /// Hides the colour panel, or shows it for the document window whose view is `documentView`:
    /// the first time at colourPanelFrame, then where it was last, kept wholly on the screen.
    /// Where it lies over the inspector's lower part, the inspector is shortened to end above
    /// it; hidden again, the panel gives the inspector its height back, unless the user has
    /// moved or sized the inspector meanwhile.
    static void toggleColourPanel(QWidget& document, const QWidget& documentView);
};

} // namespace Q7_NS
