/*
 * Groups, ungroups and restacks the graphics of a layer by moving each element and its layout node
 * in parallel. An execute() resolves the record, changes both trees and stores what its undo()
 * needs: a group index and locations, the dissolved groups, or a permutation. While a change
 * stands, the recorded indices describe the layer as it was before, so each undo() binds only the
 * layer roots, reverses the change and then resolves the record in full. The selection commands
 * build these commands from the current selection, and their hooks set the selection before and
 * after a run.
 */
#include "core_engine/commands/q7_group_order_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_if.h"

#include <cmath>
#include <map>
#include <utility>

namespace Q7_NS {

namespace {

// Steps from the first child, so the cost grows with the index. Gives null when the list ends
// before the index is reached.
template <class T>
T* childAt(T& parent, long index)
{
    auto it = parent.getChildIterator();
    for (long step = 0; step < index && !it->isAtEnd(); ++step)
        it->next();
    return it->isAtEnd() ? nullptr : it->current();
}

template <class T>
long childCount(T& parent)
{
    long count = 0;
    for (auto it = parent.getChildIteratorRO(); !it->isAtEnd(); it->next())
        ++count;
    return count;
}

// Inserts before the child now at index. An index at or past the end leaves the iterator at the
// end, which is how callers place a child last.
void insertAt(DE_IF& root, long index, std::unique_ptr<DE_IF> child)
{
    auto it = root.getChildIterator();
    for (long step = 0; step < index && !it->isAtEnd(); ++step)
        it->next();
    root.insertChild(*it, std::move(child));
}

// Works as the overload above, but the layout tree takes a raw pointer: a caller holding the node
// in a unique_ptr must release() it in the call.
void insertAt(LE_IF& root, long index, LE_IF* child)
{
    auto it = root.getChildIterator();
    for (long step = 0; step < index && !it->isAtEnd(); ++step)
        it->next();
    root.insertChild(*it, child);
}

void recordChange(LE_IF& node) { node.recordChange(&node, nullptr); }

/// The member's location on the layer, from its location inside the group.
PWLocation composed(const PWLocation& group, const PWLocation& member)
{
    // The member's offset is turned by the group's angle, then moved by the group's position. With
    // the group at (100, 50) turned by pi/2, a member at (10, 0) has its offset turned to (0, 10)
    // and lands at (100, 60). Angles below 1e-6 skip the turn and leave the offset exact.
    const double angle = group.orientation.angle;
    PWPosition offset = member.position;
    if (std::fabs(angle) >= 1e-6)
        offset = PWPosition(offset.x * std::cos(angle) - offset.y * std::sin(angle),
                            offset.x * std::sin(angle) + offset.y * std::cos(angle));
    return PWLocation(PWPosition(group.position.x + offset.x, group.position.y + offset.y),
                      PWOrientation(member.orientation.angle + angle));
}

/// Binds the record's spread and layer roots without looking up its children, whose indices
/// need not fit the layer as it is now.
void bindLayer(GraphicsRef& graphics, Document& document)
{
    std::vector<long> indices;
    // With the indices swapped out, resolve() has no child to look up and binds only the page
    // manager, spread and layer roots. m_Graphics and m_LayoutGraphics are therefore empty
    // afterwards.
    std::swap(indices, graphics.m_ChildIndices);
    try {
        graphics.resolve(document);
    } catch (...) {
        // The indices must go back on this path too, or one failed resolve would lose for good
        // which graphics the command is about.
        std::swap(indices, graphics.m_ChildIndices);
        throw;
    }
    std::swap(indices, graphics.m_ChildIndices);
}

void relayoutWrapped(DocCMDGraphic_IF& command)
{
    if (RunaroundTracker* tracker = command.getSpreadLayout())
        tracker->rescanAndRelayout();
}

/// Detaches both twins of a group and moves its members' layout nodes out of the group's node,
/// in member order, to index, index + 1, ... of the layer.
std::unique_ptr<DE_IF> takeGroupApart(DE_IF& root, LE_IF& host, long index)
{
    // Both twins are looked up before either tree changes, so a missing group throws with the
    // layer untouched.
    LE_IF* leGroup = childAt(host, index);
    DE_IF* group = childAt(root, index);
    if (leGroup == nullptr || group == nullptr)
        throw Q7RangeError("DocCMD_GroupGraphics", "takeGroupApart()", "no group at " + std::to_string(index));
    recordChange(*leGroup);
    host.detachChild(leGroup);
    // The detached node has no parent to own it; from here it is deleted when the function
    // returns.
    std::unique_ptr<LE_IF> ownedNode(leGroup);
    std::vector<LE_IF*> nodes;
    for (auto it = leGroup->getChildIterator(); !it->isAtEnd(); it->next())
        nodes.push_back(it->current());
    // The members' nodes must be out of the group's node before it is deleted on return. They were
    // listed first because this call empties the list being walked.
    leGroup->detachAllChildren();
    for (std::size_t j = 0; j < nodes.size(); ++j)
        insertAt(host, index + static_cast<long>(j), nodes[j]);
    // The element comes back with its members still inside. The caller has to put them at the same
    // indices in the element tree, or the two trees no longer match.
    return root.detachChild(group);
}

} // namespace

// Grouping.

DocCMD_GroupGraphics::DocCMD_GroupGraphics(const GraphicsRef& graphics) : DocCMD_GraphicBase(graphics, /*valid=*/true) {}

std::unique_ptr<DocCMD_IF> DocCMD_GroupGraphics::clone() const
{
    return std::make_unique<DocCMD_GroupGraphics>(*this);
}

void DocCMD_GroupGraphics::execute(Document& document)
{
    m_GraphicsRef.resolve(document);
    DE_IF& root = *m_GraphicsRef.m_LayerRoot;
    LE_IF& host = *m_GraphicsRef.m_LayerHost;
    auto group = std::make_unique<DEGrouper>();
    DEGrouper& grouper = *group;
    // Made without children, because the members' existing nodes are moved into it below.
    std::unique_ptr<LE_IF> leGroup = elementLayoutFactory().createGroupNode(grouper, /*buildChildren=*/false);
    long topmost = 0;
    for (long index : m_GraphicsRef.m_ChildIndices)
        topmost = std::max(topmost, index);
    m_MemberLocations.clear();
    for (DE_IF* graphic : m_GraphicsRef.m_Graphics) {
        // Read before addMember(), while the location still refers to the layer.
        m_MemberLocations.push_back(graphic->getLocation());
        // The index is taken afresh for each member, since those removed before it have shifted
        // the rest: of members 1, 3 and 4, the second is found at 2. It must also be read before
        // the element is detached, while the element still has a parent.
        LE_IF* node = childAt(host, CompositeUtils::getChildIndex(*graphic));
        // Detached, the node belongs to us until the group takes it.
        host.detachChild(node);
        // Members join in record order, so member j belongs to m_ChildIndices[j] and
        // m_MemberLocations[j]; undo() pairs them that way.
        grouper.addMember(root.detachChild(graphic));
        leGroup->appendChild(std::unique_ptr<LE_IF>(node));
    }
    // Counts the non-members that were below the topmost member. In A B C D E F with members 1, 3
    // and 4, topmost is 4 and the index is 4 + 1 - 3 = 2, which gives A C group F.
    m_GroupIndex = topmost + 1 - static_cast<long>(m_GraphicsRef.m_Graphics.size());
    insertAt(host, m_GroupIndex, leGroup.release());
    insertAt(root, m_GroupIndex, std::move(group));
    grouper.updateGroup();
    grouper.locationChanged();
    relayoutWrapped(*this);
}

void DocCMD_GroupGraphics::undo(Document& document)
{
    // The recorded indices fit the ungrouped layer, not this one: with six children and members 1,
    // 3 and 4 grouped, only four children are left and index 4 does not exist.
    bindLayer(m_GraphicsRef, document);
    DE_IF& root = *m_GraphicsRef.m_LayerRoot;
    LE_IF& host = *m_GraphicsRef.m_LayerHost;
    // The members' nodes go to their old indices in ascending order, so each lands where it was.
    LE_IF* leGroup = childAt(host, m_GroupIndex);
    if (leGroup == nullptr)
        throw Q7RangeError("DocCMD_GroupGraphics", "undo()", "no group at " + std::to_string(m_GroupIndex));
    recordChange(*leGroup);
    host.detachChild(leGroup);
    std::unique_ptr<LE_IF> ownedNode(leGroup);
    std::vector<LE_IF*> nodes;
    for (auto it = leGroup->getChildIterator(); !it->isAtEnd(); it->next())
        nodes.push_back(it->current());
    leGroup->detachAllChildren();
    // For members B D E with indices 1, 3 and 4 over the remaining A C F, the steps are A B C F,
    // then A B C D F, then A B C D E F.
    for (std::size_t j = 0; j < nodes.size() && j < m_GraphicsRef.m_ChildIndices.size(); ++j)
        insertAt(host, m_GraphicsRef.m_ChildIndices[j], nodes[j]);

    // Only the layout tree has changed so far, so the group element still stands at m_GroupIndex.
    std::unique_ptr<DE_IF> group = root.detachChild(childAt(root, m_GroupIndex));
    Group_IF* grouper = asGroup(*group);
    const PWLocation groupLocation = group->getLocation();
    DetachedElements members = grouper->clearMembers();
    for (std::size_t j = 0; j < members.size() && j < m_GraphicsRef.m_ChildIndices.size(); ++j) {
        // The reference stays good after the move below, which hands over ownership but leaves the
        // element where it is in memory.
        DE_IF& member = *members[j];
        // The stored location is preferred; composing it from the group's location serves only
        // members for which none was stored.
        const PWLocation location = j < m_MemberLocations.size() ? m_MemberLocations[j]
                                                                  : composed(groupLocation, member.getLocation());
        insertAt(root, m_GraphicsRef.m_ChildIndices[j], std::move(members[j]));
        member.setLocation(location);
        member.locationChanged();
    }
    // The members stand at their recorded places again: the record names them for the view.
    m_GraphicsRef.resolve(document);
    relayoutWrapped(*this);
}

// Ungrouping.

DocCMD_UngroupGraphics::DocCMD_UngroupGraphics(const GraphicsRef& graphics) : DocCMD_GraphicBase(graphics, /*valid=*/true) {}

// Written out because RegroupEntry holds a unique_ptr and cannot be copied by default. Each group
// is cloned, so the two commands never share one. An entry whose group has already gone back into
// the document stays null.
DocCMD_UngroupGraphics::DocCMD_UngroupGraphics(const DocCMD_UngroupGraphics& other) : DocCMD_GraphicBase(other)
{
    for (const RegroupEntry& entry : other.m_Regroups) {
        RegroupEntry copy;
        copy.m_Index = entry.m_Index;
        copy.m_Count = entry.m_Count;
        copy.m_Group = entry.m_Group ? entry.m_Group->clone() : nullptr;
        copy.m_GroupLocation = entry.m_GroupLocation;
        copy.m_MemberLocations = entry.m_MemberLocations;
        m_Regroups.push_back(std::move(copy));
    }
}

std::unique_ptr<DocCMD_IF> DocCMD_UngroupGraphics::clone() const
{
    return std::make_unique<DocCMD_UngroupGraphics>(*this);
}

void DocCMD_UngroupGraphics::execute(Document& document)
{
    // A redo runs execute() on the same object, so entries of the earlier run have to go first.
    m_Regroups.clear();
    m_GraphicsRef.resolve(document);
    DE_IF& root = *m_GraphicsRef.m_LayerRoot;
    LE_IF& host = *m_GraphicsRef.m_LayerHost;
    for (DE_IF* graphic : m_GraphicsRef.m_Graphics) {
        if (!graphic->isGroup())
            continue;
        // Taken now: groups dissolved before this one moved it.
        const long index = CompositeUtils::getChildIndex(*graphic);
        std::unique_ptr<DE_IF> group = takeGroupApart(root, host, index);
        RegroupEntry entry;
        // This index holds only while the earlier groups are dissolved and the later ones are not.
        // In A G B H, where G has three members and H two, G is recorded at 1 and H at 3 + 3 - 1 =
        // 5.
        entry.m_Index = index;
        entry.m_GroupLocation = group->getLocation();
        DetachedElements members = asGroup(*group)->clearMembers();
        entry.m_Count = members.size();
        for (std::size_t j = 0; j < members.size(); ++j) {
            DE_IF& member = *members[j];
            // The location inside the group is kept as it was, before the layer location replaces
            // it, so undo() can restore it without calculating back.
            entry.m_MemberLocations.push_back(member.getLocation());
            const PWLocation location = composed(entry.m_GroupLocation, member.getLocation());
            insertAt(root, index + static_cast<long>(j), std::move(members[j]));
            member.setLocation(location);
            member.locationChanged();
        }
        // The emptied group moves into the entry, which owns it until undo() puts it back.
        entry.m_Group = std::move(group);
        m_Regroups.push_back(std::move(entry));
    }
    relayoutWrapped(*this);
}

void DocCMD_UngroupGraphics::undo(Document& document)
{
    bindLayer(m_GraphicsRef, document);
    DE_IF& root = *m_GraphicsRef.m_LayerRoot;
    LE_IF& host = *m_GraphicsRef.m_LayerHost;
    // Last dissolved, first rebuilt: each recorded index counts the members freed from the groups
    // before it. With entries at 1 and 5, regrouping at 1 first would shift everything above and
    // make 5 wrong.
    for (auto entry = m_Regroups.rbegin(); entry != m_Regroups.rend(); ++entry) {
        // The dissolved group itself comes back, with everything of its own.
        std::unique_ptr<DE_IF> group = entry->m_Group ? std::move(entry->m_Group) : std::make_unique<DEGrouper>();
        group->setLocation(entry->m_GroupLocation);
        Group_IF& grouper = *asGroup(*group);
        std::unique_ptr<LE_IF> leGroup = elementLayoutFactory().createGroupNode(static_cast<DEGrouper&>(*group), /*buildChildren=*/false);
        for (unsigned long j = 0; j < entry->m_Count; ++j) {
            // The index is the same on each pass, because detaching one member brings the next
            // down to it.
            LE_IF* node = childAt(host, entry->m_Index);
            DE_IF* member = childAt(root, entry->m_Index);
            host.detachChild(node);
            std::unique_ptr<DE_IF> owned = root.detachChild(member);
            // Set before the member joins, as this is its location inside the group and not on the
            // layer.
            if (j < entry->m_MemberLocations.size())
                owned->setLocation(entry->m_MemberLocations[j]);
            grouper.addMember(std::move(owned));
            leGroup->appendChild(std::unique_ptr<LE_IF>(node));
        }
        // Keeps the element reachable once the unique_ptr has been moved into the tree.
        DE_IF& placed = *group;
        insertAt(host, entry->m_Index, leGroup.release());
        insertAt(root, entry->m_Index, std::move(group));
        placed.update();
        placed.locationChanged();
    }
    m_GraphicsRef.resolve(document);
    relayoutWrapped(*this);
}

// Stacking.

namespace StackingSteps {

namespace {

template <class T>
void step(T& node, int by, const char* method)
{
    T* parent = node.getParent();
    if (parent == nullptr)
        throw Q7ProgramError("CompositeUtils", method, "Child has no parent");
    const long index = CompositeUtils::getChildIndex(node);
    // An outermost node stays where it is. In A B C, moving B up gives target 2; without B the
    // list is A C, so the insert falls at the end and gives A C B. Moving C down gives target 1,
    // before B, and also A C B.
    const long target = index + by;
    if (target < 0 || target >= childCount(*parent))
        return;
    // Detach, then insert before the child now at the target index of the shortened list.
    if constexpr (std::is_same_v<T, LE_IF>) {
        parent->detachChild(&node);
        insertAt(*parent, target, &node);
    } else {
        insertAt(*parent, target, parent->detachChild(&node));
    }
}

} // namespace

void bringChildForwards(DE_IF& node) { step(node, 1, "bringChildForwards()"); }
void bringChildForwards(LE_IF& node) { step(node, 1, "bringChildForwards()"); }
void sendChildBackwards(DE_IF& node) { step(node, -1, "sendChildBackwards()"); }
void sendChildBackwards(LE_IF& node) { step(node, -1, "sendChildBackwards()"); }

} // namespace StackingSteps

DocCMD_OrderGraphics::DocCMD_OrderGraphics(int mode, const GraphicsRef& graphics)
    : DocCMD_GraphicBase(graphics, /*valid=*/true), m_Mode(mode)
{
}

std::unique_ptr<DocCMD_IF> DocCMD_OrderGraphics::clone() const
{
    return std::make_unique<DocCMD_OrderGraphics>(*this);
}

void DocCMD_OrderGraphics::execute(Document& document)
{
    m_GraphicsRef.resolve(document);
    DE_IF& root = *m_GraphicsRef.m_LayerRoot;
    // Remembers each child's index before the moves, so the new order can be written in terms of
    // the old one.
    std::map<const DE_IF*, unsigned int> before;
    unsigned int index = 0;
    for (auto it = root.getChildIteratorRO(); !it->isAtEnd(); it->next())
        before[it->current()] = index++;

    // The resolved pointers stay valid while their indices change, so the moves below need no new
    // lookup.
    const std::vector<DE_IF*>& graphics = m_GraphicsRef.m_Graphics;
    const std::vector<LE_IF*>& nodes = m_GraphicsRef.m_LayoutGraphics;
    auto move = [&](std::size_t i) {
        switch (m_Mode) {
        case kToBack:
            CompositeUtils::sendChildToBack(*graphics[i]);
            CompositeUtils::sendChildToBack(*nodes[i]);
            break;
        case kForwards:
            StackingSteps::bringChildForwards(*graphics[i]);
            StackingSteps::bringChildForwards(*nodes[i]);
            break;
        case kBackwards:
            StackingSteps::sendChildBackwards(*graphics[i]);
            StackingSteps::sendChildBackwards(*nodes[i]);
            break;
        // Takes kToFront and also any value outside the enum, since m_Mode is a plain int.
        default:
            CompositeUtils::bringChildToFront(*graphics[i]);
            CompositeUtils::bringChildToFront(*nodes[i]);
            break;
        }
        recordChange(*nodes[i]);
    };
    // These orders keep the moved graphics in their relative order (front, back) and make
    // neighbours step together (forwards, backwards).
    const bool lastFirst = m_Mode == kToBack || m_Mode == kForwards;
    // Take B and C, recorded in that order, in A B C D. To the front, B goes first: A C D B, then
    // A D B C. Forwards, C goes first: A B D C, then A D B C; starting with B would only swap the
    // two and swap them back.
    for (std::size_t n = 0; n < graphics.size(); ++n)
        move(lastFirst ? graphics.size() - 1 - n : n);

    // Sending C to the back in A B C gives C A B, stored as 2, 0, 1.
    m_Permutation.clear();
    for (auto it = root.getChildIteratorRO(); !it->isAtEnd(); it->next())
        m_Permutation.push_back(before.at(it->current()));
    relayoutWrapped(*this);
}

void DocCMD_OrderGraphics::undo(Document& document)
{
    bindLayer(m_GraphicsRef, document);
    LE_IF& host = *m_GraphicsRef.m_LayerHost;
    std::vector<LE_IF*> byOldIndex(m_Permutation.size(), nullptr);
    std::size_t j = 0;
    // Puts the node now at j into the slot of its old index: C A B with 2, 0, 1 becomes A B C. The
    // list is read completely before anything moves, so the walk is not disturbed.
    for (auto it = host.getChildIterator(); !it->isAtEnd() && j < m_Permutation.size(); it->next(), ++j)
        byOldIndex.at(m_Permutation[j]) = it->current();
    // Bringing each node to the front in ascending old order rebuilds the whole stack, as the last
    // one moved ends on top. The element moves in the same pass to keep the trees matched.
    for (LE_IF* node : byOldIndex) {
        if (node == nullptr)
            continue;
        CompositeUtils::bringChildToFront(*node);
        if (DE_IF* element = node->getDE())
            CompositeUtils::bringChildToFront(*element);
        recordChange(*node);
    }
    // The old order is back, and with it the recorded indices: the record names the graphics
    // again for the view.
    m_GraphicsRef.resolve(document);
    relayoutWrapped(*this);
}

// Selection commands.

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_GroupGraphics::createDocCMD()
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context == nullptr || context->getSelectionManager().numSelectedGraphics() < 2)
        return nullptr;
    return std::make_unique<DocCMD_GroupGraphics>(context->makeSelectedGraphicsRef());
}

