/*
 * Supplies the hooks, clones and factories that decide what the view shows before and after a
 * wrapped command runs or is undone. The insertion and spread-pair wrappers clear the selection
 * before the document changes and move the view only afterwards, when the indexes they go to are
 * valid in the changed document. Each createDocCMD here builds just the inner command; a wrapper
 * is constructed from it separately and becomes invalid when it is null. The insertion wrappers
 * also carry state from execute to undo: the page to return to.
 */
#include "core_engine/commands/q7_selection_wrappers.h"

#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/commands/q7_selection_manager_if.h"

namespace Q7_NS {

namespace {

// Works whichever page set is shown, unlike the two steps below, so a body command also empties a
// selection on a master page.
void clearSelectionOf(DocPresentationContext_IF* context, bool notify)
{
    if (context != nullptr)
        context->getSelectionManager().clearSelection(notify);
}

void gotoSpreadIfShown(DocPresentationContext_IF* context, long master, unsigned long spread)
{
    if (contextShowsPageSet(context, master))
        context->gotoSpread(static_cast<int64_t>(spread), kShowAtCurrentZoom);
}

void gotoPageIfShown(DocPresentationContext_IF* context, long master, long page)
{
    if (contextShowsPageSet(context, master))
        context->gotoPage(page, kShowAtCurrentZoom);
}

/// The page to come back to on undo: the current one while the context shows the page set.
long currentPageIfShown(DocPresentationContext_IF* context, long master)
{
    // The test is false for a null context, so the context is used only when there is one.
    return contextShowsPageSet(context, master) ? static_cast<long>(context->getCurrentPageIndex()) : 0;
}

} // namespace

SelectionCMD_DeleteSelectedText::SelectionCMD_DeleteSelectedText(std::unique_ptr<DocCMDText_IF> command)
    : SelectionCMD_TextBase(std::move(command))
{
}

// Copying keeps the recorded context, tool, validity and selection mode; the acting context is not
// consulted again, as it would be by the other constructor.
std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteSelectedText::clone() const
{
    return std::make_unique<SelectionCMD_DeleteSelectedText>(*this);
}

SelectionCMD_InsertText::SelectionCMD_InsertText(std::unique_ptr<DocCMDText_IF> command, unsigned long itemCount)
    : SelectionCMD_TextBase(std::move(command)), m_ItemCount(itemCount)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertText::clone() const
{
    return std::make_unique<SelectionCMD_InsertText>(*this);
}

// The record's start is where the items went in: start 10 with 3 items puts the caret at 13.
// Should that be the end of the flow, placeCaretAt steps back before the final mark.
void SelectionCMD_InsertText::afterExecuteHook(Document&)
{
    placeCaretAfterInsert(getTextRange().m_Start + m_ItemCount, true);
}

SelectionCMD_AppendGraphics::SelectionCMD_AppendGraphics(std::unique_ptr<DocCMDGraphic_IF> command, int toolAfter)
    : SelectionCMD_GraphicBase(std::move(command)), m_ToolAfter(toolAfter)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_AppendGraphics::clone() const
{
    return std::make_unique<SelectionCMD_AppendGraphics>(*this);
}

void SelectionCMD_AppendGraphics::afterExecuteHook(Document&)
{
    // The page comes first because the selection holds graphics of the current spread.
    gotoPageOfGraphics();
    selectGraphics(/*notify=*/true);
    // Happens on redo as well, after restoreTool has put the recorded tool back. No undo hook sets
    // a tool, so undo leaves that to restoreTool.
    if (isPageSetShown())
        context()->setTool(m_ToolAfter);
}

// Adds only a name and a clone; clearing and reselecting come from the base it shares with
// aligning and distributing.
SelectionCMD_OrderGraphics::SelectionCMD_OrderGraphics(std::unique_ptr<DocCMDGraphic_IF> command)
    : SelectionCMD_ReselectingGraphics(std::move(command))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_OrderGraphics::clone() const
{
    return std::make_unique<SelectionCMD_OrderGraphics>(*this);
}

SelectionCMD_AlignGraphics::SelectionCMD_AlignGraphics(std::unique_ptr<DocCMDGraphic_IF> command)
    : SelectionCMD_ReselectingGraphics(std::move(command))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_AlignGraphics::clone() const
{
    return std::make_unique<SelectionCMD_AlignGraphics>(*this);
}

SelectionCMD_DistributeGraphics::SelectionCMD_DistributeGraphics(std::unique_ptr<DocCMDGraphic_IF> command)
    : SelectionCMD_ReselectingGraphics(std::move(command))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DistributeGraphics::clone() const
{
    return std::make_unique<SelectionCMD_DistributeGraphics>(*this);
}

SelectionCMD_DeleteGraphics::SelectionCMD_DeleteGraphics(std::unique_ptr<DocCMDGraphic_IF> command)
    : SelectionCMD_GraphicBase(std::move(command))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteGraphics::clone() const
{
    return std::make_unique<SelectionCMD_DeleteGraphics>(*this);
}

void SelectionCMD_InsertionBase::beforeExecuteHook(Document&)
{
    // Must be read before the inner command runs, because the after hook moves the view. Each
    // execute records it anew: after a redo started from page 7, undo returns to page 7.
    m_ReturnPage = currentPageIfShown(context(), m_Master);
    clearSelectionOf(context(), /*notify=*/true);
}

void SelectionCMD_InsertionBase::beforeUndoHook(Document&)
{
    clearSelectionOf(context(), /*notify=*/true);
}

// Runs once the inserted pages are gone, so the kept index again counts pages as it did when it
// was recorded.
void SelectionCMD_InsertionBase::afterUndoHook(Document&)
{
    gotoPageIfShown(context(), m_Master, m_ReturnPage);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertSpreads::clone() const
{
    return std::make_unique<SelectionCMD_InsertSpreads>(*this);
}

void SelectionCMD_InsertSpreads::afterExecuteHook(Document&)
{
    // The index given for the insertion is that of the first new spread: 2 spreads inserted at 3
    // become 3 and 4, and 3 is shown.
    gotoSpreadIfShown(context(), m_Master, m_Index);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertSpreads::createDocCMD(long master, long count, unsigned long index,
                                                                    unsigned long pagesPerSpread)
{
    // The context is only tested here, not kept; the wrapper's constructor looks up the acting one
    // for itself.
    if (!actingPresentationContext())
        return nullptr;
    return std::make_unique<DocCMD_InsertSpreads>(master, count, index, pagesPerSpread);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertPages::clone() const
{
    return std::make_unique<SelectionCMD_InsertPages>(*this);
}

void SelectionCMD_InsertPages::afterExecuteHook(Document&)
{
    // The index counts pages here, not spreads, hence the step to a page.
    gotoPageIfShown(context(), m_Master, static_cast<long>(m_Index));
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertPages::createDocCMD(long master, long count, unsigned long index)
{
    if (!actingPresentationContext())
        return nullptr;
    return std::make_unique<DocCMD_InsertPages>(master, count, index);
}

void SelectionCMD_SpreadPairBase::beforeExecuteHook(Document&)
{
    clearSelectionOf(context(), /*notify=*/true);
}

// Moving spread 2 to 5 shows spread 5 now and, through afterUndoHook, spread 2 again after undo.
void SelectionCMD_SpreadPairBase::afterExecuteHook(Document&)
{
    gotoSpreadIfShown(context(), m_Master, m_To);
}

void SelectionCMD_SpreadPairBase::beforeUndoHook(Document&)
{
    clearSelectionOf(context(), /*notify=*/true);
}

void SelectionCMD_SpreadPairBase::afterUndoHook(Document&)
{
    gotoSpreadIfShown(context(), m_Master, m_From);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_CopySpread::clone() const
{
    return std::make_unique<SelectionCMD_CopySpread>(*this);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_CopySpread::createDocCMD(long master, unsigned long from, unsigned long to)
{
    if (!actingPresentationContext())
        return nullptr;
    return std::make_unique<DocCMD_CopySpread>(master, from, to);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_MoveSpread::clone() const
{
    return std::make_unique<SelectionCMD_MoveSpread>(*this);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_MoveSpread::createDocCMD(long master, unsigned long from, unsigned long to)
{
    if (!actingPresentationContext())
        return nullptr;
    return std::make_unique<DocCMD_MoveSpread>(master, from, to);
}

// m_Valid is tested first because it is false for a null command, which must not be asked for its
// own validity. The result is settled at construction and goes along into clones.
SelectionCMD_DeleteBodySpread::SelectionCMD_DeleteBodySpread(std::unique_ptr<DocCMD_IF> command, unsigned long index)
    : SelectionCMD_Base(std::move(command)), m_Index(index)
{
    // A deletion of the document's last spread is refused, and so is its wrapper.
    setValid(m_Valid && getCommand()->isValid());
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteBodySpread::clone() const
{
    return std::make_unique<SelectionCMD_DeleteBodySpread>(*this);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteBodySpread::createDocCMD(Document& document, unsigned long index)
{
    // Tested before the command is built, so without an acting context even an index out of range
    // gives null and not Q7RangeError.
    if (!actingPresentationContext())
        return nullptr;
    return std::make_unique<DocCMD_DeleteBodySpread>(document, index);
}

// No after hook goes with this one: the wrapper itself picks no page to show once the spread is
// deleted or brought back.
void SelectionCMD_DeleteBodySpread::beforeExecuteHook(Document&)
{
    clearSelectionOf(context(), /*notify=*/true);
}

void SelectionCMD_DeleteBodySpread::beforeUndoHook(Document&)
{
    clearSelectionOf(context(), /*notify=*/true);
}

template <class Field>
std::unique_ptr<DocCMD_IF> SelectionCMD_PageNumberingSet<Field>::createDocCMD(long value)
{
    if (!actingPresentationContext())
        return nullptr;
    return std::make_unique<DocCMD_PageNumberingSet<Field>>(value);
}

// The only hook overridden here, so undoing a numbering change leaves the selection as it is.
template <class Field>
void SelectionCMD_PageNumberingSet<Field>::beforeExecuteHook(Document&)
{
    clearSelectionOf(context(), /*notify=*/true);
}

// Two members are defined in this source and the header declares the instantiations extern, so a
// new field needs a line in both.
template class SelectionCMD_PageNumberingSet<page_numbering_fields::StartAtPage>;
template class SelectionCMD_PageNumberingSet<page_numbering_fields::StartPageNumber>;

} // namespace Q7_NS
