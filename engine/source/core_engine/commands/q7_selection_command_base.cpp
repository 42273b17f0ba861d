/*
 * Keeps a presentation context in step with the commands made from it: puts the tool back and
 * clears, restores or places the selection around the inner command's change. The context may be
 * gone by the time a hook runs, so each step asks for it again and does nothing without one. Most
 * steps also need the context to show the page set named in the command's record, since a
 * selection or page of one set means nothing in the other.
 */
#include "core_engine/commands/q7_selection_command_base.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/text/q7_flow_cursor.h"

namespace Q7_NS {

bool contextShowsPageSet(DocPresentationContext_IF* context, long master)
{
    if (context == nullptr || context->getPageManager() == nullptr)
        return false;
    // Both sides are reduced to zero or non-zero: masters 1 and 3 match each other, while 0 and 3
    // do not.
    return (context->getPageManager()->getMaster() != 0) == (master != 0);
}

// Static because it runs in the constructor's initializer list; it reads m_Context, which must
// therefore stay declared before m_ToolID.
template <class E>
long SelectionCMD_Base<E>::toolOf(DocPresentationContext_IF* context, bool hasCommand)
{
    return hasCommand && context != nullptr ? context->getToolId() : 0;
}

// Runs ahead of the before hooks, so a tool set by an after hook, as when graphics are appended,
// is not overwritten until the next execute or undo.
template <class E>
void SelectionCMD_Base<E>::restoreTool() const
{
    DocPresentationContext_IF* context = m_Context.get();
    if (context != nullptr && context->getToolId() != m_ToolID)
        context->setTool(m_ToolID);
}

// The header declares these extern and the two bodies above are visible only here, so another base
// type needs a line in both places.
template class SelectionCMD_Base<DocCMD>;
template class SelectionCMD_Base<DocCMDText>;
template class SelectionCMD_Base<DocCMDGraphic>;

namespace {

// Read at construction, so that the mode describes the selection the command was made from and not
// what remains once a before hook has cleared it.
int textModeOf(DocPresentationContext_IF* context, const DocCMDText_IF* command)
{
    if (command == nullptr || !contextShowsPageSet(context, command->getTextRange().m_Master))
        return 0;
    return context->getSelectionManager().getTextSelectionMode();
}

} // namespace

SelectionCMD_TextBase::SelectionCMD_TextBase(std::unique_ptr<DocCMDText_IF> command)
    : SelectionCMD_Base(std::move(command)), m_TextSelectionMode(textModeOf(context(), m_Command.get()))
{
}

bool SelectionCMD_TextBase::isPageSetShown() const
{
    return m_Command != nullptr && contextShowsPageSet(context(), getTextRange().m_Master);
}

void SelectionCMD_TextBase::clearTextSelection(bool notify)
{
    if (isPageSetShown())
        context()->getSelectionManager().clearTextSelection(notify);
}

void SelectionCMD_TextBase::restoreTextSelection(bool notify)
{
    if (isPageSetShown())
        context()->selectTextAfterCommand(getTextRange(), notify, m_TextSelectionMode);
}

void SelectionCMD_TextBase::placeCaretAfterCommand(bool notify, bool advance)
{
    if (!isPageSetShown() || getTextRange().m_Flow == nullptr)
        return;
    const TextRangeRef& range = getTextRange();
    FlowCursor cursor(range.m_Flow);
    cursor.setIterator(range.m_Flow->iteratorAt(range.m_Start));
    // The end test must follow the advance: with 4 items, start 3 and advance reach the end, and
    // the caret steps back to item 3.
    if (advance)
        cursor.next();
    // The caret never stands after the final paragraph mark.
    if (cursor.atEnd())
        cursor.prev();
    context()->getSelectionManager().setTextSelection(cursor, notify);
}

void SelectionCMD_TextBase::placeCaretAt(unsigned long index, bool notify)
{
    if (!isPageSetShown() || getTextRange().m_Flow == nullptr)
        return;
    Flow& flow = *getTextRange().m_Flow;
    FlowCursor cursor(&flow);
    cursor.setIterator(flow.iteratorAt(index));
    // The caret never stands after the final paragraph mark (text that took the place of the
    // story's one mark ends at its own).
    if (cursor.atEnd())
        cursor.prev();
    context()->getSelectionManager().setTextSelection(cursor, notify);
}

bool SelectionCMD_GraphicBase::isPageSetShown() const
{
    return m_Command != nullptr && contextShowsPageSet(context(), getGraphicsRef().m_Master);
}

void SelectionCMD_GraphicBase::gotoPageOfGraphics()
{
    if (!isPageSetShown())
        return;
    DocPresentationContext_IF& shown = *context();
    Document* document = shown.getDocument();
    if (document == nullptr)
        return;
    const GraphicsRef& record = getGraphicsRef();
    // Spread indexes count within one page set, so the record's master picks the manager before
    // the index becomes a page.
    PageManager& pages = record.m_Master != 0 ? document->getMasterPages() : document->getBodyPages();
    shown.setCurrentPage(pages.getFirstPageIdxOfSpread(record.m_SpreadIndex));
}

void SelectionCMD_GraphicBase::selectGraphics(bool notify)
{
    if (isPageSetShown())
        context()->selectGraphicsAfterCommand(getGraphicsRef(), notify);
}

// Asks only for a context, not for the matching page set, so a selection made in the other set is
// emptied too.
void SelectionCMD_GraphicBase::clearSelection(bool notify)
{
    if (DocPresentationContext_IF* shown = context())
        shown->getSelectionManager().clearSelection(notify);
}

} // namespace Q7_NS
