/*
 * Moves graphics between spreads, or along one spread, as undoable document commands, and wraps
 * those commands for use on the current selection. Where there is something to move, execute and
 * undo resolve their record and hand it to moveGraphics, which rebuilds that record on the target
 * spread, so the next run starts from where the graphics are now. m_SourceRef keeps the original
 * spread and stacking indices for undo, and the location lists let a reversal set exact places
 * instead of adding offsets.
 */
#include "core_engine/commands/q7_migration_commands.h"

#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_engine_defaults.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_le_if.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

namespace Q7_NS {

namespace {

// Stops early at the end of the list, so an index past the last child gives the end position. With
// 3 children, an index of 5 gives the same iterator as 3.
template <class T>
std::unique_ptr<IterRWI_IF<T*>> iteratorAt(CompositeBase_IF<T>& parent, long index)
{
    std::unique_ptr<IterRWI_IF<T*>> it = parent.getChildIterator();
    for (long i = 0; i < index && !it->isAtEnd(); ++i)
        it->next();
    return it;
}

void rescanAndRelayout(Spread& spread)
{
    RunaroundTracker& tracker = spread.getRunaroundTracker();
    tracker.rescan();
    tracker.relayoutWrappedFlows();
}

/// Moves the record's graphics onto spread `to` (at the given indices, paired with the record's
/// order, or on top when there are none) and shifts each by the offset seen from the spread, or,
/// given a location for each of them in the record's order, puts each at its own location.
/// The record is then rebuilt on the spread the graphics are on and resolved; the graphics'
/// own flows and the text wrapped around them on both spreads are laid out again.
void moveGraphics(Document& document, DocCMDGraphic_IF& command, long to, const std::vector<long>* indices,
                  const PWPosition& offset, const std::vector<PWLocation>* locations = nullptr)
{
    GraphicsRef& record = command.getGraphicsRef();
    PageManager& pages = *record.m_PageManager;
    Spread& source = *record.m_Spread;
    // On the same spread the hierarchy stays untouched and the graphics are only shifted or
    // placed.
    const bool migrating = to != static_cast<long>(record.m_SpreadIndex);
    // The destination is looked up before anything changes: a spread that is not there throws
    // with the document as it was.
    GraphicsRef destination(pages, static_cast<unsigned long>(to));
    destination.resolve(document);
    // A copy, because the record is replaced further down while these pointers are still needed.
    const std::vector<DE_IF*> graphics = record.m_Graphics;
    // A list of the wrong length cannot be paired with the graphics and is dropped: without
    // indices they go on top, without locations they are shifted by the offset.
    if (indices != nullptr && indices->size() != graphics.size())
        indices = nullptr;
    if (locations != nullptr && locations->size() != graphics.size())
        locations = nullptr;

    if (migrating) {
        // Off the source from the front, so that the indices of those still to go stay true.
        std::vector<std::size_t> order(graphics.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Highest child index first: indices 1, 4 and 2 are taken off as 4, 2, 1, and removing 4
        // does not renumber 2 or 1.
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return record.m_ChildIndices[a] > record.m_ChildIndices[b]; });
        std::vector<std::unique_ptr<DE_IF>> held(graphics.size());
        for (std::size_t i : order) {
            // The graphic is told while it is still attached; its layout node goes next, and the
            // detached element is then owned by `held` until it is inserted again.
            graphics[i]->leavingHierarchy();
            record.m_LayerHost->deleteChild(record.m_LayoutGraphics[i]);
            held[i] = record.m_LayerRoot->detachChild(graphics[i]);
        }
        // Onto the destination lowest index first, so that each lands where it is asked to.
        std::vector<std::size_t> placing(graphics.size());
        std::iota(placing.begin(), placing.end(), std::size_t{0});
        // Suppose P, X, Y, Q lost X and Y, with indices 1 and 2. X at 1 and then Y at 2 restores
        // P, X, Y, Q; Y first would land behind Q and end up as P, X, Q, Y. Equal indices keep the
        // record's order.
        if (indices != nullptr)
            std::stable_sort(placing.begin(), placing.end(),
                             [&](std::size_t a, std::size_t b) { return (*indices)[a] < (*indices)[b]; });
        for (std::size_t i : placing) {
            // Without indices the child count is read anew for each graphic, so each one lands
            // above the one placed before it.
            const long at = indices != nullptr ? (*indices)[i]
                                : static_cast<long>(destination.m_LayerRoot->getChildCount());
            // The layout node has to be made before held[i] is moved into the document tree below.
            // Both go in at the same index, which keeps the layout children parallel to the
            // document children.
            std::unique_ptr<LE_IF> twin = held[i]->createLE();
            auto layoutPosition = iteratorAt(*destination.m_LayerHost, at);
            destination.m_LayerHost->insertChild(*layoutPosition, twin.release());
            auto position = iteratorAt(*destination.m_LayerRoot, at);
            destination.m_LayerRoot->insertChild(*position, std::move(held[i]));
        }
    }

