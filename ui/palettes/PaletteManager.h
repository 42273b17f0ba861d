#pragma once

#include "ui/palettes/PaletteController.h"

#include "uikit/PWBackgroundView.h"

#include <memory>
#include <vector>

class QScrollArea;

namespace Q7_NS {

class InterfaceImage;

/// A scrolling stack of palette panes, the last appended on top, each directly under the one
/// above; a pane that expands or collapses moves the panes below it at once.
class PaletteManager : public PWBackgroundView {
    Q_OBJECT
public:
    explicit PaletteManager(QWidget* parent = nullptr);
    ~PaletteManager() override;

    /// Keeps the controller and puts its pane on top of the stack, as wide as the stack.
    void appendPalette(std::unique_ptr<PaletteController> controller);
    /// Restacks the panes from the top and makes the holder exactly as tall as the stack.
    void layoutPalettes();
    void handlePaletteSizeChange(PaletteView& sender);
    /// Expands or collapses every pane, the first appended first.
    void openAll();
    void closeAll();
    /// Passes the tool to every controller in append order.
    void selectTool(int toolId);
    /// Gives every pane's banner the two images as its normal and selected background.
    void setBannerImagesUsingNormalImage(const InterfaceImage& normal, const InterfaceImage& selected);

    const std::vector<std::unique_ptr<PaletteController>>& paletteControllers() const { return m_PaletteControllers; }
    QScrollArea& scrollView() { return *m_PaletteScrollView; }
    PWBackgroundView& paletteHolderView() { return *m_RealPaletteHolderView; }
    /// One line per pane from the top: its title, top edge and height ("Shadow 40 20").
    QString paneDump() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Gives the holder and every pane the manager's width, less the scroller's when it shows.
    void fitPanesToWidth();
    /// The panes in the holder's order (the first appended first).
    std::vector<PaletteView*> panes() const;

    QScrollArea* m_PaletteScrollView;
    PWBackgroundView* m_RealPaletteHolderView;
    // Declared last, so destroyed before the widgets: each controller deletes its own pane.
    std::vector<std::unique_ptr<PaletteController>> m_PaletteControllers;
};

} // namespace Q7_NS