// createDocCMD() is static, so it can run before the base class is constructed. The base may be
// given null here.
SelectionCMD_GroupGraphics::SelectionCMD_GroupGraphics() : SelectionCMD_GraphicBase(createDocCMD()) {}

std::unique_ptr<DocCMD_IF> SelectionCMD_GroupGraphics::clone() const
{
    return std::make_unique<SelectionCMD_GroupGraphics>(*this);
}

void SelectionCMD_GroupGraphics::afterExecuteHook(Document&)
{
    if (!isPageSetShown())
        return;
    gotoPageOfGraphics();
    const GraphicsRef& graphics = getGraphicsRef();
    // After grouping, the recorded nodes are children of the group's node, so the parent of the
    // first one is the node to select.
    if (!graphics.m_LayoutGraphics.empty() && graphics.m_LayoutGraphics.front()->getParent() != nullptr)
        currentPresentationContext()->getSelectionManager().addGraphic(graphics.m_LayoutGraphics.front()->getParent(),
                                                                       true);
}

void SelectionCMD_GroupGraphics::afterUndoHook(Document&)
{
    gotoPageOfGraphics();
    selectGraphics(/*notify=*/true);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_UngroupGraphics::createDocCMD()
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context == nullptr || !context->getSelectionManager().containsGroup())
        return nullptr;
    return std::make_unique<DocCMD_UngroupGraphics>(context->makeSelectedGraphicsRef());
}