    // A set, so that a flow running through several of the moved frames is laid out once.
    std::set<Flow*> flows;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        DE_IF* graphic = graphics[i];
        if (locations != nullptr)
            graphic->setLocation((*locations)[i]);
        else
            translateGraphicGlobal(offset, *graphic);
        graphic->locationChanged();
        if (migrating) {
            graphic->joinedHierarchy();
            // The new layout node shows the frame's text only once its flow is laid out again.
            for (Flow* flow : collectFlowsOfDE(*graphic))
                flows.insert(flow);
        }
    }

    // This overwrites the command's own record. `source` was bound to the old spread beforehand
    // and still refers to it, while record.m_Spread now means the destination.
    record = GraphicsRef(pages, static_cast<unsigned long>(to), graphics);
    record.resolve(document);
    if (migrating) {
        // The source has lost the graphics that text wrapped around and the destination has gained
        // them, so the runaround data of both is rebuilt before the moved flows themselves are
        // laid out.
        rescanAndRelayout(source);
        rescanAndRelayout(*record.m_Spread);
        for (Flow* flow : flows) {
            flow->resetLayout();
            flow->relayout();
        }
    } else {
        reflowWrappedText(command);
    }
}

/// The spread spacing factor of the running application; the default without one.
double spreadSpacingFactor()
{
    ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getEngineDefaults().spreadSpacingFactor : EngineDefaults().spreadSpacingFactor;
}

// Keeps the order of the input, since moveGraphics pairs location i with graphic i.
std::vector<PWLocation> locationsOf(const std::vector<DE_IF*>& graphics)
{
    std::vector<PWLocation> locations;
    locations.reserve(graphics.size());
    for (const DE_IF* graphic : graphics)
        locations.push_back(graphic->getLocation());
    return locations;
}

} // namespace

// With facing pages 600 wide, going from spread 0 to 2 gives 600, from 2 to 0 gives -600 and from
// 1 to 2 gives 0. The document's body pages decide whether pages are facing; the page manager's
// own setting counts only when it has no document.
double migrationOffsetX(PageManager& pages, long from, long to)
{
    Document* document = pages.getDocument();
    const bool facing = document != nullptr ? document->getBodyPages().isFacingPages() : pages.isFacingPages();
    if (!facing || from == to)
        return 0.0;
    if (to == 0)
        return -pages.getPageSize().width;
    if (from == 0)
        return pages.getPageSize().width;
    return 0.0;
}

DocCMD_MigrateGraphicsToSpread::DocCMD_MigrateGraphicsToSpread(long destination, const GraphicsRef& graphics)
    : DocCMD_GraphicBase(graphics, /*valid=*/true), m_To(destination), m_From(static_cast<long>(graphics.m_SpreadIndex)),
      m_SourceRef(graphics)
{
    if (graphics.m_PageManager != nullptr) {
        const double h = graphics.m_PageManager->getPasteboardExtents().height;
        // The sign follows the direction. From spread 1 to 3 with a height of 800 and a factor of
        // 0.1 the offset is 2 * (800 + 80) = 1760; from 3 to 1 it is -1760.
        m_OffsetY = static_cast<double>(m_To - m_From) * (h + spreadSpacingFactor() * h);
    }
}

