#pragma once

#include "ui/palettes/PaletteView.h"

#include <QObject>

#include <memory>

namespace Q7_NS {

/// The owner of one palette: its body, the collapsible pane around it, its title, and the
/// hooks for tool selection and for expand and collapse.
class PaletteController : public QObject, public PWPaletteViewDelegate {
    Q_OBJECT
public:
    /// Takes the palette's body (its layout's root view; may be null) and makes the pane
    /// around it, with this controller as the pane's delegate.
    explicit PaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent = nullptr);
    ~PaletteController() override;

    PaletteView& paletteView() { return *m_PaletteView; }
    PWBackgroundView* paletteContents() const { return m_PaletteContents; }
    void setPaletteTitle(const QString& title);
    void expand();
    void collapse();
    /// Empty; the shape-library palettes mark the chosen tool's button.
    virtual void selectTool(int toolId);

    void didExpandPaletteView() override {}
    void didCollapsePaletteView() override {}

private:
    PWBackgroundView* m_PaletteContents;
    // The pane is the controller's; its parent (the stack's holder) only shows it. The stack
    // destroys its controllers before its own children, so the pane is deleted once.
    std::unique_ptr<PaletteView> m_PaletteView;
};

} // namespace Q7_NS
