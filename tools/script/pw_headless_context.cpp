/*
 * Lets document and presentation commands run against a script session when there is no window.
 * The manager passes document commands to the current context's document and presentation commands
 * to the context itself, which answers from the session's document, current spread and selection.
 * Commands in turn move the spread and selection through the context's goto and select methods.
 * The session is held by reference and must outlive the context, as the context must outlive its
 * use by the manager.
 */
#include "script/pw_headless_context.h"

#include "script/pw_script.h"

#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_tool_registry.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

using namespace Q7_NS;

namespace pw_tools {

Document* HeadlessPresentationContext::getDocument()
{
    return &m_session.document;
}

PageManager* HeadlessPresentationContext::getPageManager()
{
    return &m_session.document.getBodyPages();
}

// The session tracks a spread, not a page, so this is the spread's first page. After gotoPage() to
// the second page of a spread, the first one is still reported.
int64_t HeadlessPresentationContext::getCurrentPageIndex() const
{
    return m_session.document.getBodyPages().getFirstPageIdxOfSpread(m_session.currentSpread());
}

int64_t HeadlessPresentationContext::getCurrentSpreadIndex() const
{
    return static_cast<int64_t>(m_session.currentSpread());
}

SelectionManager_IF& HeadlessPresentationContext::getSelectionManager()
{
    return m_session.selection;
}

TextRangeRef HeadlessPresentationContext::getCaretTextRange()
{
    const FlowCursor* caret = m_session.selection.getTextCursor();
    if (caret == nullptr || caret->getFlow() == nullptr)
        return TextRangeRef();
    return TextRangeRef(*getPageManager(), *caret->getFlow(), caret->getIterator().position());
}

TextRangeRef HeadlessPresentationContext::getSelectedTextRange()
{
    const FlowCursor* first = m_session.selection.getTextCursor();
    const FlowCursor* second = m_session.selection.getSecondCursor();
    if (first == nullptr || first->getFlow() == nullptr)
        return TextRangeRef();
    if (second == nullptr)
        return getCaretTextRange();
    // The second cursor may stand before the first, as when text is selected backwards. With the
    // first at item 9 and the second at item 4, the range runs from 4 to 9. Both cursors are taken
    // to be in the first one's flow.
    const bool inOrder = !(*second < *first);
    const FlowCursor& start = inOrder ? *first : *second;
    const FlowCursor& end = inOrder ? *second : *first;
    return TextRangeRef(*getPageManager(), *first->getFlow(), start.getIterator().position(),
                        end.getIterator().position());
}

void HeadlessPresentationContext::gotoPage(int64_t pageIndex, int)
{
    setCurrentPage(pageIndex < 0 ? getCurrentPageIndex() : pageIndex);
}

void HeadlessPresentationContext::gotoSpread(int64_t spreadIndex, int)
{
    // Changing the spread empties the selection, so a request for the spread already shown must do
    // nothing. Negative indexes are tested before the cast to an unsigned type, which would make
    // them huge.
    if (spreadIndex >= 0 && static_cast<std::size_t>(spreadIndex) != m_session.currentSpread())
        m_session.setCurrentSpread(static_cast<long>(spreadIndex));
}

GraphicsRef HeadlessPresentationContext::makeSelectedGraphicsRef()
{
    return GraphicsRef(*getPageManager(), m_session.currentSpread(), m_session.selection.selectedElements());
}

// The command is owned here and destroyed on return, after both steps have run in this order. It
// must not be null; executePresentationCommand() filters that out.
void HeadlessPresentationContext::runPresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    command->execute(*this);
    command->afterExecute(*this);
}

void HeadlessPresentationContext::selectGraphicsAfterCommand(GraphicsRef& graphics, bool notify)
{
    // The context edits body pages only.
    if (graphics.m_Master != 0)
        return;
    // Graphics are added to whatever is already selected. Observers are told once after the loop,
    // not for each graphic, so they don't see a half-built selection.
    for (LE_IF* node : graphics.m_LayoutGraphics)
        m_session.selection.addGraphic(node, /*notify=*/false);
    if (notify)
        notifyAllSelectionChange();
}

