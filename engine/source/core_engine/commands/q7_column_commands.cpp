#include "core_engine/commands/q7_column_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/text/q7_reflow.h"

#include <set>
#include <vector>

namespace Q7_NS {

namespace {

/// The text frame of the first graphic of a record not yet resolved; Q7ProgramError without.
BoundedLayoutContainer& firstFrame(const GraphicsRef& graphics)
{
    if (graphics.m_Graphics.empty() || graphics.m_Graphics.front()->getBoundedLayoutContainer() == nullptr)
        throw Q7ProgramError("DocCMD_ColumnSetting", "DocCMD_ColumnSetting()", "no text frame");
    return *graphics.m_Graphics.front()->getBoundedLayoutContainer();
}

} // namespace

template <class Value>
void DocCMD_ColumnSetting<Value>::apply(Document& document, Value value)
{
    m_GraphicsRef.resolve(document);
    DE_IF& graphic = *m_GraphicsRef.m_Graphics.front();
    BoundedLayoutContainer& frame = firstFrame(m_GraphicsRef);
    set(frame, value);
    graphic.boundedLCChanged();
    std::set<Flow*> flows;
    if (Flow* flow = frame.flow()) {
        flow->resetLayout();
        flows.insert(flow);
    }
    if (RunaroundTracker* tracker = getSpreadLayout()) {
        std::vector<LEGraphic_IF*> nodes;
        if (auto* node = interfaceCast<LEGraphic_IF>(*m_GraphicsRef.m_LayoutGraphics.front(), kLEGraphicInterface))
            nodes.push_back(node);
        tracker->collectAffectedFlows(nodes, flows);
    }
    for (Flow* flow : flows)
        reflowFlow(*flow);
}

template class DocCMD_ColumnSetting<unsigned long>;
template class DocCMD_ColumnSetting<double>;

DocCMD_SetNumColumns::DocCMD_SetNumColumns(unsigned long count, const GraphicsRef& graphics)
    : DocCMD_ColumnSetting(graphics, count, firstFrame(graphics).noColumns())
{
}

void DocCMD_SetNumColumns::set(BoundedLayoutContainer& frame, unsigned long value) const { frame.setNoColumns(value); }

DocCMD_SetColumnWidth::DocCMD_SetColumnWidth(double width, const GraphicsRef& graphics)
    : DocCMD_ColumnSetting(graphics, width, firstFrame(graphics).columnWidth())
{
}

void DocCMD_SetColumnWidth::set(BoundedLayoutContainer& frame, double value) const { frame.setColumnWidth(value); }

DocCMD_SetGutterWidth::DocCMD_SetGutterWidth(double width, const GraphicsRef& graphics)
    : DocCMD_ColumnSetting(graphics, width, firstFrame(graphics).gutter())
{
}

void DocCMD_SetGutterWidth::set(BoundedLayoutContainer& frame, double value) const { frame.setGutter(value); }

DocCMD_SetInset::DocCMD_SetInset(double inset, const GraphicsRef& graphics)
    : DocCMD_ColumnSetting(graphics, inset, firstFrame(graphics).inset())
{
}

void DocCMD_SetInset::set(BoundedLayoutContainer& frame, double value) const { frame.setInset(value); }

template <class Command, class Value>
std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD(Value value)
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context == nullptr || context->getSelectionManager().numSelectedGraphics() != 1)
        return nullptr;
    GraphicsRef graphics = context->makeSelectedGraphicsRef();
    if (graphics.m_Graphics.empty() || graphics.m_Graphics.front()->isGroup())
        return nullptr;
    const BoundedLayoutContainer* frame = graphics.m_Graphics.front()->getBoundedLayoutContainer();
    if (frame == nullptr || !frame->hasFlow())
        return nullptr;
    return std::make_unique<Command>(value, graphics);
}

template std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD<DocCMD_SetNumColumns, unsigned long>(unsigned long);
template std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD<DocCMD_SetColumnWidth, double>(double);
template std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD<DocCMD_SetGutterWidth, double>(double);
template std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD<DocCMD_SetInset, double>(double);

SelectionCMD_ColumnSetting::SelectionCMD_ColumnSetting(std::unique_ptr<DocCMDGraphic_IF> command)
    : SelectionCMD_GraphicBase(std::move(command))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_ColumnSetting::clone() const
{
    return std::make_unique<SelectionCMD_ColumnSetting>(*this);
}

void SelectionCMD_ColumnSetting::afterExecuteHook(Document&)
{
    gotoPageOfGraphics();
    selectGraphics(true);
}

void SelectionCMD_ColumnSetting::afterUndoHook(Document&)
{
    gotoPageOfGraphics();
    selectGraphics(true);
}

} // namespace Q7_NS
