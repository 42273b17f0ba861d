#pragma once

#include "core_engine/foundation/q7_seam.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <cstdint>
#include <memory>

namespace Q7_NS {

/// Handle codes of the on-canvas controllers: what a picked controller or handle stands for.
enum LEHandleCode : std::uint16_t {
    /// Groups the handles of one vertex group; never itself under the mouse.
    kVertexGroupHandleCode = 0,
    /// The controller body: the graphic itself.
    kControllerBodyCode = 1,
    /// Corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) of the graphic's bounds.
    kCornerHandleCode0 = 10,
    kCornerHandleCode1 = 11,
    kCornerHandleCode2 = 12,
    kCornerHandleCode3 = 13,
    /// Edge midpoints (x0, cy), (cx, y1), (x1, cy), (cx, y0).
    kEdgeHandleCode0 = 14,
    kEdgeHandleCode1 = 15,
    kEdgeHandleCode2 = 16,
    kEdgeHandleCode3 = 17,
    kNodeHandleCode = 20,
    kControlPointHandleCode = 21,
    kLineStartHandleCode = 22,
    kLineEndHandleCode = 23,
};

/// An on-canvas controller over a selected graphic, or one of its handles: a layout node that
/// knows the graphic it controls, the controller that owns it, a handle code and index, and
/// can be told that one of its handles moved. Offered under interface id 23.
class LEGraphicControl_IF : public LE_IF, public ObjectInterface_IF {
public:
    ~LEGraphicControl_IF() override = default;

    /// Moves the graphic and the controller by a displacement in spread millimetres.
    virtual void moveBy(const PWPosition& displacement) = 0;
    virtual void moveTo(const PWPosition& position) = 0;
    /// Puts the handles back where the graphic says they belong.
    virtual void placeHandles() = 0;
    /// A tool starts dragging this controller or one of its handles.
    virtual void beginDrag() = 0;
    /// The layout node of the controlled graphic (not owned).
    virtual const LE_IF* controlledGraphic() const = 0;
    virtual LE_IF* controlledGraphic() = 0;
    /// Null for a top-level controller.
    virtual const LEGraphicControl_IF* ownerController() const = 0;
    virtual LEGraphicControl_IF* ownerController() = 0;
    virtual std::uint16_t setHandleCode(const std::uint16_t& code) = 0;
    virtual std::uint16_t handleCode() const = 0;
    virtual void setHandleIndex(const std::uint64_t& index) = 0;
    virtual std::uint64_t handleIndex() const = 0;
    /// One of this controller's handles was dragged: mode 1 gives a displacement, any other
    /// mode an absolute position, both in spread millimetres.
    virtual void notify(const PWPosition& position, std::int32_t mode, const std::uint16_t& code,
                        const std::uint64_t& index) = 0;
};

/// Makes the four top-level controllers; the tools implement it, so that the controller
/// builders of the portrayal can hand out nodes that live above it. The graphic is not owned
/// and must outlive the controller.
class GraphicControllerFactory_IF {
public:
    virtual ~GraphicControllerFactory_IF() = default;

    virtual std::unique_ptr<LEGraphicControl_IF> makeScaleController(LE_IF& graphic, bool edgeHandles,
                                                                     const std::uint16_t& code,
                                                                     const std::uint64_t& index) = 0;
    virtual std::unique_ptr<LEGraphicControl_IF> makeRotateController(LE_IF& graphic, const std::uint16_t& code,
                                                                      const std::uint64_t& index) = 0;
    virtual std::unique_ptr<LEGraphicControl_IF> makeImageController(LE_IF& graphic, bool hasHandles,
                                                                     const std::uint16_t& code,
                                                                     const std::uint64_t& index) = 0;
    virtual std::unique_ptr<LEGraphicControl_IF> makeNodeControllerHolder(LE_IF& graphic, std::int32_t controlMode,
                                                                          const std::uint16_t& code,
                                                                          const std::uint64_t& index) = 0;
};

using GraphicControllerFactorySeam = Seam<std::shared_ptr<GraphicControllerFactory_IF>>;

} // namespace Q7_NS
