#pragma once

#include "ui/palettes/PaletteController.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QToolButton;

namespace Q7_NS {

class PaletteManager;

/// One button of a shape library: where it sits, the shape tool it chooses and its tool tip.
struct ShapeLibraryButton {
    int row;
    int column;
    int toolId;
    QString toolTip;
};

/// One shape library: its palette's title, the setting that keeps it open, and its buttons.
struct ShapeLibrary {
    const char* name;
    QString title;
    std::string openStateKey;
    std::vector<ShapeLibraryButton> buttons;
};

/// The seven libraries as the side bar shows them from top to bottom: polygons, curved shapes,
/// lines, arrows, stars, callouts and miscellaneous shapes.
const std::vector<ShapeLibrary>& shapeLibraries();

/// A palette of shape buttons, each with its shape's icon and name: pressing one asks for its
/// shape tool; the button of the current tool shows pressed. The open state is kept in the
/// library's setting.
class ShapeLibraryPaletteController : public PaletteController {
    Q_OBJECT
public:
    /// `choose` is called with a button's tool identifier when it is pressed.
    ShapeLibraryPaletteController(const ShapeLibrary& library, std::function<void(int)> choose);

    const ShapeLibrary& library() const { return *m_Library; }
    /// The button at row and column (from 1); null where the grid has none.
    QToolButton* button(int row, int column) const;
    const std::vector<QToolButton*>& buttons() const { return m_Buttons; }
    /// Presses the button of the tool and releases every other.
    void selectTool(int toolId) override;
    void didExpandPaletteView() override;
    void didCollapsePaletteView() override;

private:
    const ShapeLibrary* m_Library;
    std::vector<QToolButton*> m_Buttons;
};

/// Puts the seven shape libraries into the stack, the bottom one first so that polygons end on
/// top, with the shape-library banners; each button calls `choose` with its tool.
void appendShapeLibraries(PaletteManager& manager, const std::function<void(int)>& choose);

} // namespace Q7_NS
