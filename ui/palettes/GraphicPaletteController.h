#pragma once

#include "ui/palettes/AppManPaletteController.h"

namespace Q7_NS {

/// The base of the palettes that edit the selected graphics: their controls are enabled and
/// loaded while the current context has a selected graphic, and disabled otherwise.
class GraphicPaletteController : public AppManPaletteController {
    Q_OBJECT
public:
    using AppManPaletteController::AppManPaletteController;

    /// Another window's selection replaces what the palette showed of the last one.
    void processPCChange() override;
    void receivePCSelectionChanged() override;
    /// A change to the selection's style shows in the controls.
    void receivePCSelectionStyleChanged() override;

protected:
    /// Disabled and cleared first, as a body made at the start was, then loaded.
    void syncPaletteBody() override;
    /// As finishSetUp, the controls disabled until a graphic is selected.
    void finishGraphicSetUp(const QString& title, std::string openStateKey);
    bool hasSelectedGraphics() const;
    /// Loads the controls again when a graphic is selected, as after a change to its style.
    void reloadSelectedGraphics();

    virtual void enableGraphicsControls(bool enable) = 0;
    virtual void loadGraphicsControlValues() = 0;
};

} // namespace Q7_NS