void HeadlessPresentationContext::selectTextAfterCommand(TextRangeRef& range, bool notify, int mode)
{
    if (range.m_Master != 0 || range.m_Flow == nullptr)
        return;
    FlowCursor first(range.m_Flow);
    first.setIterator(range.m_Flow->iteratorAt(range.m_Start));
    // A range with equal ends becomes a plain caret, with no second cursor.
    if (range.m_End == range.m_Start) {
        m_session.selection.setTextSelection(first, notify);
        return;
    }
    FlowCursor second(range.m_Flow);
    second.setIterator(range.m_Flow->iteratorAt(range.m_End));
    m_session.selection.setTextRangeSelection(first, second, notify, mode);
}

void HeadlessPresentationContext::setCurrentPage(int64_t pageIndex)
{
    const int64_t spread = m_session.document.getBodyPages().getSpreadIdxForPageIdx(pageIndex);
    if (spread >= 0 && static_cast<std::size_t>(spread) != m_session.currentSpread())
        m_session.setCurrentSpread(static_cast<long>(spread));
}

void HeadlessPresentationContext::setZoom(double percent)
{
    m_zoom = std::clamp(percent, 1.0, 10000.0);
}

// Members are destroyed in reverse order of declaration, so the tools go before m_installed ends
// the registration of this manager.
HeadlessApplicationManager::HeadlessApplicationManager(HeadlessPresentationContext& context)
    : m_current(&context), m_installed(Q7_NS::unowned<ApplicationManager_IF>(*this))
{
}

void HeadlessApplicationManager::activatePC(DocPresentationContext_IF& context)
{
    // The pointer is changed before observers are notified, so getCurrentPC() already answers the
    // new context when they ask.
    m_current = &context;
    notifyObservers([this](ApplicationManagerObserver_IF& observer) { observer.receivePCChanged(*this); });
}

void HeadlessApplicationManager::deactivatePC()
{
    m_current = nullptr;
    notifyObservers([this](ApplicationManagerObserver_IF& observer) { observer.receivePCChanged(*this); });
}

Tool_IF& HeadlessApplicationManager::getTool(long toolId)
{
    if (toolId == kScriptIdleToolId)
        return m_idleTool;
    if (const auto made = m_tools.find(toolId); made != m_tools.end())
        return *made->second;
    if (const ToolFactory* factory = toolFactories().find(toolId))
        return *m_tools.emplace(toolId, (*factory)()).first->second;
    // Without tools of their own, the pointer and the text tool are the idle tool, which the
    // clipboard steps let select what they need.
    if (toolId == kPointerToolId || toolId == kTextToolId)
        return m_idleTool;
    throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
}

DocCMD_IF* HeadlessApplicationManager::sendPCDocCommand(std::unique_ptr<DocCMD_IF> command)
{
    // Without a context the command is destroyed with the parameter, and the null result makes
    // sendScriptCommand() throw.
    if (m_current == nullptr) {
        q7Log("ApplicationManagerImpl::sendPCDocCommand() INVALID COMMAND (NO PC): DELETING, line %d", __LINE__);
        return nullptr;
    }
    return m_current->getDocument()->executeCommand(std::move(command));
}

DocCMD_IF* HeadlessApplicationManager::addDocCommand(std::unique_ptr<DocCMDStream_IF> stream)
{
    if (m_current == nullptr) {
        q7Log("ApplicationManagerImpl::addDocCommand() INVALID COMMAND (NO PC): DELETING, line %d", __LINE__);
        return nullptr;
    }
    return m_current->getDocument()->addCommand(std::move(stream));
}

void HeadlessApplicationManager::sendPresentationCommand(long commandId)
{
    if (m_current == nullptr)
        return;
    const PresCMD* prototype = presentationCommandPrototypes().find(commandId);
    if (prototype == nullptr) {
        q7Log("ApplicationManagerImpl::sendPresentationCommand() NO MAPPED PRES CMD FOUND, idx %ld, line %d",
              commandId, __LINE__);
        return;
    }
    // The prototype stays in the registry for later calls, so a clone is run and given away.
    m_current->runPresentationCommand(prototype->clone());
}

void HeadlessApplicationManager::executePresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    if (m_current != nullptr && command)
        m_current->runPresentationCommand(std::move(command));
}

} // namespace pw_tools
