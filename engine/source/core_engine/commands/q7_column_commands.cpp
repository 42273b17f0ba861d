/*
 * Changes the column settings of a text frame and gives graphics their first text flow, on a path
 * or in a frame. The document commands resolve their graphic anew on each run, change its
 * container and lay out the flows concerned. The selection commands wrap them and afterwards bring
 * the page, selection, tool or caret into line in the window. The create functions test the
 * selection or graphic first and answer null where a command would have nothing to work on. A
 * flow's id is kept in its command, so that redo and the caret find the same flow.
 */
#include "core_engine/commands/q7_column_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_reflow.h"

#include <cmath>
#include <set>
#include <vector>

namespace Q7_NS {

namespace {

/// The text frame of the first graphic of a record not yet resolved; Q7ProgramError without.
BoundedLayoutContainer& firstFrame(const GraphicsRef& graphics)
{
    // The setting commands call this while being constructed, to read the value in force before
    // the change, so the record handed to them must already hold its graphic.
    if (graphics.m_Graphics.empty() || graphics.m_Graphics.front()->getBoundedLayoutContainer() == nullptr)
        throw Q7ProgramError("DocCMD_ColumnSetting", "DocCMD_ColumnSetting()", "no text frame");
    return *graphics.m_Graphics.front()->getBoundedLayoutContainer();
}

} // namespace

// Stores one value in the frame and lays out what depends on it. The record is resolved first
// because graphics may have been rebuilt since the last run. The frame's own flow is reset, flows
// affected by the graphic's runaround are added, and only then does layout start.
template <class Value>
void DocCMD_ColumnSetting<Value>::apply(Document& document, Value value)
{
    m_GraphicsRef.resolve(document);
    DE_IF& graphic = *m_GraphicsRef.m_Graphics.front();
    BoundedLayoutContainer& frame = firstFrame(m_GraphicsRef);
    set(frame, value);
    graphic.boundedLCChanged();
    // A set, so a flow that is both the frame's own and affected by the runaround is laid out
    // once.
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

// The template's body is visible only in this file, so each value type in use needs an instance
// here: unsigned long for the column count, double for the measures.
template class DocCMD_ColumnSetting<unsigned long>;
template class DocCMD_ColumnSetting<double>;

// The old count is read from the frame here, before anything is changed, and handed to the base
// with the new one. The three commands below do the same with their own value.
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

// Makes a column command for the one selected graphic. Null comes back unless exactly one graphic
// is selected, it is not a group, and its frame already holds a flow. These tests also keep the
// command's constructor from throwing for lack of a frame.
template <class Command, class Value>
std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD(Value value)
{
    DocPresentationContext_IF* context = actingPresentationContext();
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

// Each pairing of command and value type needs a line here; a new column command has to add its
// own.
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

// Turns to the graphics' page before selecting them; undo does the same, so the user sees the
// changed frame either way.
void SelectionCMD_ColumnSetting::afterExecuteHook(Document&)
{
    gotoPageOfGraphics();
    selectGraphics(/*notify=*/true);
}

void SelectionCMD_ColumnSetting::afterUndoHook(Document&)
{
    gotoPageOfGraphics();
    selectGraphics(/*notify=*/true);
}

// New flows.

double defaultTextInset(int workingUnits)
{
    // The result is in millimetres whatever the unit: working in inches gives 0.05 inch, which is
    // 1.27 mm, and units not listed give 1 mm.
    switch (workingUnits) {
    case kUnitsInches:
    case kUnitsInchesFractions:
        return 0.05 * millimetresPerUnit(kUnitsInches);
    case kUnitsPoints:
        return 3.0 * millimetresPerUnit(kUnitsPoints);
    case kUnitsPicas:
        return millimetresPerUnit(kUnitsPicas);
    default:
        return 1.0;
    }
}

// Gives a stroked frame an inset so that its text keeps off the line. An inset of 1e-6 or more in
// size counts as chosen and stays. The result says whether the inset was changed, which undo needs
// to know.
bool applyDefaultTextInset(DE_IF& graphic)
{
    BoundedLayoutContainer* frame = graphic.getBoundedLayoutContainer();
    if (frame == nullptr || !graphic.getGraphicStyle().getHasStroke() || std::fabs(frame->inset()) >= 1e-6)
        return false;
    frame->setInset(defaultTextInset(currentWorkingUnits()));
    return true;
}

namespace {

// Records where the graphic sits in its spread, so the command can find it again later without
// keeping a pointer to it. Throws Q7ProgramError without a graphic or page manager.
LENodePath pathOf(LE_IF* graphic, const GraphicsRef& graphics)
{
    if (graphic == nullptr || graphics.m_PageManager == nullptr)
        throw Q7ProgramError("DocCMD_CreateFlow", "DocCMD_CreateFlow()", "no graphic");
    LENodePath path(*graphics.m_PageManager, static_cast<long>(graphics.m_SpreadIndex));
    path.setNode(graphic);
    path.record();
    return path;
}

/// The node again from its path; the record then names that graphic alone.
DE_IF& resolvePath(LENodePath& path, GraphicsRef& graphics, Document& document)
{
    path.resolve();
    if (path.getElement() == nullptr)
        throw Q7ProgramError("DocCMD_CreateFlow", "resolve()", "no graphic at the recorded path");
    // The record may still name the graphics selected when the command was made. Its indices are
    // emptied before resolving, and its lists are overwritten afterwards with the one graphic from
    // the path.
    graphics.m_ChildIndices.clear();
    graphics.resolve(document);
    graphics.m_Graphics.assign(1, path.getElement());
    graphics.m_LayoutGraphics.assign(1, path.getNode());
    return *path.getElement();
}

// A negative id means that no flow has been made yet. The first run creates one and writes its id
// back through the reference; if that is 7, redo asks for flow 7 again instead of taking a new id.
Flow& flowFor(long& flowId, FlowManager& flows)
{
    Flow& flow = flowId < 0 ? flows.createFlow() : flows.findOrCreateFlow(flowId);
    flowId = flow.id();
    return flow;
}

/// A caret at the start of the flow of that id, when the context shows the record's page set.
void placeCaretInFlow(DocPresentationContext_IF* context, const GraphicsRef& graphics, long flowId, bool notify)
{
    if (!contextShowsPageSet(context, graphics.m_Master) || graphics.m_PageManager == nullptr)
        return;
    // Looks the flow up without creating it; if it is gone, the selection stays as it was.
    Flow* flow = graphics.m_PageManager->getFlowManager().findFlow(flowId);
    if (flow == nullptr)
        return;
    FlowCursor caret(flow);
    caret.setIterator(flow->begin());
    context->getSelectionManager().setTextSelection(caret, notify);
}

// Answers whether there is nothing to create: true when the container already has a flow, but also
// when the graphic has no element or no such container. The path flag chooses between the path
// container and the frame.
bool containerHasFlow(LE_IF* graphic, bool path)
{
    DE_IF* element = graphic->getDE();
    if (element == nullptr)
        return true;
    if (path)
        return element->getPathLayoutContainer() == nullptr || element->getPathLayoutContainer()->hasFlow();
    return element->getBoundedLayoutContainer() == nullptr || element->getBoundedLayoutContainer()->hasFlow();
}

} // namespace

DocCMD_CreateBoundedFlow::DocCMD_CreateBoundedFlow(LE_IF* graphic, const ContentStream* content,
                                                   const GraphicsRef& graphics)
    : DocCMD_GraphicBase(graphics, /*valid=*/true), m_GraphicPath(pathOf(graphic, graphics)), m_HasContent(content != nullptr)
{
    // Without content the new flow stays as the flow manager made it. m_HasContent keeps this case
    // apart from content that is given but empty.
    if (content == nullptr)
        return;
    m_Content.assign(*content);
    // Makes the content end in a paragraph separator: "abc" gains one, text already ending in one
    // is unchanged, and empty content becomes a single separator. Emptiness is tested first
    // because an empty stream has no last item to look at.
    if (m_Content.isEmpty() || !(*std::prev(m_Content.end()))->isParagraphSeparator())
        m_Content.appendItem(std::make_unique<CodePointCSItem>(
            ContentStreamItem_IF::kParagraphSeparator,
            static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()), 0));
}

DE_IF& DocCMD_CreateBoundedFlow::resolveGraphic(Document& document)
{
    return resolvePath(m_GraphicPath, m_GraphicsRef, document);
}

// Puts a flow into the frame, with the content if there is any. A frame that has gone or already
// has a flow is left alone. Inset and content are in place before the frame joins the flow, and
// wrap regions are updated before the layout at the end, so the text is laid out against the final
// state.
void DocCMD_CreateBoundedFlow::execute(Document& document)
{
    DE_IF& graphic = resolveGraphic(document);
    BoundedLayoutContainer* frame = graphic.getBoundedLayoutContainer();
    if (frame == nullptr || frame->hasFlow())
        return;
    FlowManager& flows = m_GraphicsRef.m_PageManager->getFlowManager();
    // Sets m_FlowId on the first run; the selection command reads it afterwards to place the
    // caret.
    Flow& flow = flowFor(m_FlowId, flows);
    if (m_HasContent)
        flow.assign(m_Content);
    // Remembered so that undo clears only an inset this command added.
    m_InsetWasSet = applyDefaultTextInset(graphic);
    frame->appendToFlow(flow, flows);
    frame->notifyFlowChange();
    flow.resetLayout();
    if (RunaroundTracker* tracker = getSpreadLayout())
        tracker->rescan();
    if (auto* node = interfaceCast<LEGraphic_IF>(*m_GraphicPath.getNode(), kLEGraphicInterface))
        node->updateWrapRegions();
    reflowFlow(flow);
}

void DocCMD_CreateBoundedFlow::undo(Document& document)
{
    DE_IF& graphic = resolveGraphic(document);
    BoundedLayoutContainer* frame = graphic.getBoundedLayoutContainer();
    if (frame == nullptr || !frame->hasFlow())
        return;
    // The inset was within 1e-6 of zero before, so zero is what to go back to. The flag is cleared
    // because the next execute decides afresh.
    if (m_InsetWasSet) {
        frame->setInset(0.0);
        m_InsetWasSet = false;
    }
    // Takes the frame out of its flow but keeps m_FlowId, so redo asks for the same id.
    frame->removeFromFlow();
    frame->notifyFlowChange();
    if (RunaroundTracker* tracker = getSpreadLayout())
        tracker->rescan();
}

DocCMD_CreatePathFlow::DocCMD_CreatePathFlow(LE_IF* graphic, const GraphicsRef& graphics)
    : DocCMD_GraphicBase(graphics, /*valid=*/true), m_GraphicPath(pathOf(graphic, graphics))
{
}

DE_IF& DocCMD_CreatePathFlow::resolveGraphic(Document& document)
{
    return resolvePath(m_GraphicPath, m_GraphicsRef, document);
}

// Puts an empty-handed path into a flow: unlike the frame command it takes no content, sets no
// inset and leaves the wrap regions alone.
void DocCMD_CreatePathFlow::execute(Document& document)
{
    DE_IF& graphic = resolveGraphic(document);
    PathLayoutContainer* path = graphic.getPathLayoutContainer();
    if (path == nullptr || path->hasFlow())
        return;
    FlowManager& flows = m_GraphicsRef.m_PageManager->getFlowManager();
    Flow& flow = flowFor(m_FlowId, flows);
    path->appendToFlow(flow, flows);
    path->notifyFlowChange();
    flow.resetLayout();
    reflowFlow(flow);
}

void DocCMD_CreatePathFlow::undo(Document& document)
{
    DE_IF& graphic = resolveGraphic(document);
    PathLayoutContainer* path = graphic.getPathLayoutContainer();
    if (path == nullptr || !path->hasFlow())
        return;
    // As with frames, the id stays in the command for redo.
    path->removeFromFlow();
    path->notifyFlowChange();
}

SelectionCMD_CreateBoundedFlow::SelectionCMD_CreateBoundedFlow(std::unique_ptr<DocCMDGraphic_IF> command, int toolId,
                                                               bool placeCaret)
    : SelectionCMD_GraphicBase(std::move(command)), m_ToolId(toolId), m_PlaceCaret(placeCaret)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_CreateBoundedFlow::clone() const
{
    return std::make_unique<SelectionCMD_CreateBoundedFlow>(*this);
}

// Null without an acting context, and for a missing graphic, a group, or a graphic whose frame is
// absent or already filled. The null tests come before containerHasFlow(), which uses the graphic
// unchecked. The context's selection record supplies the page manager and spread that the
// graphic's path is built from.
std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_CreateBoundedFlow::createDocCMD(LE_IF* graphic,
                                                                             const ContentStream* content)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || graphic == nullptr || graphic->getDE() == nullptr || graphic->getDE()->isGroup() ||
        containerHasFlow(graphic, false))
        return nullptr;
    return std::make_unique<DocCMD_CreateBoundedFlow>(graphic, content, context->makeSelectedGraphicsRef());
}

