#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <cstdint>
#include <memory>

namespace Q7_NS {

class LE_IF;
class LEFlowContainer_IF;
class StyledView_IF;
class PWLocation;
struct PortrayContext;

/// Which page a layout node lies on, as text layout needs it (a page-number field shows the
/// number of the page its container lies on; a master page shows a marker instead). The
/// layout tree's page number context answers it and the engine's start-up installs it; until
/// one is installed, every node counts as lying on no page of a body spread.
class PageContext_IF {
public:
    virtual ~PageContext_IF() = default;

    virtual bool isOnMasterSpread(const LE_IF& node) const = 0;
    /// The displayed number of the page the node lies on; -1 when it lies on none.
    virtual int64_t pageNumberOf(const LE_IF& node) const = 0;
    /// Draws a master flow container as it reads on the body page being drawn, when that
    /// applies; false when the container is to draw itself (always, unless overridden).
    virtual bool portrayWithBodyPageNumber(LEFlowContainer_IF& container, StyledView_IF& view,
                                           const PWLocation& parentLocation, const PortrayContext& context,
                                           bool cull);
};

using PageContextSeam = Seam<std::shared_ptr<PageContext_IF>>;

} // namespace Q7_NS
