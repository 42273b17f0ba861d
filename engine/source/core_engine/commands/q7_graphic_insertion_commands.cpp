/*
 * Takes graphics off a spread's layer, appends new or copied ones, and undoes both, keeping the
 * document graphics, their layout twins and the flows' container chains in step. Graphics are
 * recorded by child index and flows by id, and GraphicsRef::resolve turns the indices back into
 * pointers after the layer has changed. Appending copies also builds a delete command for what it
 * added, so its undo is that command's execute and its redo is that command's undo. In execute and
 * undo alike, the layer changes first, the runaround tracker catches up next, and the flows
 * concerned are laid out last. Undo depends on what the latest execute recorded.
 */
#include "core_engine/commands/q7_graphic_insertion_commands.h"

#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_workspace.h"

#include <algorithm>
#include <set>

namespace Q7_NS {

namespace {

/// The text frame and text path of every graphic below the element, in member order.
void collectContainers(DE_IF& element, std::vector<LayoutContainer_IF*>& containers)
{
    forEachLeafGraphic(element, [&](DE_IF& graphic) {
        // A graphic may lack either container, so both are tested on their own; the frame goes in
        // ahead of the path, which also fixes the order in which they later leave their flows.
        if (LayoutContainer_IF* frame = graphic.getBoundedLayoutContainer())
            containers.push_back(frame);
        if (LayoutContainer_IF* path = graphic.getPathLayoutContainer())
            containers.push_back(path);
    });
}

template <class T>
std::unique_ptr<IterRWI_IF<T*>> iteratorAt(CompositeBase_IF<T>& parent, long index)
{
    std::unique_ptr<IterRWI_IF<T*>> it = parent.getChildIterator();
    // Stops early at the end, so an index equal to or above the child count gives the end
    // position. With three children, index 3 yields the place after the last one, which is what
    // putting back a frontmost graphic needs.
    for (long i = 0; i < index && !it->isAtEnd(); ++i)
        it->next();
    return it;
}

// The set is ordered by address, so the flows are laid out in no meaningful order, each one once.
// Every pointer must still name a live flow.
void relayout(const std::set<Flow*>& flows)
{
    for (Flow* flow : flows)
        flow->relayout();
}

} // namespace

// m_Held is left out because its graphics have one owner. An undo on the copy therefore returns at
// its empty check.
DocCMD_DeleteGraphics::DocCMD_DeleteGraphics(const DocCMD_DeleteGraphics& other)
    : DocCMD_GraphicBase(other), m_FlowPlaces(other.m_FlowPlaces)
{
}

// Destroying a command that still holds graphics frees them for good, which needs DE_IF to be a
// complete type here.
DocCMD_DeleteGraphics::~DocCMD_DeleteGraphics() = default;

void DocCMD_DeleteGraphics::execute(Document& document)
{
    // A redo records the places anew; entries left from an earlier run would put containers into
    // their chains twice at undo.
    m_FlowPlaces.clear();
    m_GraphicsRef.resolve(document);
    FlowManager& flows = m_GraphicsRef.m_PageManager->getFlowManager();
    std::set<Flow*> touched;
    // Each container leaves its chain, remembering its place, before its graphic goes.
    for (DE_IF* graphic : m_GraphicsRef.m_Graphics) {
        std::vector<LayoutContainer_IF*> containers;
        collectContainers(*graphic, containers);
        for (LayoutContainer_IF* container : containers) {
            Flow* flow = container->flow();
            if (flow == nullptr)
                continue;
            // The index has to be read before leaveFlow, and it counts in the chain as it stands
            // at that moment. For a chain A, B, C losing A and B, A is recorded at 0 and then B
            // also at 0, since A has already gone.
            m_FlowPlaces.push_back({container, flow->id(), flow->indexOfLayoutContainer(container)});
            touched.insert(flow);
            container->leaveFlow();
        }
    }
    // Taken off from the front of the stacking order, so that the recorded indices stay true.
    std::vector<std::pair<long, std::size_t>> order;
    // Pairs each child index with its position in the record, because m_Graphics, m_LayoutGraphics
    // and m_ChildIndices are parallel and must be read with the same i after sorting. Indices 1,
    // 3, 4 are removed as 4, 3, 1; removing 1 first would shift the other two down.
    for (std::size_t i = 0; i < m_GraphicsRef.m_Graphics.size(); ++i)
        order.emplace_back(m_GraphicsRef.m_ChildIndices[i], i);
    std::sort(order.rbegin(), order.rend());
    std::vector<HeldGraphic> held;
    for (const auto& [index, i] : order) {
        DE_IF* graphic = m_GraphicsRef.m_Graphics[i];
        // The graphic is told while it is still attached. Its layout twin is then deleted
        // outright, whereas the graphic itself is only detached and passes into held; undo makes a
        // new twin from it.
        graphic->leavingHierarchy();
        m_GraphicsRef.m_LayerHost->deleteChild(m_GraphicsRef.m_LayoutGraphics[i]);
        held.push_back({index, m_GraphicsRef.m_LayerRoot->detachChild(graphic)});
    }
    // Removal ran from the highest index down, and undo needs the lowest first.
    std::reverse(held.begin(), held.end());
    m_Held = std::move(held);
    // These pointers name graphics that left the layer and layout nodes that no longer exist.
    // m_ChildIndices stays, so that undo can resolve the same graphics again.
    m_GraphicsRef.m_Graphics.clear();
    m_GraphicsRef.m_LayoutGraphics.clear();

    std::set<Flow*> remaining;
    // Walks the manager's own list and only compares addresses with touched, so a flow that the
    // manager no longer lists is never dereferenced.
    for (std::size_t i = 0; i < flows.size(); ++i)
        if (touched.count(&flows.flowAt(i)) != 0) {
            flows.flowAt(i).resetLayout();
            remaining.insert(&flows.flowAt(i));
        }
    // The layout nodes are gone: the tracker must not keep any of them, whatever they told it.
    if (RunaroundTracker* tracker = getSpreadLayout()) {
        tracker->rescan();
        tracker->relayoutWrappedFlows();
    }
    relayout(remaining);
}

void DocCMD_DeleteGraphics::undo(Document& document)
{
    // Nothing is held before the first execute, after an undo, or in a copy of the command.
    if (m_Held.empty())
        return;
    // Back in stacking order, lowest index first, so that each lands where it was.
    GraphicsRef spread(m_GraphicsRef);
    // With no indices, resolve finds only the layer and its layout host. The recorded indices
    // cannot be looked up yet, as their graphics are still off the layer.
    spread.m_ChildIndices.clear();
    spread.resolve(document);
    FlowManager& flows = spread.m_PageManager->getFlowManager();
    for (HeldGraphic& held : m_Held) {
        std::unique_ptr<LE_IF> twin = held.graphic->createLE();
        // The reference is taken before held.graphic is moved into the layer, because
        // joinedHierarchy is called once the graphic is attached and the unique_ptr is empty by
        // then.
        DE_IF& graphic = *held.graphic;
        auto layoutPosition = iteratorAt(*spread.m_LayerHost, held.index);
        // The twin goes in at the same index as its graphic, which keeps the layout host's
        // children parallel to the layer's.
        spread.m_LayerHost->insertChild(*layoutPosition, std::move(twin));
        auto position = iteratorAt(*spread.m_LayerRoot, held.index);
        spread.m_LayerRoot->insertChild(*position, std::move(held.graphic));
        graphic.joinedHierarchy();
    }
    m_Held.clear();
    // The chains are rebuilt in the reverse of the order they were taken apart.
    std::set<Flow*> touched;
    for (auto place = m_FlowPlaces.rbegin(); place != m_FlowPlaces.rend(); ++place) {
        // Looked up by id, as the flow may have been deleted or made again since execute; a place
        // whose flow is gone is passed over.
        Flow* flow = flows.findFlow(place->flowId);
        if (flow == nullptr)
            continue;
        // Continuing the example of A and B both recorded at 0: B goes in first and gives B, C,
        // then A at 0 gives A, B, C. The clamp turns an index beyond the chain into an append, so
        // 5 in a chain of three becomes 3.
        place->container->insertIntoFlow(*flow, flows, std::min<long>(place->index, flow->lcInfos().size()));
        place->container->notifyFlowChange();
        flow->resetLayout();
        touched.insert(flow);
    }
    // The graphics are back at their recorded indices, so the pointers that execute cleared can be
    // filled in again.
    m_GraphicsRef.resolve(document);
    if (RunaroundTracker* tracker = getSpreadLayout()) {
        tracker->rescanIfNeeded();
        tracker->relayoutWrappedFlows();
    }
    relayout(touched);
}

// The validity test sees the shape before it is moved away, since the base class is initialised
// ahead of m_Shape. Execute dereferences the shape without a check and so must only run on a valid
// command.
DocCMD_AppendNewGraphic::DocCMD_AppendNewGraphic(std::unique_ptr<PWShape_IF> shape, const GraphicStyle& style,
                                                 const PWLocation& location, bool createFlow, GraphicsRef graphics)
    : DocCMD_GraphicBase(std::move(graphics), shape != nullptr), m_Shape(std::move(shape)), m_Style(style),
      m_Location(location), m_CreateFlow(createFlow)
{
    // The style outlives whatever outline it was copied from.
    m_Style.setOutline(nullptr);
}

// The flow id is copied too, so a copy of a command that has already run uses the same flow id
// instead of asking for a new one.
DocCMD_AppendNewGraphic::DocCMD_AppendNewGraphic(const DocCMD_AppendNewGraphic& other)
    : DocCMD_GraphicBase(other), m_Shape(other.m_Shape ? other.m_Shape->clone() : nullptr), m_Style(other.m_Style),
      m_Location(other.m_Location), m_CreateFlow(other.m_CreateFlow), m_FlowID(other.m_FlowID)
{
}

void DocCMD_AppendNewGraphic::execute(Document& document)
{
    // The record may name the graphics selected at creation, or the graphic of an earlier run;
    // only its spread matters here.
    m_GraphicsRef.m_ChildIndices.clear();
    m_GraphicsRef.resolve(document);
    // Every run builds a new graphic from a clone, which leaves m_Shape intact for the next redo.
    auto graphic = std::make_unique<DEGraphic>(std::make_unique<PWGraphic>(m_Shape->clone()));
    graphic->setLocation(m_Location);
    graphic->setGraphicStyle(m_Style);
    FlowManager& flows = m_GraphicsRef.m_PageManager->getFlowManager();
    Flow* flow = nullptr;
    if (m_CreateFlow) {
        // A negative id means that no flow has been made yet. If the first run gets flow 7, a redo
        // asks for 7 again, so later commands that recorded this id still find it.
        flow = m_FlowID < 0 ? &flows.createFlow() : &flows.findOrCreateFlow(m_FlowID);
        m_FlowID = flow->id();
        graphic->getBoundedLayoutContainer()->appendToFlow(*flow, flows);
    }
    // Read now because the graphic is moved into the layer below. The child count before the
    // append is the new graphic's index: with three children it becomes 3.
    const bool wraps = graphic->getRunaround().isEnabled();
    const long index = static_cast<long>(m_GraphicsRef.m_LayerRoot->getChildCount());
    m_GraphicsRef.m_Spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    m_GraphicsRef.m_ChildIndices.assign(1, index);
    // The second resolve picks up the new graphic and its layout twin, which the tracker step
    // needs.
    m_GraphicsRef.resolve(document);

    std::set<Flow*> relaid;
    if (flow != nullptr) {
        flow->resetLayout();
        relaid.insert(flow);
    }
    if (RunaroundTracker* tracker = getSpreadLayout()) {
        tracker->rescanIfNeeded();
        // Only a graphic with runaround can displace the text of other flows. They join the new
        // graphic's own flow in one set, so none is laid out twice.
        if (wraps) {
            std::vector<LEGraphic_IF*> added;
            for (LE_IF* node : m_GraphicsRef.m_LayoutGraphics)
                if (auto* leGraphic = interfaceCast<LEGraphic_IF>(*node, kLEGraphicInterface))
                    added.push_back(leGraphic);
            tracker->collectAffectedFlows(added, relaid);
        }
    }
    relayout(relaid);
}

void DocCMD_AppendNewGraphic::undo(Document& document)
{
    m_GraphicsRef.resolve(document);
    if (m_GraphicsRef.m_Graphics.empty())
        return;
    DE_IF* graphic = m_GraphicsRef.m_Graphics.front();
    LE_IF* twin = m_GraphicsRef.m_LayoutGraphics.front();
    RunaroundTracker* tracker = getSpreadLayout();
    const bool wraps = graphic->getRunaround().isEnabled();
    auto* leGraphic = interfaceCast<LEGraphic_IF>(*twin, kLEGraphicInterface);
    // The stacking order has to be asked for while the twin still exists. It stays -1 when the
    // graphic does not wrap or there is no tracker, and then no flows below are collected.
    const int64_t order = wraps && tracker != nullptr && leGraphic != nullptr ? tracker->getStackingOrder(*leGraphic) : -1;
    graphic->leavingHierarchy();
    m_GraphicsRef.m_LayerHost->deleteChild(twin);
    // Deleted rather than held, as a redo makes a new graphic from the stored shape, style and
    // location.
    m_GraphicsRef.m_LayerRoot->deleteChild(graphic);
    m_GraphicsRef.m_Graphics.clear();
    m_GraphicsRef.m_LayoutGraphics.clear();
    std::set<Flow*> relaid;
    if (tracker != nullptr) {
        tracker->rescan();
        if (order >= 0)
            tracker->collectFlowsBelow(order, relaid);
    }
    relayout(relaid);
}

DocCMD_AppendGraphics::DocCMD_AppendGraphics(GraphicsRef graphics, std::unique_ptr<GraphicCollection_IF> collection,
                                             const PWPosition& offset)
    : DocCMD_GraphicBase(std::move(graphics), collection != nullptr), m_Collection(std::move(collection)),
      m_Offset(offset)
{
}

DocCMD_AppendGraphics::DocCMD_AppendGraphics(const DocCMD_AppendGraphics& other)
    : DocCMD_GraphicBase(other), m_Collection(other.m_Collection ? other.m_Collection->clone() : nullptr),
      m_Offset(other.m_Offset),
      m_DeleteCommand(other.m_DeleteCommand ? std::make_unique<DocCMD_DeleteGraphics>(*other.m_DeleteCommand)
                                            : nullptr),
      m_NewFlows(other.m_NewFlows)
{
}

void DocCMD_AppendGraphics::execute(Document& document)
{
    // The delete command exists from the first execute on, so its presence marks a redo. The
    // collection is cloned only once; a redo returns the graphics that the delete command holds.
    if (m_DeleteCommand) {
        // Redo: the flows come back under their ids first, so that the frames find them.
        GraphicsRef spread(m_GraphicsRef);
        spread.m_ChildIndices.clear();
        spread.resolve(document);
        FlowManager& flows = spread.m_PageManager->getFlowManager();
        for (const NewFlow& made : m_NewFlows)
            flows.findOrCreateFlow(made.id).assign(made.text);
        m_DeleteCommand->undo(document);
        // The delete command's undo has just resolved its record, so the copy brings fresh
        // pointers along with the indices.
        m_GraphicsRef = m_DeleteCommand->getGraphicsRef();
        return;
    }
    m_GraphicsRef.m_ChildIndices.clear();
    m_GraphicsRef.resolve(document);
    FlowManager& flows = m_GraphicsRef.m_PageManager->getFlowManager();
    std::vector<std::unique_ptr<DE_IF>> copies;
    std::set<Flow*> newFlows;
    m_Collection->appendClonesTo(copies, flows, newFlows);
    // The copies go on the end one after another, so their indices follow from the old count: five
    // children and two copies give 5 and 6.
    long index = static_cast<long>(m_GraphicsRef.m_LayerRoot->getChildCount());
    for (std::unique_ptr<DE_IF>& copy : copies) {
        PWLocation location = copy->getLocation();
        location.position += m_Offset;
        copy->setLocation(location);
        m_GraphicsRef.m_Spread->getWorkspace().getLayer(0).appendGraphic(std::move(copy));
        m_GraphicsRef.m_ChildIndices.push_back(index++);
    }
    m_GraphicsRef.resolve(document);
    // Built from the resolved record, so it covers exactly the copies just added. It is not
    // executed until undo.
    m_DeleteCommand = std::make_unique<DocCMD_DeleteGraphics>(m_GraphicsRef);
    m_NewFlows.clear();
    for (Flow* flow : newFlows) {
        // Must be recorded before collectAffectedFlows below, which adds flows that existed
        // already to the same set; undo would otherwise delete those as well. The text stays empty
        // until undo fills it.
        m_NewFlows.push_back({flow->id()});
        flow->resetLayout();
    }
    // The set was ordered by address. Sorting by id gives a repeatable order: flows 12 and 9 are
    // brought back as 9, 12 and deleted as 12, 9.
    std::sort(m_NewFlows.begin(), m_NewFlows.end(), [](const NewFlow& a, const NewFlow& b) { return a.id < b.id; });
    if (RunaroundTracker* tracker = getSpreadLayout()) {
        tracker->rescanIfNeeded();
        std::vector<LEGraphic_IF*> added;
        for (LE_IF* node : m_GraphicsRef.m_LayoutGraphics)
            if (auto* leGraphic = interfaceCast<LEGraphic_IF>(*node, kLEGraphicInterface))
                added.push_back(leGraphic);
        tracker->collectAffectedFlows(added, newFlows);
    }
    relayout(newFlows);
}

void DocCMD_AppendGraphics::undo(Document& document)
{
    if (!m_DeleteCommand)
        return;
    // Runs before the flows are deleted, so that the frames leave their chains and their places
    // are recorded while the flows still exist.
    m_DeleteCommand->execute(document);
    // The flows made for the copies leave with them, their text kept for redo.
    FlowManager& flows = m_DeleteCommand->getGraphicsRef().m_PageManager->getFlowManager();
    for (auto made = m_NewFlows.rbegin(); made != m_NewFlows.rend(); ++made)
        if (Flow* flow = flows.findFlow(made->id)) {
            // The text is saved first because deleteFlow ends the flow; redo assigns it to the
            // flow made again under the same id.
            made->text.assign(*flow);
            flows.deleteFlow(flow);
        }
    // The recorded indices name graphics that are gone until redo.
    m_GraphicsRef.m_Graphics.clear();
    m_GraphicsRef.m_LayoutGraphics.clear();
}

std::unique_ptr<DocCMDGraphic_IF> createAppendGraphicsCMD(std::unique_ptr<GraphicCollection_IF> collection,
                                                          const PWPosition& offset)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || collection == nullptr)
        return nullptr;
    return std::make_unique<DocCMD_AppendGraphics>(context->makeSelectedGraphicsRef(), std::move(collection),
                                                   offset);
}

