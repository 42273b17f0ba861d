/*
 * Carries out the steps of dragging one graphic: scaling or turning its outline, moving a control
 * vertex, or resizing its image. A step keeps a stacking index, so execute and undo both begin
 * with resolveGraphic, which finds the graphic again and sets the layout node that relayoutAround
 * reads. Steps that alter the geometry end by laying out the affected flows; image steps do not. A
 * scale drag shares the reference outline held by the graphic between its begin and end steps.
 * Undo writes back saved state, taken at construction for turns and vertex moves, and during
 * execute for scaling and images.
 */
#include "core_engine/commands/q7_transform_commands.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Q7_NS {

namespace {

// Counts through the read-only iterator, so the cost grows with the index. An index of -1 or one
// past the last child matches nothing and gives null. The const_cast is needed because the
// iterator hands out const children while the steps modify them.
template <class T>
T* childAt(CompositeBase_IF<T>& parent, long index)
{
    long i = 0;
    for (auto it = parent.getChildIteratorRO(); !it->isAtEnd(); it->next(), ++i)
        if (i == index)
            return const_cast<T*>(it->current());
    return nullptr;
}

/// The factors, each cut so that the extent it scales grows no further than kLargestCoordinate
/// (an extent already beyond it may only shrink).
std::pair<double, double> factorsWithinReach(const std::pair<double, double>& factors, const PWExtents& extents)
{
    // Were the limit 1000 and the extent 200, the reach would be 5, so a factor of -8 becomes -5:
    // copysign keeps the mirroring. An extent of 2000 would give 0.5, which max raises to 1, so
    // the graphic may still keep its size or shrink.
    const auto cut = [](double factor, double extent) {
        // A flat extent has nothing to outgrow, and dividing by it would blow up. The negated test
        // lets a NaN extent leave here too.
        if (!(extent > kPWTolerance))
            return factor;
        const double reach = std::max(1.0, kLargestCoordinate / extent);
        return std::fabs(factor) > reach ? std::copysign(reach, factor) : factor;
    };
    return {cut(factors.first, std::fabs(extents.width)), cut(factors.second, std::fabs(extents.height))};
}

} // namespace

// A graphic without a parent has no index to ask for; m_GraphicIndex then stays at -1, which
// childAt never finds.
DocCMD_DragStepBase::DocCMD_DragStepBase(const GraphicsRef& graphics, const DE_IF& graphic)
    : DocCMD_GraphicBase(graphics, graphic.hasParent())
{
    if (graphic.hasParent())
        m_GraphicIndex = CompositeUtils::getChildIndex(graphic);
}

// Both lookups use the one index, so the layer's layout host and its document root must hold their
// children in the same order, and that order must be the one in force when the step was built.
// m_Layout is refreshed here as a side effect, so this has to run before relayoutAround.
DE_IF* DocCMD_DragStepBase::resolveGraphic(Document& document)
{
    m_GraphicsRef.resolve(document);
    m_Layout = m_GraphicsRef.m_LayerHost != nullptr ? childAt(*m_GraphicsRef.m_LayerHost, m_GraphicIndex) : nullptr;
    return m_GraphicsRef.m_LayerRoot != nullptr ? childAt(*m_GraphicsRef.m_LayerRoot, m_GraphicIndex) : nullptr;
}

void DocCMD_DragStepBase::relayoutAround(DE_IF& graphic)
{
    // A set, because a flow can be both the graphic's own and wrapped around it; it is then laid
    // out once.
    std::set<Flow*> flows;
    for (Flow* flow : collectFlowsOfDE(graphic)) {
        flow->resetLayout();
        flows.insert(flow);
    }
    RunaroundTracker* tracker = getSpreadLayout();
    if (tracker != nullptr && m_Layout != nullptr)
        if (auto* leGraphic = interfaceCast<LEGraphic_IF>(*m_Layout, kLEGraphicInterface))
            tracker->collectAffectedFlows({leGraphic}, flows);
    // Layout starts only after the graphic's own flows have been reset and the wrapped ones
    // collected.
    for (Flow* flow : flows)
        flow->relayout();
}

void DocCMD_BeginScaleGraphicAboutPosition::execute(Document& document)
{
    // A reference that already exists is kept, so repeating the begin step mid-drag does not
    // replace the starting outline with a half-scaled one.
    DE_IF* graphic = resolveGraphic(document);
    if (graphic != nullptr && !graphic->hasSavedGeometry())
        graphic->saveGeometry();
}

void DocCMD_EndScaleGraphicAboutPosition::execute(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic != nullptr && graphic->hasSavedGeometry())
        graphic->discardSavedGeometry();
}

DocCMD_ScaleGraphicAboutPosition::DocCMD_ScaleGraphicAboutPosition(const GraphicsRef& graphics, const DE_IF& graphic,
                                                                   const PWPosition& fixedPoint,
                                                                   std::pair<double, double> factors)
    : DocCMD_DragStepBase(graphics, graphic), m_FixedPoint(fixedPoint), m_Factors(factors)
{
    m_Valid = m_Valid && std::isfinite(factors.first) && std::isfinite(factors.second) &&
              std::isfinite(fixedPoint.x) && std::isfinite(fixedPoint.y);
}

