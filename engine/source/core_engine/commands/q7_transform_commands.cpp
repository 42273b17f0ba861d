#include "core_engine/commands/q7_transform_commands.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <cmath>
#include <set>

namespace Q7_NS {

namespace {

template <class T>
T* childAt(CompositeBase_IF<T>& parent, long index)
{
    long i = 0;
    for (auto it = parent.getChildIteratorRO(); !it->isAtEnd(); it->next(), ++i)
        if (i == index)
            return const_cast<T*>(it->current());
    return nullptr;
}

} // namespace

DocCMD_DragStepBase::DocCMD_DragStepBase(const GraphicsRef& graphics, const DE_IF& graphic)
    : DocCMD_GraphicBase(graphics, graphic.hasParent())
{
    if (graphic.hasParent())
        m_GraphicIndex = CompositeUtils::getChildIndex(graphic);
}

DE_IF* DocCMD_DragStepBase::resolveGraphic(Document& document)
{
    m_GraphicsRef.resolve(document);
    m_Layout = m_GraphicsRef.m_LayerHost != nullptr ? childAt(*m_GraphicsRef.m_LayerHost, m_GraphicIndex) : nullptr;
    return m_GraphicsRef.m_LayerRoot != nullptr ? childAt(*m_GraphicsRef.m_LayerRoot, m_GraphicIndex) : nullptr;
}

void DocCMD_DragStepBase::relayoutAround(DE_IF& graphic)
{
    std::set<Flow*> flows;
    for (Flow* flow : collectFlowsOfDE(graphic)) {
        flow->resetLayout();
        flows.insert(flow);
    }
    RunaroundTracker* tracker = getSpreadLayout();
    if (tracker != nullptr && m_Layout != nullptr)
        if (auto* leGraphic = interfaceCast<LEGraphic_IF>(*m_Layout, kLEGraphicInterface))
            tracker->collectAffectedFlows({leGraphic}, flows);
    for (Flow* flow : flows)
        flow->relayout();
}

void DocCMD_BeginScaleGraphicAboutPosition::execute(Document& document)
{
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
    graphic->translate(-m_FixedPoint);
    graphic->scale(m_Factors);
    graphic->translate(m_FixedPoint);
    graphic->update();
    graphic->shapeChanged();
    relayoutAround(*graphic);
}

void DocCMD_ScaleGraphicAboutPosition::undo(Document& document)
{
    DE_IF* graphic = resolveGraphic(document);
    if (graphic == nullptr || m_Before.locations.empty())
        return;
    restoreGeometry(*graphic, m_Before);
    relayoutAround(*graphic);
}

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

DocCMD_MoveGraphicCtlVertexToPosition::DocCMD_MoveGraphicCtlVertexToPosition(const GraphicsRef& graphics,
                                                                             DE_IF& graphic,
                                                                             const PWPosition& position,
                                                                             long controlIndex, long vertexIndex)
    : DocCMD_DragStepBase(graphics, graphic), m_Position(position), m_ControlIndex(controlIndex),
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

} // namespace Q7_NS
