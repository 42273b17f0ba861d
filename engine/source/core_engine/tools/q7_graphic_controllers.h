#pragma once

#include "core_engine/document/q7_de_if.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/shapes/q7_vertex_group_controls.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

// The on-canvas controllers that the tools lay over a selected graphic. Each is a layout node
// of interface 23 over the graphic's layout node (not owned; it outlives the controller).
// Handle outlines are kept in screen millimetres and multiplied by the view's factor (model
// millimetres per screen millimetre) whenever they are drawn, measured or hit, so that they
// keep one size on screen at every zoom.
//
// The moveBy and notify operations change the graphic in place, without a command, the way a
// controller follows a live drag. No tool calls them: the tools change graphics only through
// commands and read the picked handle's code (see computeHandleResize).

/// The view's factor: model millimetres per screen millimetre on each axis.
ViewScale viewFactor(const PWView_IF& view);

/// Draws the centre marker of a graphic: a cross of half-length `outer` and a circle of radius
/// `inner` (screen millimetres) at `centre`, in the frame placed by `placement`.
void drawCentreMarker(double outer, double inner, StyledView_IF& view, const PWLocation& placement,
                      const PWPosition& centre);

/// Identity, code, index and graphic that every controller and handle shares.
template <template <class> class Composite>
class LEGraphicControllerImpl : public LEHostImpl<LENullImpl, LEGraphicControl_IF, Composite> {
public:
    void moveBy(const PWPosition&) override {}
    void moveTo(const PWPosition&) override {}
    void placeHandles() override {}
    void beginDrag() override {}
    const LE_IF* controlledGraphic() const override { return m_graphic; }
    LE_IF* controlledGraphic() override { return m_graphic; }
    const LEGraphicControl_IF* ownerController() const override { return nullptr; }
    LEGraphicControl_IF* ownerController() override { return nullptr; }
    std::uint16_t setHandleCode(const std::uint16_t& code) override { return m_code = code; }
    std::uint16_t handleCode() const override { return m_code; }
    void setHandleIndex(const std::uint64_t& index) override { m_index = index; }
    std::uint64_t handleIndex() const override { return m_index; }
    void notify(const PWPosition&, std::int32_t, const std::uint16_t&, const std::uint64_t&) override {}

    bool supports(int id) const override { return id == kLEGraphicControlInterface; }
    const ObjectInterface_IF* getInterface(int id) const override
    {
        return id == kLEGraphicControlInterface ? static_cast<const LEGraphicControl_IF*>(this) : nullptr;
    }
    ObjectInterface_IF* getInterface(int id) override
    {
        return id == kLEGraphicControlInterface ? static_cast<LEGraphicControl_IF*>(this) : nullptr;
    }

    // Handles and node controllers stand for no element.
    bool hasDE() const override { return false; }
    const DE_IF* getDE() const override { return nullptr; }
    DE_IF* getDE() override { return nullptr; }
    const LE_IF* getDEOwner() const override { return nullptr; }
    LE_IF* getDEOwner() override { return nullptr; }

protected:
    LEGraphicControllerImpl(LE_IF& graphic, const std::uint16_t& code, const std::uint64_t& index)
        : m_graphic(&graphic), m_code(code), m_index(index)
    {
    }
    LEGraphicControllerImpl(const LEGraphicControllerImpl&) = default;

    LE_IF& graphic() const { return *m_graphic; }
    /// The graphic's element; null for a node that stands for none.
    DE_IF* element() const { return m_graphic->getDE(); }

private:
    LE_IF* m_graphic;
    std::uint16_t m_code;
    std::uint64_t m_index;
};

/// A top-level controller: stands for its graphic in the layout tree's element queries and
/// keeps the changes below it to itself.
class LEGraphicBodyController : public LEGraphicControllerImpl<CompositeNodeImpl> {
public:
    bool hasDE() const override { return true; }
    const DE_IF* getDE() const override { return element(); }
    DE_IF* getDE() override { return element(); }
    const LE_IF* getDEOwner() const override { return &graphic(); }
    LE_IF* getDEOwner() override { return &graphic(); }
    PWPathDef getOutline() const override { return graphic().getOutline(); }
    void recordChange(const LE_IF* node, const PWBounds* area) override;
    /// The graphic's shape bounds united with the handles'.
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    /// The graphic's render bounds united with the handles'.
    PWBounds getRenderBounds(PWView_IF& view) const override;
    /// Inside the widened render bounds, the body hits where the graphic does (and is reported
    /// then, but only as a body: a suppressed visit still hit-tests the handles), and every
    /// handle is asked.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

protected:
    using LEGraphicControllerImpl::LEGraphicControllerImpl;
    LEGraphicBodyController(const LEGraphicBodyController&) = default;

