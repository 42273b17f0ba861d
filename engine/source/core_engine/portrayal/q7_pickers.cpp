/*
 * Decides, node by node during a hit test, which layout node a tool has hit. The visit methods
 * test the interfaces a node supports, and some also whether its document element's text container
 * has a flow. A match replaces an earlier one, so the order of visits settles the result; the
 * control pickers add a precedence by handle code. Depending on the tool, the pick is the visited
 * node, its owner or its outermost group. Picks stay until the next match or reset(), so a picker
 * used for another hit test has to be reset first.
 */
#include "core_engine/portrayal/q7_pickers.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/portrayal/q7_image_tool_shortcut.h"

namespace Q7_NS {

namespace {

constexpr int kYieldingControlKind = 1;

// False also for a node without a document element or whose element has no frame, so callers need
// no null checks.
bool frameHasFlow(const LE_IF& node)
{
    const DE_IF* element = node.getDE();
    const BoundedLayoutContainer* frame = element ? element->getBoundedLayoutContainer() : nullptr;
    return frame && frame->hasFlow();
}

bool pathHasFlow(const LE_IF& node)
{
    const DE_IF* element = node.getDE();
    const PathLayoutContainer* path = element ? element->getPathLayoutContainer() : nullptr;
    return path && path->hasFlow();
}

bool isPathInFlow(const LE_IF& node) { return node.supports(kLEPathLayoutContainerInterface) && pathHasFlow(node); }
bool isFrameInFlow(const LE_IF& node)
{
    return node.supports(kLEBoundedLayoutContainerInterface) && frameHasFlow(node);
}

// A member of a group gives way to the outermost group, so nested groups are picked as one.
LE_IF* groupedChoice(LE_IF& node) { return node.isInGroup() ? node.getOutermostGroup() : node.getDEOwner(); }

// A node that is no control gives 0, the same as a control with code 0; the visitors therefore
// test for the interface first.
int controlKind(LE_IF& node)
{
    const auto* control = interfaceCast<LEGraphicControl_IF>(node, kLEGraphicControlInterface);
    return control ? control->handleCode() : 0;
}

/// The first node of the subtree, in child order depth first, that supports the id.
LE_IF* findInSubtree(LE_IF& node, int id)
{
    // The node is tested before its children, so a matching root is returned without a descent.
    if (node.supports(id))
        return &node;
    for (auto it = node.getChildIterator(); !it->isAtEnd(); it->next()) {
        if (LE_IF* found = findInSubtree(*it->current(), id))
            return found;
    }
    return nullptr;
}

} // namespace

void LEGraphicPickerForGraphicTools::visit(LE_IF& node)
{
    if (node.supports(kLEGeometryInterface) || isFrameInFlow(node) || isPathInFlow(node))
        m_picked = groupedChoice(node);
}

void LEDragGraphicPicker::visit(LE_IF& node)
{
    if (node.supports(kLEGraphicInterface))
        m_picked = node.getDEOwner();
}

void LEImagePicker::visit(LE_IF& node)
{
    if (node.supports(kLEImageInterface))
        m_picked = groupedChoice(node);
}

void LEControllerPicker::visit(LE_IF& node)
{
    if (!node.supports(kLEGraphicControlInterface))
        return;
    // Codes visited as 2 then 1 keep the 2, and 1 then 2 end with the 2; between two controls of
    // code 1, or two of other codes, the later one wins.
    if (controlKind(node) == kYieldingControlKind && m_picked && controlKind(*m_picked) != kYieldingControlKind)
        return;
    m_picked = &node;
}

void LESpreadCanvasPicker::visit(LE_IF& node)
{
    if (node.supports(kLESpreadCanvasInterface))
        m_picked = &node;
}

void LEPagePicker::visit(LE_IF& node)
{
    if (node.supports(kLEPageInterface))
        m_picked = &node;
}

void LELayoutContainerPicker::visit(LE_IF& node)
{
    if (node.supports(kLEBoundedLayoutContainerInterface) || node.supports(kLEPathLayoutContainerInterface))
        m_picked = &node;
}

void LETextToolLCPicker::visit(LE_IF& node)
{
    if (node.supports(kLEBoundedLayoutContainerInterface) || isPathInFlow(node))
        m_picked = &node;
}

void LETextToolPathLCPicker::visit(LE_IF& node)
{
    if (node.supports(kLEPathLayoutContainerInterface))
        m_picked = &node;
}

void LELCWithFlowPicker::visit(LE_IF& node)
{
    if (isFrameInFlow(node) || isPathInFlow(node))
        m_picked = &node;
}

void LEGuidePicker::visit(LE_IF& node)
{
    const auto* guide = interfaceCast<LEGuide_IF>(node, kLEGuideInterface);
    if (guide && guide->getKind() == m_kind)
        m_picked = &node;
}

void LETextSelectionPicker::visit(LE_IF& node)
{
    if (node.supports(kLETextSelectionInterface))
        m_picked = &node;
}

void LEToolShortcutAndControllerHandlePicker::visit(LE_IF& node)
{
    // Controls are tested first, so a node that is both control and shortcut counts as a control.
    // Pick and code replace each other: a handle of code 2 after a shortcut clears the shortcut's
    // code, and a shortcut after that handle clears the pick. A control of code 1 changes neither.
    if (node.supports(kLEGraphicControlInterface)) {
        if (controlKind(node) != kYieldingControlKind) {
            m_picked = &node;
            m_shortcutCode = 0;
        }
        return;
    }
    if (node.supports(kLEToolShortcutInterface)) {
        m_picked = nullptr;
        if (const auto* shortcut = interfaceCast<LEToolShortcut_IF>(node, kLEToolShortcutInterface))
            m_shortcutCode = shortcut->getShortcutCode();
    }
}

void LEGraphicPickerForTextTool::visit(LE_IF& node)
{
    if (node.isGroup())
        return;
    // A text path outside a flow gets past this test only if its node also supports one of the
    // other two interfaces.
    if (!node.supports(kLEGeometryInterface) && !node.supports(kLEBoundedLayoutContainerInterface) &&
        !isPathInFlow(node))
        return;
    // A node without an owner wipes an earlier pick. Container nodes found earlier may remain, but
    // getPickedLayoutContainer() checks m_picked before handing them out.
    m_picked = node.getDEOwner();
    if (!m_picked)
        return;
    m_viaPathContainer = isPathInFlow(node);
    if (m_picked->supports(kLEGraphicInterface)) {
        // The search starts at the picked graphic, not at the visited node, because the hit may
        // have been on its geometry while the containers lie elsewhere in its subtree.
        m_frameContainer = findInSubtree(*m_picked, kLEBoundedLayoutContainerInterface);
        m_pathContainer = findInSubtree(*m_picked, kLEPathLayoutContainerInterface);
    }
}

void LEGraphicPickerForTextTool::reset()
{
    LEPickerBase::reset();
    m_pathContainer = nullptr;
    m_frameContainer = nullptr;
    m_viaPathContainer = false;
}

LE_IF* LEGraphicPickerForTextTool::getPickedLayoutContainer() const
{
    if (!m_picked)
        return nullptr;
    return m_viaPathContainer ? m_pathContainer : m_frameContainer;
}

// Asks about the frame even when the pick came through a text path.
bool LEGraphicPickerForTextTool::pickedFrameHasFlow() const { return m_picked && frameHasFlow(*m_picked); }

Flow* LEGraphicPickerForTextTool::getPickedFlow() const
{
    LE_IF* container = getPickedLayoutContainer();
    if (!container)
        return nullptr;
    DE_IF* element = container->getDE();
    if (!element)
        return nullptr;
    // The casts give both branches one type, and a null container stays null through them, so the
    // single check below covers both.
    LayoutContainer_IF* layout = m_viaPathContainer
                                     ? static_cast<LayoutContainer_IF*>(element->getPathLayoutContainer())
                                     : static_cast<LayoutContainer_IF*>(element->getBoundedLayoutContainer());
    return layout ? layout->flow() : nullptr;
}

} // namespace Q7_NS
