#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"

#include <memory>
#include <string>

namespace Q7_NS {

class Grid;

/// Draws the document grid over one spread of the screen model, cut at the spread's
/// rectangle, when the showGrid option is on. The grid's lines belong to the document's Grid,
/// so one set of lines serves every spread. Takes no part in hit testing.
class LEGridPortrayer : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl> {
public:
    /// extents: the width and height of the spread's bounds.
    LEGridPortrayer(Grid& grid, const PWExtents& extents);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGridPortrayer"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;

    const PWSharedRegion& getClipRegion() const { return m_clip; }

private:
    Grid* m_grid;
    PWSharedRegion m_clip;
};

} // namespace Q7_NS