    /// The graphic's shape bounds (invalid without an element).
    PWBounds shapeBounds() const;
    /// Moves the graphic's node and this controller by a spread displacement.
    void moveGraphicAndSelf(const PWPosition& displacement);
    std::unique_ptr<LE_IF> withClonedChildren(std::unique_ptr<LE_IF> copy) const;
};

/// One handle of a controller: a small outline drawn at a constant size on screen, hit on its
/// drawing and a few pixels beside it, that forwards every move to the controller that built
/// it.
class LEGraphicHandleController : public LEGraphicControllerImpl<CompositeLeafImpl> {
public:
    LEGraphicHandleController(LEGraphicControl_IF* owner, const PWPathDef& outline, std::uint32_t strokeStyleIndex,
                              HandleType<FillRenderStyle> fillStyle, LE_IF& graphic, const std::uint16_t& code,
                              const std::uint64_t& index);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGraphicHandleController"; }
    bool deleteChild(LE_IF*) override { return true; }

    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_outline.bounds(); }
    PWBounds getStyledBounds() const override { return m_outline.bounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    void recordChange(const LE_IF*, const PWBounds*) override {}
    PWPathDef getOutline() const override { return m_outline; }

    void moveBy(const PWPosition& displacement) override;
    void moveTo(const PWPosition& position) override;
    void placeHandles() override;
    void beginDrag() override;
    const LEGraphicControl_IF* ownerController() const override { return m_owner; }
    LEGraphicControl_IF* ownerController() override { return m_owner; }

    std::uint32_t strokeStyleIndex() const { return m_strokeStyleIndex; }
    const FillRenderStyle* fillStyle() const { return m_fillStyle.get(); }

private:
    /// The outline multiplied by the view's factor.
    PWPathDef scaledOutline(const PWView_IF& view) const;

    LEGraphicControl_IF* m_owner;
    std::uint32_t m_strokeStyleIndex;
    HandleType<FillRenderStyle> m_fillStyle;
    PWPathDef m_outline;
};

class LEGraphicNodeControllerHolder;

/// The handles of one vertex group control: a circle on each of its groups, with hairlines
/// from the node to its control points; follows the graphic's shape changes.
class LEGraphicNodeController : public LEGraphicControllerImpl<CompositeNodeImpl>, public DEObserverImpl {
public:
    LEGraphicNodeController(LE_IF& graphic, LEGraphicNodeControllerHolder* holder,
                            const PWVertexGroupControl_IFWrapper& control, std::int32_t controlMode,
                            const std::uint16_t& code, const std::uint64_t& index);
    ~LEGraphicNodeController() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGraphicNodeController"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;

    const LE_IF* controlledGraphic() const override;
    LE_IF* controlledGraphic() override;
    const LEGraphicControl_IF* ownerController() const override;
    LEGraphicControl_IF* ownerController() override;
    void notify(const PWPosition& position, std::int32_t mode, const std::uint16_t& code,
                const std::uint64_t& index) override;

    void receiveShapeChanged(DE_IF*) override { refreshControl(); }

    void buildHandles();
    void updateHandles();
    /// Takes the shape's current control of this controller's index again and moves (or, when
    /// its groups changed in number, rebuilds) the handles.
    void refreshControl();
    std::int32_t controlMode() const { return m_controlMode; }

private:
    LEGraphicNodeController(const LEGraphicNodeController& other);

    LEGraphicNodeControllerHolder* m_holder;
    PWVertexGroupControl_IFWrapper m_control;
    std::int32_t m_controlMode;
};

