/*
 * Turns a fixed table of shape libraries into side-bar palettes whose buttons choose drawing
 * tools. The table is built once; each controller keeps a pointer into it, builds its body from
 * one library, then finds the buttons again by object name. A press goes out through the `choose`
 * callback, while the answer comes back separately through selectTool, which marks the current
 * tool's button. That mark lives in the button's "current" property, which the click handler reads
 * to undo Qt's own toggling. Opening or closing a palette writes the setting that the constructor
 * reads the next time.
 */
#include "ui/palettes/ShapeLibraryPalettes.h"

#include "ui/palettes/PaletteManager.h"
#include "ui/services/ViewChoiceSettings.h"
#include "ui/widgets/InterfaceImage.h"

#include "uikit/PWBackgroundView.h"

#include <QGridLayout>
#include <QToolButton>

namespace Q7_NS {

namespace {

// A 26-pixel icon centred in a 36-pixel button leaves 5 pixels on each side.
constexpr int kButtonSize = 36;
constexpr int kIconSize = 26;
constexpr int kColumns = 4;

// Free functions have no translation context of their own, so the table's texts are looked up in
// the controller's.
QString tr(const char* text) { return ShapeLibraryPaletteController::tr(text); }

/// The three arrows whose names carry an angle read "90°".
QString degreeTip(const char* format) { return tr(format).arg(QChar(0x00B0)); }

// Builds the table in display order, top to bottom. Each entry is row, column, tool identifier and
// tip, with rows and columns counted from 1. A button's place comes from its row and column alone,
// so identifiers need not run in order, but they must be unique within a library: the button's
// object name is made from them and the constructor finds the button by that name.
std::vector<ShapeLibrary> makeLibraries()
{
    std::vector<ShapeLibrary> libraries;
    // The constructor compares the third value with the literals "PolygonShapeLibOpen" and
    // "CurvedShapeLibOpen" to decide which palettes start open. Renaming a key here means renaming
    // it there too, and it also drops the state stored under the old key.
    libraries.push_back({"PolygonShapePalette", tr("Polygons"), "PolygonShapeLibOpen",
                         {{1, 1, 100, tr("Isosceles Triangle")},
                          {1, 2, 101, tr("Right-Angle Triangle")},
                          {1, 3, 102, tr("Rectangle")},
                          {1, 4, 103, tr("Rhombus")},
                          {2, 1, 104, tr("Parallelogram")},
                          {2, 2, 105, tr("Trapezoid")},
                          {2, 3, 106, tr("Pentagon")},
                          {2, 4, 107, tr("Hexagon")},
                          {3, 1, 108, tr("Heptagon")},
                          {3, 2, 109, tr("Octagon")},
                          {3, 3, 110, tr("Nonagon")},
                          {3, 4, 111, tr("Dodecagon")}}});
    libraries.push_back({"CurvedShapePalette", tr("Curved"), "CurvedShapeLibOpen",
                         {{1, 1, 200, tr("Ellipse")},
                          {1, 2, 201, tr("Annular Ellipse")},
                          {1, 3, 202, tr("Three Quarter Ellipse")},
                          {1, 4, 203, tr("Half Ellipse")},
                          {2, 1, 204, tr("Quarter Ellipse")},
                          {2, 2, 205, tr("Quarter Annular Ellipse")},
                          {2, 3, 206, tr("Rectangle with Rounded Corners")},
                          {2, 4, 207, tr("Rectangle with Rounded Ends")},
                          {3, 1, 208, tr("Crescent")},
                          {3, 2, 209, tr("Teardrop")},
                          {3, 3, 210, tr("Egg")},
                          {3, 4, 211, tr("Heart")}}});
    libraries.push_back({"LineShapePalette", tr("Lines"), "LineShapeLibOpen",
                         {{1, 1, 300, tr("Quarter Elliptical Arc")},
                          {1, 2, 301, tr("Half Elliptical Arc")},
                          {1, 3, 302, tr("Spiral")},
                          {1, 4, 303, tr("Wavy Line (Sine)")}}});
    // For the right-angled arrows `%1` stands where the degree sign goes, so the first of them
    // reads "2-Way 90° Arrow". The translated text must keep the `%1`.
    libraries.push_back({"ArrowShapePalette", tr("Arrows"), "ArrowShapeLibOpen",
                         {{1, 1, 400, tr("Single Straight Arrow")},
                          {1, 2, 401, tr("2-Way Straight Arrow")},
                          {1, 3, 402, degreeTip("2-Way 90%1 Arrow")},
                          {1, 4, 403, degreeTip("3-Way 90%1 Arrow")},
                          {2, 1, 404, degreeTip("4-Way 90%1 Arrow")},
                          {2, 2, 405, tr("Arrow with Bars")},
                          {2, 3, 406, tr("Arrow with Chevron")},
                          {2, 4, 407, tr("Curved Arrow")}}});
    libraries.push_back({"StarShapePalette", tr("Stars"), "StarShapeLibOpen",
                         {{1, 1, 500, tr("3 Point Star")},
                          {1, 2, 501, tr("4 Point Star")},
                          {1, 3, 502, tr("5 Point Star")},
                          {1, 4, 503, tr("6 Point Star")},
                          {2, 1, 504, tr("7 Point Star")},
                          {2, 2, 505, tr("8 Point Star")},
                          {2, 3, 506, tr("10 Point Star")},
                          {2, 4, 507, tr("20 Point Star")}}});
    libraries.push_back({"CalloutShapePalette", tr("Callouts"), "CalloutShapeLibOpen",
                         {{1, 1, 600, tr("Rectangular Callout")},
                          {1, 2, 601, tr("Rounded Rectangular Callout")},
                          {1, 3, 602, tr("Elliptical Callout")},
                          {1, 4, 603, tr("Cloud Callout")}}});
    // The miscellaneous shapes are not in the order of their identifiers.
    libraries.push_back({"MiscShapePalette", tr("Miscellaneous"), "MiscShapeLibOpen",
                         {{1, 1, 701, tr("Cross")},
                          {1, 2, 702, tr("Rounded Cross")},
                          {1, 3, 704, tr("Block Right Angle")},
                          {1, 4, 703, tr("Block 'n'")},
                          {2, 1, 709, tr("Cloud")},
                          {2, 2, 706, tr("Page")},
                          {2, 3, 707, tr("Rectangle with Hole")},
                          {2, 4, 708, tr("Splat")}}});
    return libraries;
}

/// The palette's body: a grid of four columns, a button per shape with its icon and name.
std::unique_ptr<PWBackgroundView> makeBody(const ShapeLibrary& library)
{
    auto body = std::make_unique<PWBackgroundView>();
    body->setObjectName(QString::fromLatin1(library.name));
    // The layout and the buttons are children of the body, so whoever owns the body owns them. The
    // raw button pointers the controller keeps are valid just as long as the body is.
    auto* grid = new QGridLayout(body.get());
    // With these margins and the spacing of 2, four columns come to 6 + 4 × 36 + 3 × 2 + 6 = 162
    // pixels across, and three rows to 4 + 3 × 36 + 2 × 2 + 6 = 122 pixels down.
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(2);
    for (int column = 0; column < kColumns; ++column)
        grid->setColumnMinimumWidth(column, kButtonSize);
    for (const ShapeLibraryButton& entry : library.buttons) {
        auto* button = new QToolButton(body.get());
        // The constructor looks the button up by this exact name; both places must build it alike.
        button->setObjectName(QStringLiteral("shapeTool%1").arg(entry.toolId));
        // selectTool compares this property with the current tool's identifier.
        button->setProperty("tag", entry.toolId);
        button->setToolTip(entry.toolTip);
        button->setAccessibleName(entry.toolTip);
        button->setIcon(InterfaceImage::shapeIcon(entry.toolId).icon());
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setFixedSize(kButtonSize, kButtonSize);
        // Checkable so that the button can stay down for the current tool. The price is that Qt
        // toggles it on each click, which the controller's clicked handler puts right.
        button->setCheckable(true);
        button->setAutoRaise(true);
        // The keyboard stays with the document, where the shape is drawn.
        button->setFocusPolicy(Qt::NoFocus);
        // The table counts from 1 and the grid from 0: the Pentagon at row 2, column 3 goes into
        // cell (1, 2).
        grid->addWidget(button, entry.row - 1, entry.column - 1);
    }
    // The pane takes its size from the body as it is made.
    body->resize(body->sizeHint());
    return body;
}

} // namespace

const std::vector<ShapeLibrary>& shapeLibraries()
{
    // Made at the first call and kept until the program ends, so references and pointers to its
    // elements stay valid. The titles and tips are translated at that moment; a translator
    // installed later does not change them.
    static const std::vector<ShapeLibrary> libraries = makeLibraries();
    return libraries;
}

// Keeps the address of `library`, not a copy, so the library must outlive the controller; the
// elements of shapeLibraries() do.
ShapeLibraryPaletteController::ShapeLibraryPaletteController(const ShapeLibrary& library,
                                                             std::function<void(int)> choose)
    : PaletteController(makeBody(library)), m_Library(&library)
{
    setPaletteTitle(library.title);
    for (const ShapeLibraryButton& entry : library.buttons) {
        auto* button = paletteContents()->findChild<QToolButton*>(QStringLiteral("shapeTool%1").arg(entry.toolId));
        const int toolId = entry.toolId;
        // Acts on the press, not the click, so the tool is chosen before the button is let go.
        // Each connection holds its own copy of `choose` and the identifier; an empty `choose`
        // makes the press do nothing.
        connect(button, &QToolButton::pressed, this, [choose, toolId] {
            if (choose)
                choose(toolId);
        });
        // The release would toggle the button: it shows whether its tool is current instead,
        // which the choice above has already told it.
        connect(button, &QToolButton::clicked, this, [button] { button->setChecked(button->property("current").toBool()); });
        // Same order as `library.buttons`, which button() relies on to pair the two lists by
        // index.
        m_Buttons.push_back(button);
    }
    // A fresh installation shows polygons and curved shapes open, the others closed.
    const bool open = storedChoice(library.openStateKey, library.openStateKey == "PolygonShapeLibOpen" ||
                                                             library.openStateKey == "CurvedShapeLibOpen");
    // The setting has to be read before this: didCollapsePaletteView writes false under the same
    // key, and a later read could find that instead of the user's choice.
    collapse();
    if (open)
        expand();
}

QToolButton* ShapeLibraryPaletteController::button(int row, int column) const
{
    // Index i means the same shape in both lists. Row 2, column 3 of the polygons matches entry 6,
    // which gives the button of tool 106.
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        const ShapeLibraryButton& entry = m_Library->buttons[i];
        if (entry.row == row && entry.column == column)
            return m_Buttons[i];
    }
    return nullptr;
}

