/*
 * Copies the view settings out of the user defaults manager into a ViewDefaults, and passes the
 * two snap switches back to that manager. No value is kept here, so each read asks the manager
 * afresh.
 */
#include "ui/shell/UserDefaultsViewStore.h"

#include "application/q7_user_defaults.h"

namespace Q7_NS {

ViewDefaults UserDefaultsViewStore::read() const
{
    // A const method still reaches a mutable manager through the pointer; this const reference
    // limits the reading to const getters.
    const PWUserDefaultsManager& d = *m_defaults;
    ViewDefaults v;
    v.viewEditMode = static_cast<int>(d.viewEditMode());
    v.snapToGridOn = d.snapToGridOn();
    v.snapToMarginsOn = d.snapToMarginsOn();
    v.imageDisplayQuality = static_cast<int>(d.imageDisplayQuality());
    v.showShapeOutlines = d.showShapeOutlines();
    v.showMarginsAndBleed = d.showMarginsAndBleed();
    v.showColumnsAndGutters = d.showColumnsAndGutters();
    v.showInvisibleFlowItems = d.showInvisibleFlowItems();
    v.showGrid = d.showGrid();
    v.showRunarounds = d.showRunarounds();
    v.showHyperlinks = d.showHyperlinks();
    v.showTextShadows = d.showTextShadows();
    v.showShapeShadows = d.showShapeShadows();
    v.desaturateStrokeAndFillColour = d.desaturateStrokeAndFillColour();
    v.showImageType = d.showImageType();
    v.showImageColouredBackground = d.showImageColouredBackground();
    v.showStrokeAndFillColour = d.showStrokeAndFillColour();
    return v;
}

// Goes straight to the manager: a ViewDefaults returned earlier by read() keeps its old value.
void UserDefaultsViewStore::setSnapToGridOn(bool on) { m_defaults->setSnapToGridOn(on); }

void UserDefaultsViewStore::setSnapToMarginsOn(bool on) { m_defaults->setSnapToMarginsOn(on); }

} // namespace Q7_NS
