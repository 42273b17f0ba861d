#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_le_wrapper.h"

#include <memory>
#include <string>

namespace Q7_NS {

class DEGraphic;
class LayoutContainer_IF;

/// One port of a text frame or text path in a flow, drawn while the graphic is selected: a
/// 3 mm square (at every zoom) with a triangle when the port links to a neighbouring
/// container, or, on the out-port, a red plus when the flow's text overflows there.
class LEFlowIOMarker : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    /// The side of the box in box units; drawn as that many canvas millimetres.
    static constexpr double kBoxSize = 3.0;

    LEFlowIOMarker(bool isInPort, bool isLinked);

    /// Throws Q7NotImplementedError: markers belong to their wrapper.
    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEFlowIOMarker"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The box, 3 by 3 from the marker's origin.
    PWBounds getBounds() const override { return m_box.bounds(); }
    PWBounds getStyledBounds() const override { return m_box.bounds(); }
    /// The box as drawn in the view (3 canvas millimetres), grown by half a canvas millimetre.
    PWBounds getRenderBounds(PWView_IF& view) const override;
    /// Markers never take clicks.
    bool hit(PWView_IF&, const PWPosition&, double&, LEVisitor_IF*, bool) override { return false; }

    /// Rebuilds the box and the sign of the current state.
    void buildMarkerGeometry();
    void setShowsOverflow(bool shows) { m_showsOverflow = shows; }
    bool showsOverflow() const { return m_showsOverflow; }
    bool isInPort() const { return m_isInPort; }
    bool isLinked() const { return m_isLinked; }
    /// Whether the marker draws anything: a link or, on the out-port, overflow.
    bool isShown() const { return m_showsOverflow || m_isLinked; }
    const PWPolyLineDef& box() const { return m_box; }
    /// Empty when nothing is shown.
    const PWPathDef& symbol() const { return m_symbol; }

private:
    bool m_isInPort;
    bool m_isLinked;
    bool m_showsOverflow = false;
    PWPolyLineDef m_box;
    PWPathDef m_symbol;
};

/// The selection of a text frame in a flow, with the frame's in-port marker inside its top
/// left corner and its out-port marker inside its bottom right corner.
class LEBoundedFlowIOMarker : public LE_IFWrapper {
public:
    /// graphic: the element whose selection the wrapped node shows (not owned).
    LEBoundedFlowIOMarker(std::unique_ptr<LE_IF> wrapped, DEGraphic& graphic);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEBoundedFlowIOMarker"; }
    /// The markers, placed for the view, then the wrapped node.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;

    const LEFlowIOMarker& inPort() const { return m_in; }
    const LEFlowIOMarker& outPort() const { return m_out; }
    /// Places the markers for a view whose canvas millimetre is `inverseScale` view
    /// millimetres, and reads the overflow state.
    void placeMarkers(double inverseScale);

private:
    DEGraphic* m_graphic;
    LEFlowIOMarker m_in;
    LEFlowIOMarker m_out;
};

/// The selection of a text path in a flow, with its in-port marker at the start distance
/// along the path and its out-port marker at the end distance before the path's end, each
/// turned with the path there.
class LEPathFlowIOMarker : public LE_IFWrapper {
public:
    LEPathFlowIOMarker(std::unique_ptr<LE_IF> wrapped, DEGraphic& graphic);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEPathFlowIOMarker"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;

    DEGraphic* graphic() const { return m_graphic; }
    const LEFlowIOMarker& inPort() const { return m_in; }
    const LEFlowIOMarker& outPort() const { return m_out; }
    /// Places the markers along the path and reads the overflow state.
    void placeMarkers();

private:
    void positionMarkers();

    DEGraphic* m_graphic;
    LEFlowIOMarker m_in;
    LEFlowIOMarker m_out;
};

} // namespace Q7_NS