void DocCMD_MigrateGraphicsToSpread::execute(Document& document)
{
    m_GraphicsRef.resolve(document);
    // Nothing moves and m_Before is left alone; undo makes the same test, so the two stay matched.
    if (m_To == m_From)
        return;
    const double dx = migrationOffsetX(*m_GraphicsRef.m_PageManager, m_From, m_To);
    // Must be read before the move, while the graphics still have their old locations.
    m_Before = locationsOf(m_GraphicsRef.m_Graphics);
    moveGraphics(document, *this, m_To, nullptr, PWPosition(dx, m_OffsetY));
}

void DocCMD_MigrateGraphicsToSpread::undo(Document& document)
{
    m_GraphicsRef.resolve(document);
    if (m_To == m_From)
        return;
    const double dx = migrationOffsetX(*m_GraphicsRef.m_PageManager, m_From, m_To);
    // The saved locations take precedence over the negated offset, which counts only if their
    // number does not match the graphics.
    moveGraphics(document, *this, m_From, &m_SourceRef.m_ChildIndices, PWPosition(-dx, -m_OffsetY), &m_Before);
}

DocCMD_MigrateAndTranslateGraphicsToSpread::DocCMD_MigrateAndTranslateGraphicsToSpread(
    const PWPosition& offset, const GraphicsRef& previous, const GraphicsRef& current, std::vector<PWLocation> before)
    : DocCMD_GraphicBase(current, /*valid=*/true), m_Offset(offset), m_To(static_cast<long>(current.m_SpreadIndex)),
      m_SourceRef(previous), m_Before(std::move(before))
{
}

// Until an undo has filled m_After the graphics are shifted by m_Offset; later runs put them at
// the saved locations. m_To was fixed at construction because each run rebuilds m_GraphicsRef.
void DocCMD_MigrateAndTranslateGraphicsToSpread::execute(Document& document)
{
    m_GraphicsRef.resolve(document);
    moveGraphics(document, *this, m_To, nullptr, m_Offset, m_After.empty() ? nullptr : &m_After);
}

void DocCMD_MigrateAndTranslateGraphicsToSpread::undo(Document& document)
{
    m_GraphicsRef.resolve(document);
    // Read before the graphics go back, so that a redo returns them to exactly these places.
    m_After = locationsOf(m_GraphicsRef.m_Graphics);
    moveGraphics(document, *this, static_cast<long>(m_SourceRef.m_SpreadIndex), &m_SourceRef.m_ChildIndices,
                 -m_Offset, m_Before.empty() ? nullptr : &m_Before);
}

void SelectionCMD_SpreadMoveBase::showAndSelect()
{
    gotoPageOfGraphics();
    selectGraphics(/*notify=*/true);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_MigrateGraphicsToSpread::clone() const
{
    return std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(*this);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_MigrateGraphicsToSpread::createDocCMD(long destination)
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context == nullptr || context->getSelectionManager().numSelectedGraphics() == 0)
        return nullptr;
    return std::make_unique<DocCMD_MigrateGraphicsToSpread>(destination, context->makeSelectedGraphicsRef());
}

std::unique_ptr<DocCMD_IF> SelectionCMD_MigrateAndTranslateGraphicsToSpread::clone() const
{
    return std::make_unique<SelectionCMD_MigrateAndTranslateGraphicsToSpread>(*this);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_MigrateAndTranslateGraphicsToSpread::createDocCMD(
    const PWPosition& offset, const GraphicsRef& previous, const GraphicsRef& current, std::vector<PWLocation> before)
{
    // The selection is only tested for being there; the command works on the two records passed
    // in.
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context == nullptr || context->getSelectionManager().numSelectedGraphics() == 0)
        return nullptr;
    return std::make_unique<DocCMD_MigrateAndTranslateGraphicsToSpread>(offset, previous, current, std::move(before));
}

} // namespace Q7_NS