void SelectionCMD_CreateBoundedFlow::afterExecuteHook(Document&)
{
    // When the window shows another page set, its tool and selection are left as they are.
    if (!isPageSetShown())
        return;
    context()->setTool(m_ToolId);
    // The flow's id is known only once the command has run, so it is read from the command here
    // and not passed in at construction.
    const auto* command = dynamic_cast<const DocCMD_CreateBoundedFlow*>(getCommand());
    if (m_PlaceCaret && command != nullptr)
        placeCaretInFlow(context(), getGraphicsRef(), command->m_FlowId, true);
    else if (!m_PlaceCaret)
        selectGraphics(/*notify=*/true);
}

SelectionCMD_CreatePathFlow::SelectionCMD_CreatePathFlow(std::unique_ptr<DocCMDGraphic_IF> command)
    : SelectionCMD_GraphicBase(std::move(command))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_CreatePathFlow::clone() const
{
    return std::make_unique<SelectionCMD_CreatePathFlow>(*this);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_CreatePathFlow::createDocCMD(LE_IF* graphic)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || graphic == nullptr || graphic->getDE() == nullptr || graphic->getDE()->isGroup() ||
        containerHasFlow(graphic, true))
        return nullptr;
    return std::make_unique<DocCMD_CreatePathFlow>(graphic, context->makeSelectedGraphicsRef());
}

// Puts the caret at the start of the new flow and, unlike the frame version, neither changes the
// tool nor offers to select the graphic instead.
void SelectionCMD_CreatePathFlow::afterExecuteHook(Document&)
{
    const auto* command = dynamic_cast<const DocCMD_CreatePathFlow*>(getCommand());
    if (isPageSetShown() && command != nullptr)
        placeCaretInFlow(context(), getGraphicsRef(), command->m_FlowId, true);
}

} // namespace Q7_NS
