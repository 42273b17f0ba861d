/*
 * Finds the layout node under a main-view position by running the hit test of the base picker P on
 * one layer of one spread. The position is turned into the spread's frame before the test, and the
 * found node's location is turned back afterwards. Results stay in the public members until the
 * next pick, which clears them first, so an early return leaves no spread and a default picked
 * location.
 */
#pragma once

#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_main_model.h"

#include <cmath>
#include <cstdint>

namespace Q7_NS {

/// Runs the picker P over the current layer of the spread under a main-view position: the
/// position goes into the spread's frame, and the picked node's location comes back in
/// main-view coordinates. Context is anything with the presentation context's accessors.
template <class P>
class MainViewPicker : public P {
public:
    template <class Context>
    void pick(const PWPosition& p, Context& context)
    {
        this->reset();
        m_SpreadIndex = -1;
        m_PickedLocation = PWLocation();
        m_LocalPosition = PWPosition();
        m_Spread = nullptr;
        m_Position = p;
        MainModel& model = context.mainModel();
        BoundedView& view = context.getBoundedView();
        m_SpreadIndex = model.pickSpreadIndex(view, p);
        if (m_SpreadIndex < 0)
            return;
        LE_IF* spreadNode = model.getSpreadNode(m_SpreadIndex);
        PageManager* pages = context.getPageManager();
        if (!spreadNode || !pages || static_cast<std::size_t>(m_SpreadIndex) >= pages->getSpreadCount())
            return;
        PWLocation origin;
        leLocationToGlobal(*spreadNode, origin);
        const double a = origin.orientation.angle;
        // Undoes the spread's placement: subtract the origin, then turn by -a. With origin (100,
        // 0) and angle 0, p (130, 20) becomes (30, 20).
        m_LocalPosition = rotate(p - origin.position, -a);
        m_Spread = &pages->getSpread(static_cast<std::size_t>(m_SpreadIndex));
        Workspace& workspace = m_Spread->getWorkspace();
        const auto layer = static_cast<std::size_t>(context.getCurrentLayerIndex());
        // A negative layer index has become a huge unsigned value by now, so this one test refuses
        // it too.
        if (layer >= workspace.getLayerCount())
            return;
        double tolerance = view.getScale().x;
        workspace.getLayer(layer).getLayoutRoot().hit(view, m_LocalPosition, tolerance, this, /*suppressVisit=*/false);
        if (LE_IF* picked = this->getPicked()) {
            PWLocation at;
            leLocationToGlobal(*picked, at);
            // The reverse order of the step above: turn by a first, then add the origin.
            m_PickedLocation = PWLocation(rotate(at.position, a) + origin.position,
                                          PWOrientation(at.orientation.angle + a));
        }
    }

    int64_t m_SpreadIndex = -1;
    PWLocation m_SpreadLocation;
    PWLocation m_PickedLocation;
    PWPosition m_LocalPosition;
    Spread* m_Spread = nullptr;
    PWPosition m_Position;

private:
    // Angles below 1e-6 are skipped, so positions on an unrotated spread pass through without
    // rounding.
    static PWPosition rotate(const PWPosition& p, double angle)
    {
        return std::fabs(angle) < 1e-6 ? p : p.rotated(angle);
    }
};

} // namespace Q7_NS