std::unique_ptr<DocCMDGraphic_IF> createSetImageInContainerCMD(std::unique_ptr<RenderImage_IF> image, DE_IF& graphic,
                                                               PageManager& pageManager, unsigned long spreadIndex)
{
    if (image == nullptr)
        return nullptr;
    // The record is made from the graphic itself, not from the selection, so a drop can change a
    // graphic that is not selected.
    return std::make_unique<DocCMD_ModifyGraphics<GraphicOp_SetImage>>(
        GraphicsRef(pageManager, spreadIndex, {&graphic}), ImageCopy(std::move(image)));
}

void collectLeafGraphicItems::operator()(DE_IF* element) const
{
    if (element == nullptr)
        return;
    // Goes down through groups to the leaf graphics, and one without an image adds no entry, so
    // positions in the result do not match positions among the graphics.
    forEachLeafGraphic(*element, [this](DE_IF& graphic) {
        if (graphic.hasImage())
            m_Images.push_back(graphic.getImage());
    });
}

std::unique_ptr<DocCMDGraphic_IF> createDeleteSelectedGraphicsCMD()
{
    DocPresentationContext_IF* context = actingPresentationContext();
    // An empty selection gives no command at all, rather than one that would change nothing.
    if (context == nullptr || context->getSelectionManager().numSelectedGraphics() == 0)
        return nullptr;
    return std::make_unique<DocCMD_DeleteGraphics>(context->makeSelectedGraphicsRef());
}

std::unique_ptr<DocCMDGraphic_IF> createAppendNewGraphicCMD(std::unique_ptr<PWShape_IF> shape,
                                                            const GraphicStyle& style, const PWLocation& location,
                                                            bool createFlow)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || shape == nullptr)
        return nullptr;
    // The selection's record serves only to name the spread; execute clears its child indices
    // before it adds the graphic.
    return std::make_unique<DocCMD_AppendNewGraphic>(std::move(shape), style, location, createFlow,
                                                     context->makeSelectedGraphicsRef());
}

} // namespace Q7_NS