// The factors are totals since the drag began, not increments: steps of 1.5 and then 2 leave the
// outline at twice its starting size, not three times.
void DocCMD_ScaleGraphicAboutPosition::execute(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr)
        return;
    // Every step of a drag starts from the outline the drag started with; that is also what
    // undo of the step gives back.
    graphic->restoreGeometry();
    graphic->update();
    m_Before = captureGeometry(*graphic);
    // Moving the fixed point to the origin lets a plain scale leave it in place. With the fixed
    // point at x = 10 and a factor of 2, a vertex at x = 30 goes to 20, then 40, then back out to
    // 50, while the fixed point returns to 10.
    graphic->translate(-m_FixedPoint);
    graphic->scale(factorsWithinReach(m_Factors, graphic->getBounds().extents));
    graphic->translate(m_FixedPoint);
    graphic->update();
    graphic->shapeChanged();
    relayoutAround(*graphic);
}

void DocCMD_ScaleGraphicAboutPosition::undo(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    // Empty locations mean that execute never captured an outline, so there is nothing to put
    // back.
    if (graphic == nullptr || m_Before.locations.empty())
        return;
    restoreGeometry(*graphic, m_Before);
    // The saved outline was taken mid-drag and brought the drag's reference back with it; the
    // drag is over, and a later drag must start from the outline as it is then.
    if (graphic->hasSavedGeometry())
        graphic->discardSavedGeometry();
    relayoutAround(*graphic);
}

// The location for undo is read here and not in execute, so the command has to be built before the
// graphic is turned.
DocCMD_RotateGraphicAboutPosition::DocCMD_RotateGraphicAboutPosition(const GraphicsRef& graphics,
                                                                     const DE_IF& graphic, const PWPosition& centre,
                                                                     double angle)
    : DocCMD_DragStepBase(graphics, graphic), m_Centre(centre), m_Angle(angle), m_OldLocation(graphic.getLocation())
{
    m_Valid = m_Valid && std::isfinite(angle) && std::isfinite(centre.x) && std::isfinite(centre.y);
}

void DocCMD_RotateGraphicAboutPosition::execute(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr)
        return;
    // The target angle is absolute, so only the difference is applied: from 0.5 to a target of 1.5
    // radians it turns by 1.0. Running the step again turns by nothing.
    rotateGraphicAboutPoint(*graphic, m_Centre, m_Angle - graphic->getLocation().orientation.angle);
    graphic->locationChanged();
    relayoutAround(*graphic);
}

void DocCMD_RotateGraphicAboutPosition::undo(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr)
        return;
    graphic->setLocation(m_OldLocation);
    graphic->locationChanged();
    relayoutAround(*graphic);
}

// The geometry for undo is captured here, before any move. The finite test looks at the position
// as given, not at the value already limited by withinReach.
DocCMD_MoveGraphicCtlVertexToPosition::DocCMD_MoveGraphicCtlVertexToPosition(const GraphicsRef& graphics,
                                                                             DE_IF& graphic,
                                                                             const PWPosition& position,
                                                                             long controlIndex, long vertexIndex)
    : DocCMD_DragStepBase(graphics, graphic), m_Position(withinReach(position.x), withinReach(position.y)),
      m_ControlIndex(controlIndex),
      m_VertexIndex(vertexIndex), m_Before(captureGeometry(graphic))
{
    m_Valid = m_Valid && !graphic.isGroup() && controlIndex >= 0 &&
              static_cast<std::size_t>(controlIndex) < graphic.getControlCount() && vertexIndex >= 0 &&
              std::isfinite(position.x) && std::isfinite(position.y);
}

void DocCMD_MoveGraphicCtlVertexToPosition::execute(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr)
        return;
    PWVertexGroupControl_IF* control = graphic->getControl(static_cast<std::size_t>(m_ControlIndex));
    // The constructor could rule out only a negative vertex index; the upper bound is checked here
    // against the control's present group count. The cast relies on the index not being negative.
    if (control == nullptr || static_cast<unsigned>(m_VertexIndex) >= control->groupCount())
        return;
    control->prepareMove();
    control->moveGroup(static_cast<unsigned>(m_VertexIndex), m_Position);
    graphic->update();
    graphic->shapeChanged();
    relayoutAround(*graphic);
}

void DocCMD_MoveGraphicCtlVertexToPosition::undo(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr)
        return;
    restoreGeometry(*graphic, m_Before);
    relayoutAround(*graphic);
}

