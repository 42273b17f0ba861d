#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/portrayal/q7_pickers.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

/// What every on-canvas controller of a selected graphic shares: the graphic's layout node
/// (not owned; it outlives the controller), a handle code and a handle index, and interface id
/// 23, under which it answers its handle code as its control kind (1: the controller body).
///
/// The controllers stand over the graphic in a tool's feedback tree and are placed there by the
/// tool. For now a controller answers its kind and its graphic and draws nothing: it has no
/// handles, so it neither draws, hits nor has valid bounds, and it follows no change of the
/// graphic. Handles, their drawing and dragging come with the tools.
class LEGraphicController : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public LEGraphicControl_IF {
public:
    LE_IF& controlledGraphic() const { return *m_graphic; }
    /// Null: every controller built here is a top-level controller.
    LEGraphicControl_IF* ownerController() const { return nullptr; }
    std::uint16_t handleCode() const { return m_handleCode; }
    void setHandleCode(std::uint16_t code) { m_handleCode = code; }
    std::uint64_t handleIndex() const { return m_handleIndex; }
    void setHandleIndex(std::uint64_t index) { m_handleIndex = index; }

    int getControlKind() const override { return m_handleCode; }
    bool supports(int id) const override { return id == kLEGraphicControlInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

protected:
    LEGraphicController(LE_IF& graphic, const std::uint16_t& code, const std::uint64_t& index);
    /// Copies the graphic, code, index and location; no parent, no children.
    LEGraphicController(const LEGraphicController& other) = default;

    /// A copy of the node with clones of this node's children appended in order.
    template <class Node>
    std::unique_ptr<LE_IF> cloneWithChildren(const Node& node) const
    {
        std::unique_ptr<Node> copy(new Node(node));
        layout_detail::appendClonesOf(this->childList(), *copy);
        return copy;
    }

private:
    LE_IF* m_graphic;
    std::uint16_t m_handleCode;
    std::uint64_t m_handleIndex;
};

/// A controller that stands for its graphic in the layout tree's element queries: it answers
/// the graphic's element and the graphic's node as its element owner, gives the graphic's
/// outline as its own, and keeps the changes of its subtree to itself.
class LEGraphicStandInController : public LEGraphicController {
public:
    bool hasDE() const override { return true; }
    const DE_IF* getDE() const override { return controlledGraphic().getDE(); }
    DE_IF* getDE() override { return controlledGraphic().getDE(); }
    const LE_IF* getDEOwner() const override { return &controlledGraphic(); }
    LE_IF* getDEOwner() override { return &controlledGraphic(); }
    PWPathDef getOutline() const override { return controlledGraphic().getOutline(); }
    void recordChange(const LE_IF* node, const PWBounds* area) override;

protected:
    using LEGraphicController::LEGraphicController;
};

/// The controller over a graphic whose nodes the pointer tool (control mode 0) or the reshape
/// tool (control mode 1) shows. Its node controllers, one per vertex group of the shape, come
/// with the tools; it has none yet.
class LEGraphicNodeControllerHolder : public LEGraphicStandInController {
public:
    LEGraphicNodeControllerHolder(LE_IF& graphic, std::int32_t controlMode, const std::uint16_t& code,
                                  const std::uint64_t& index);

    std::int32_t controlMode() const { return m_controlMode; }
    /// The least extent, in millimetres, that the holder's render bounds take.
    double pickTolerance() const { return m_pickTolerance; }

    std::unique_ptr<LE_IF> clone() const override { return cloneWithChildren(*this); }
    std::string getDebugName() const override { return "LEGraphicNodeControllerHolder"; }

private:
    std::int32_t m_controlMode;
    double m_pickTolerance = 5.0;
};

/// The rotate tool's controller over a graphic: code 1 when the graphic's proportions are
/// free, 0 when they are fixed or locked. Its corner or line-end knobs come with the tools.
class LEGraphicRotateController : public LEGraphicStandInController {
public:
    LEGraphicRotateController(LE_IF& graphic, const std::uint16_t& code, const std::uint64_t& index);

    /// Whether the knobs sit on the two ends of a line rather than on four corners.
    bool lineMode() const { return m_lineMode; }

    std::unique_ptr<LE_IF> clone() const override { return cloneWithChildren(*this); }
    std::string getDebugName() const override { return "LEGraphicRotateController"; }

private:
    bool m_lineMode = false;
};

/// The pointer tool's controller over a selected graphic: corner handles, and edge handles
/// too when the graphic's proportions are free. The handles come with the tools.
class LEGraphicScaleController : public LEGraphicController {
public:
    LEGraphicScaleController(LE_IF& graphic, bool edgeHandles, const std::uint16_t& code,
                             const std::uint64_t& index);

    bool edgeHandles() const { return m_edgeHandles; }

    std::unique_ptr<LE_IF> clone() const override { return cloneWithChildren(*this); }
    std::string getDebugName() const override { return "LEGraphicScaleController"; }

private:
    bool m_edgeHandles;
};

/// The image tool's controller over a graphic that shows an image; with handles, it lets the
/// image be scaled within its frame. The image copy, frame and handles come with the tools.
class LEImageController : public LEGraphicController {
public:
    LEImageController(LE_IF& graphic, bool hasHandles, const std::uint16_t& code, const std::uint64_t& index);

    bool hasHandles() const { return m_hasHandles; }
    /// Whether edge handles were built: the image's proportions were not locked.
    bool edgeHandles() const { return m_edgeHandles; }

    std::unique_ptr<LE_IF> clone() const override { return cloneWithChildren(*this); }
    std::string getDebugName() const override { return "LEImageController"; }

private:
    bool m_hasHandles;
    bool m_edgeHandles = false;
};

} // namespace Q7_NS