void ShapeLibraryPaletteController::selectTool(int toolId)
{
    // A tool of another library matches nothing here and releases all the buttons: 205 marks one
    // button among the curved shapes and none among the polygons. setChecked emits neither pressed
    // nor clicked, so no tool is chosen again.
    for (QToolButton* button : m_Buttons) {
        const bool current = button->property("tag").toInt() == toolId;
        button->setProperty("current", current);
        button->setChecked(current);
    }
    paletteView().update();
}

// This and the collapse hook below write the key the constructor reads, so the palette returns as
// it was left.
void ShapeLibraryPaletteController::didExpandPaletteView() { storeChoice(m_Library->openStateKey, true); }

void ShapeLibraryPaletteController::didCollapsePaletteView() { storeChoice(m_Library->openStateKey, false); }

void appendShapeLibraries(PaletteManager& manager, const std::function<void(int)>& choose)
{
    // The controllers are given references into this static table, which is what lets them keep
    // pointers to their libraries.
    const std::vector<ShapeLibrary>& libraries = shapeLibraries();
    // The stack shows the last appended on top.
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
        manager.appendPalette(std::make_unique<ShapeLibraryPaletteController>(*it, choose));
    manager.setBannerImagesUsingNormalImage(InterfaceImage::named("shapelib_palette_banner_bg_1x20"),
                                            InterfaceImage::named("shapelib_palette_banner_bg_d_1x20"));
}

} // namespace Q7_NS