SelectionCMD_UngroupGraphics::SelectionCMD_UngroupGraphics() : SelectionCMD_GraphicBase(createDocCMD()) {}

std::unique_ptr<DocCMD_IF> SelectionCMD_UngroupGraphics::clone() const
{
    return std::make_unique<SelectionCMD_UngroupGraphics>(*this);
}

// Notes which nodes stand in the layer before the groups are dissolved, so that afterExecuteHook()
// can tell the freed members by their absence from the set. It resolves the record itself because
// it needs the layout root before execute() has run.
void SelectionCMD_UngroupGraphics::beforeExecuteHook(Document& document)
{
    GraphicsRef& graphics = getGraphicsRef();
    graphics.resolve(document);
    // Clears what a run without a shown page set left behind, since afterExecuteHook() then
    // returns before its own clear.
    m_PreviousNodes.clear();
    for (auto it = graphics.m_LayerHost->getChildIterator(); !it->isAtEnd(); it->next())
        m_PreviousNodes.insert(it->current());
    clearSelection(/*notify=*/true);
}

void SelectionCMD_UngroupGraphics::afterExecuteHook(Document&)
{
    if (!isPageSetShown())
        return;
    gotoPageOfGraphics();
    SelectionManager_IF& selection = currentPresentationContext()->getSelectionManager();
    bool added = false;
    // With A G D before and A b c D after, b and c are not in the set and get selected. The stored
    // pointers are only compared, not followed, because the nodes of dissolved groups are already
    // deleted.
    for (auto it = getGraphicsRef().m_LayerHost->getChildIterator(); !it->isAtEnd(); it->next())
        if (m_PreviousNodes.count(it->current()) == 0) {
            selection.addGraphic(it->current(), false);
            added = true;
        }
    // The change is announced once after the loop, and not at all if no member was freed.
    if (added)
        currentPresentationContext()->notifyAllSelectionChange();
    m_PreviousNodes.clear();
}

void SelectionCMD_UngroupGraphics::afterUndoHook(Document&)
{
    gotoPageOfGraphics();
    selectGraphics(/*notify=*/true);
}

// The mode is passed on unchecked; DocCMD_OrderGraphics::execute() decides what it means.
std::unique_ptr<DocCMDGraphic_IF> createOrderGraphicsDocCMD(int mode)
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context == nullptr || context->getSelectionManager().numSelectedGraphics() == 0)
        return nullptr;
    return std::make_unique<DocCMD_OrderGraphics>(mode, context->makeSelectedGraphicsRef());
}

} // namespace Q7_NS