/// The controller that the pointer tool (control mode 0) and the reshape tool (mode 1) put
/// over a graphic to show its nodes: a dashed frame, one node controller per vertex group
/// control and the centre marker.
class LEGraphicNodeControllerHolder : public LEGraphicBodyController {
public:
    LEGraphicNodeControllerHolder(LE_IF& graphic, std::int32_t controlMode, const std::uint16_t& code,
                                  const std::uint64_t& index);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGraphicNodeControllerHolder"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    void moveBy(const PWPosition& displacement) override { moveGraphicAndSelf(displacement); }

    void buildNodeControllers();
    std::int32_t controlMode() const { return m_controlMode; }
    /// The least extent, in millimetres, that the holder's render bounds take.
    double pickTolerance() const { return m_pickTolerance; }

private:
    LEGraphicNodeControllerHolder(const LEGraphicNodeControllerHolder&) = default;

    std::int32_t m_controlMode;
    double m_pickTolerance = 5.0;
};

/// The rotate tool's controller: a dashed gold frame, gold knobs at the four corners (or at the
/// two ends of a line) and the centre marker. The knobs stay where they were built.
class LEGraphicRotateController : public LEGraphicBodyController {
public:
    LEGraphicRotateController(LE_IF& graphic, const std::uint16_t& code, const std::uint64_t& index);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGraphicRotateController"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;

    void buildHandles();
    /// The controller's own placement of its knobs; the interface's placeHandles does nothing.
    void placeRotateHandles();
    /// Whether the knobs sit on the two ends of a line rather than on four corners.
    bool lineMode() const { return m_lineMode; }

private:
    LEGraphicRotateController(const LEGraphicRotateController&) = default;

    bool m_lineMode = false;
};

/// The pointer tool's controller: a dashed frame of the graphic's bounds, the centre marker,
/// four corner handles and, when the proportions are free, four edge handles; follows every
/// shape change of the graphic.
class LEGraphicScaleController : public LEGraphicBodyController, public DEObserverImpl {
public:
    LEGraphicScaleController(LE_IF& graphic, bool edgeHandles, const std::uint16_t& code,
                             const std::uint64_t& index);
    ~LEGraphicScaleController() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEGraphicScaleController"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;

    void moveBy(const PWPosition& displacement) override { moveGraphicAndSelf(displacement); }
    void placeHandles() override;
    void beginDrag() override;
    void notify(const PWPosition& position, std::int32_t mode, const std::uint16_t& code,
                const std::uint64_t& index) override;
    void receiveShapeChanged(DE_IF*) override { placeHandles(); }

    bool edgeHandles() const { return m_edgeHandles; }
    const PWPosition& origin() const { return m_origin; }
    const PWPosition& farCorner() const { return m_farCorner; }

private:
    LEGraphicScaleController(const LEGraphicScaleController& other);
    void buildHandles();

    bool m_edgeHandles;
    PWPosition m_farCorner;
    PWPosition m_origin;
};

/// The image tool's controller, in the frame of the graphic's image: a faint copy of the whole
/// image, a red dashed rectangle round it, a blue one for the graphic's frame, the centre
/// marker and, with handles, the corner and edge handles away from the side it is aligned to.
class LEImageController : public LEGraphicBodyController, public DEObserverImpl {
public:
    LEImageController(LE_IF& graphic, bool hasHandles, const std::uint16_t& code, const std::uint64_t& index);
    ~LEImageController() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEImageController"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    /// The stored placement composed with the image's placement in the graphic.
    PWLocation getLocation() const override;
    void receiveStyleChanged(DE_IF*) override { repositionHandles(); }

    bool hasHandles() const { return m_hasHandles; }
    /// Whether edge handles were built: the image's proportions were not locked.
    bool edgeHandles() const { return m_edgeHandles; }
    int alignType() const { return m_alignType; }

private:
    LEImageController(const LEImageController& other);
    void buildHandles();
    void repositionHandles();
    /// The image's placement in the graphic's frame.
    PWLocation imagePlacement() const;
    /// The image rectangle (0, 0) to (w, h).
    PWBounds imageRectangle() const;
    /// The graphic's frame rectangle as a closed poly-line in the image's frame.
    PWPathDef frameInImageFrame() const;

    bool m_hasHandles;
    bool m_edgeHandles = false;
    int m_alignType = 0;
};

/// Makes the tools' controllers for the portrayal's controller builders.
std::shared_ptr<GraphicControllerFactory_IF> makeGraphicControllerFactory();

} // namespace Q7_NS