namespace {

// The sides of the image that follow the pointer, in the image's own axes. The corner flag matters
// only under an aspect lock, where a corner drag sets the width alone.
struct MovingSides {
    bool minX = false, maxX = false, minY = false, maxY = false;
    bool corner = false;
};

MovingSides sidesOf(int handle)
{
    switch (handle) {
    case kImageHandleMinXMaxY:
        return {true, false, false, true, true};
    case kImageHandleMaxXMaxY:
        return {false, true, false, true, true};
    case kImageHandleMaxXMinY:
        return {false, true, true, false, true};
    case kImageHandleMinX:
        return {true, false, false, false, false};
    case kImageHandleMaxY:
        return {false, false, false, true, false};
    case kImageHandleMaxX:
        return {false, true, false, false, false};
    case kImageHandleMinY:
        return {false, false, true, false, false};
    default:
        return {true, false, true, false, true};
    }
}

/// The factor that gives an extent of at least 1 mm; the old factor for an extent of nothing.
double factorFor(double extent, double newExtent, double factor)
{
    // An extent of 50 at factor 2 dragged to 75 gives 75 / 50 * 2 = 3. Dragged past the opposite
    // side to -10 it counts as 1, giving 0.04, so the image never flips.
    return extent > kPWTolerance ? std::max(1.0, newExtent) / extent * factor : factor;
}

} // namespace

DocCMD_ScaleImage::DocCMD_ScaleImage(const GraphicsRef& graphics, const DE_IF& graphic, int handle,
                                     const PWPosition& delta)
    : DocCMD_DragStepBase(graphics, graphic), m_Handle(handle), m_Delta(delta)
{
    m_Valid = m_Valid && std::isfinite(delta.x) && std::isfinite(delta.y);
}

void DocCMD_ScaleImage::execute(Document& document)
{
    // Cleared first, so that acted stays false when the step returns early and undo then leaves
    // the image alone.
    m_Before = ImageMemento();
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr || graphic->isGroup() || !graphic->hasImage())
        return;
    m_Before = captureImageStates(*graphic, false);
    m_Before.acted = true;

    const PWLocation imageLocation = graphic->getImageLocation();
    // The displacement is in spread coordinates, so both rotations are taken out to get u along
    // the image's width and v along its height. At a quarter turn, a displacement of (0, 10)
    // becomes u = 10, v = 0.
    const double theta = graphic->getLocation().orientation.angle + imageLocation.orientation.angle;
    const double u = m_Delta.x * std::cos(theta) + m_Delta.y * std::sin(theta);
    const double v = m_Delta.y * std::cos(theta) - m_Delta.x * std::sin(theta);
    const PWExtents before = graphic->getImagePlacement().extents;
    // Both factors are read before either is set, because under the aspect lock setting one may
    // change the other.
    const auto [sx, sy] = graphic->getImageScaleFactors();
    const MovingSides sides = sidesOf(m_Handle);

    const bool setsX = sides.minX || sides.maxX;
    // Under the aspect lock a corner sets only the width and leaves the height to follow; an edge
    // handle still sets its own axis.
    const bool setsY = (sides.minY || sides.maxY) && !(sides.corner && graphic->getImageScaleAspectLocked());
    // Moving the smaller side inward shrinks the image, hence the minus: a width of 50 with u = 10
    // becomes 40 from the min side and 60 from the max side.
    if (setsX)
        graphic->setImageWidthScaleFactor(factorFor(before.width, sides.minX ? before.width - u : before.width + u, sx));
    if (setsY)
        graphic->setImageHeightScaleFactor(
            factorFor(before.height, sides.minY ? before.height - v : before.height + v, sy));

    // The image location is the corner of smallest x and y, so only a drag of one of those sides
    // has to move it. A width going from 50 to 40 shifts it by 10, which keeps the far side at 50.
    if (keepsOppositeSides() && (sides.minX || sides.minY)) {
        // The shift is what the moving side actually travelled, so the opposite side stays put
        // also where the extent met its minimum or the aspect lock made the other factor follow.
        const PWExtents after = graphic->getImagePlacement().extents;
        PWPosition shift(sides.minX ? before.width - after.width : 0.0,
                         sides.minY ? before.height - after.height : 0.0);
        // The shift is along the image's axes, and the location is relative to the graphic, so
        // only the image's own angle is applied here, not theta.
        const double phi = imageLocation.orientation.angle;
        if (std::fabs(phi) >= kPWTolerance)
            shift = shift.rotated(phi);
        PWLocation moved = graphic->getImageLocation();
        moved.position = imageLocation.position + shift;
        moved.orientation = imageLocation.orientation;
        graphic->setImageLocation(moved);
    }
    graphic->styleChanged();
}

void DocCMD_ScaleImage::undo(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr || !m_Before.acted)
        return;
    restoreImageStates(*graphic, m_Before, false);
}

// Both conditions must hold: one of the three fills with another alignment type gives false.
bool isImageScaledAboutPosition(const DE_IF& graphic)
{
    const int fill = graphic.getImageFillType();
    return (fill == kImageOriginalSize || fill == kImageTile || fill == kImageManual) &&
           graphic.getImageAlignType() == kAlignFit;
}

} // namespace Q7_NS
