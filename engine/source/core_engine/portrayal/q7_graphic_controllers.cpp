#include "core_engine/portrayal/q7_graphic_controllers.h"

namespace Q7_NS {

LEGraphicController::LEGraphicController(LE_IF& graphic, const std::uint16_t& code, const std::uint64_t& index)
    : m_graphic(&graphic), m_handleCode(code), m_handleIndex(index)
{
}

// An id other than kLEGraphicControlInterface gives null, in step with supports(). The cast goes
// through LEGraphicControl_IF, so a caller may cast the result back to that type.
const ObjectInterface_IF* LEGraphicController::getInterface(int id) const
{
    return id == kLEGraphicControlInterface ? static_cast<const LEGraphicControl_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEGraphicController::getInterface(int id)
{
    return id == kLEGraphicControlInterface ? static_cast<LEGraphicControl_IF*>(this) : nullptr;
}

void LEGraphicStandInController::recordChange(const LE_IF*, const PWBounds*)
{
    // The controller lives in a tool's feedback tree, which redraws it whole; a change under it
    // is no change of the document's spread.
    forgetCachedBounds();
}

LEGraphicNodeControllerHolder::LEGraphicNodeControllerHolder(LE_IF& graphic, std::int32_t controlMode,
                                                             const std::uint16_t& code,
                                                             const std::uint64_t& index)
    : LEGraphicStandInController(graphic, code, index), m_controlMode(controlMode)
{
}

LEGraphicRotateController::LEGraphicRotateController(LE_IF& graphic, const std::uint16_t& code,
                                                     const std::uint64_t& index)
    : LEGraphicStandInController(graphic, code, index)
{
}

LEGraphicScaleController::LEGraphicScaleController(LE_IF& graphic, bool edgeHandles, const std::uint16_t& code,
                                                   const std::uint64_t& index)
    : LEGraphicController(graphic, code, index), m_edgeHandles(edgeHandles)
{
}

// hasHandles does not touch m_edgeHandles, which keeps its default of false.
LEImageController::LEImageController(LE_IF& graphic, bool hasHandles, const std::uint16_t& code,
                                     const std::uint64_t& index)
    : LEGraphicController(graphic, code, index), m_hasHandles(hasHandles)
{
}

} // namespace Q7_NS
