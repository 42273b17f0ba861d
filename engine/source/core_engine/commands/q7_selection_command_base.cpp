#include "core_engine/commands/q7_selection_command_base.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/text/q7_flow_cursor.h"

namespace Q7_NS {

DocPresentationContext_IF* currentPresentationContext()
{
    ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? manager->getCurrentPC() : nullptr;
}

bool contextShowsPageSet(DocPresentationContext_IF* context, long master)
{
    if (context == nullptr || context->getPageManager() == nullptr)
        return false;
    return (context->getPageManager()->getMaster() != 0) == (master != 0);
}

template <class E>
long SelectionCMD_Base<E>::toolOfCurrentContext(bool hasCommand)
{
    DocPresentationContext_IF* context = currentPresentationContext();
    return hasCommand && context != nullptr ? context->getToolId() : 0;
}

template <class E>
void SelectionCMD_Base<E>::restoreTool() const
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (context != nullptr && context->getToolId() != m_ToolID)
        context->setTool(m_ToolID);
}

template class SelectionCMD_Base<DocCMD>;
template class SelectionCMD_Base<DocCMDText>;
template class SelectionCMD_Base<DocCMDGraphic>;

namespace {

int textModeOfCurrentContext(const DocCMDText_IF* command)
{
    DocPresentationContext_IF* context = currentPresentationContext();
    if (command == nullptr || !contextShowsPageSet(context, command->getTextRange().m_Master))
        return 0;
    return context->getSelectionManager().getTextSelectionMode();
}

} // namespace

SelectionCMD_TextBase::SelectionCMD_TextBase(std::unique_ptr<DocCMDText_IF> command)
    : SelectionCMD_Base(std::move(command)), m_TextSelectionMode(textModeOfCurrentContext(m_Command.get()))
{
}

bool SelectionCMD_TextBase::isPageSetShown() const
{
    return m_Command != nullptr && contextShowsPageSet(currentPresentationContext(), getTextRange().m_Master);
}

void SelectionCMD_TextBase::clearTextSelection(bool notify)
{
    if (isPageSetShown())
        currentPresentationContext()->getSelectionManager().clearTextSelection(notify);
}

void SelectionCMD_TextBase::restoreTextSelection(bool notify)
{
    if (isPageSetShown())
        currentPresentationContext()->selectTextAfterCommand(getTextRange(), notify, m_TextSelectionMode);
}

void SelectionCMD_TextBase::placeCaretAfterCommand(bool notify, bool advance)
{
    if (!isPageSetShown() || getTextRange().m_Flow == nullptr)
        return;
    const TextRangeRef& range = getTextRange();
    FlowCursor cursor(range.m_Flow);
    cursor.setIterator(range.m_Flow->iteratorAt(range.m_Start));
    if (advance)
        cursor.next();
    // The caret never stands after the final paragraph mark.
    if (cursor.atEnd())
        cursor.prev();
    currentPresentationContext()->getSelectionManager().setTextSelection(cursor, notify);
}

void SelectionCMD_TextBase::placeCaretAt(unsigned long index, bool notify)
{
    if (!isPageSetShown() || getTextRange().m_Flow == nullptr)
        return;
    Flow& flow = *getTextRange().m_Flow;
    FlowCursor cursor(&flow);
    cursor.setIterator(flow.iteratorAt(index));
    currentPresentationContext()->getSelectionManager().setTextSelection(cursor, notify);
}

bool SelectionCMD_GraphicBase::isPageSetShown() const
{
    return m_Command != nullptr && contextShowsPageSet(currentPresentationContext(), getGraphicsRef().m_Master);
}

void SelectionCMD_GraphicBase::gotoPageOfGraphics()
{
    if (!isPageSetShown())
        return;
    DocPresentationContext_IF& context = *currentPresentationContext();
    Document* document = context.getDocument();
    if (document == nullptr)
        return;
    const GraphicsRef& record = getGraphicsRef();
    PageManager& pages = record.m_Master != 0 ? document->getMasterPages() : document->getBodyPages();
    context.setCurrentPage(pages.getFirstPageIdxOfSpread(record.m_SpreadIndex));
}

void SelectionCMD_GraphicBase::selectGraphics(bool notify)
{
    if (isPageSetShown())
        currentPresentationContext()->selectGraphicsAfterCommand(getGraphicsRef(), notify);
}

void SelectionCMD_GraphicBase::clearSelection(bool notify)
{
    if (DocPresentationContext_IF* context = currentPresentationContext())
        context->getSelectionManager().clearSelection(notify);
}

} // namespace Q7_NS
