/*
 * Wraps document commands that insert or fill graphics with the view steps around them. The static
 * createDocCMD functions build the document command, a constructor takes it over, and the hooks
 * then run before and after execute and undo. After execute the hooks go to the page of the
 * graphics, set the selection or caret and switch the tool. Commands aimed at a given spread first
 * check that their context shows the same document, since they may run on one that is not on view.
 */
#include "core_engine/commands/q7_insertion_selection_commands.h"

#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/text/q7_flow_cursor.h"

namespace Q7_NS {

SelectionCMD_AppendNewGraphic::SelectionCMD_AppendNewGraphic(std::unique_ptr<DocCMDGraphic_IF> command,
                                                             bool isTextFrame, int toolAfter, bool selectAfter)
    : SelectionCMD_GraphicBase(std::move(command)), m_IsTextFrame(isTextFrame), m_ToolAfter(toolAfter),
      m_SelectAfter(selectAfter)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_AppendNewGraphic::clone() const
{
    return std::make_unique<SelectionCMD_AppendNewGraphic>(*this);
}

void SelectionCMD_AppendNewGraphic::afterExecuteHook(Document&)
{
    // Without the page set on view there is no page to go to, no tool to switch and no selection
    // to make, so all view steps are skipped.
    if (!isPageSetShown())
        return;
    DocPresentationContext_IF& shown = *context();
    gotoPageOfGraphics();
    shown.setTool(m_ToolAfter);
    // The page and tool have already changed by here; selectAfter governs only the selection or
    // caret.
    if (!m_SelectAfter)
        return;
    if (!m_IsTextFrame) {
        selectGraphics(/*notify=*/true);
        return;
    }
    const GraphicsRef& record = getGraphicsRef();
    // Only the first recorded graphic is looked at for the caret. An empty record, a graphic
    // without a layout container or a container without a flow ends the hook with no caret placed.
    LayoutContainer_IF* frame =
        record.m_Graphics.empty() ? nullptr : record.m_Graphics.front()->getBoundedLayoutContainer();
    Flow* flow = frame != nullptr ? frame->flow() : nullptr;
    if (flow == nullptr)
        return;
    FlowCursor caret(flow);
    // Index 0 puts the caret at the start of the flow.
    caret.setIterator(flow->iteratorAt(0));
    shown.getSelectionManager().setTextSelection(caret, true);
}

bool SelectionCMD_GraphicsIntoSpreadBase::isShown(Document& document) const
{
    // A missing context counts as not shown, so hooks that pass this test may use context()
    // without a null check of their own. Documents are compared by address, not by content.
    DocPresentationContext_IF* shown = context();
    return shown != nullptr && shown->getDocument() == &document;
}

void SelectionCMD_GraphicsIntoSpreadBase::beforeExecuteHook(Document& document)
{
    if (isShown(document))
        clearSelection(/*notify=*/false);
}

void SelectionCMD_GraphicsIntoSpreadBase::beforeUndoHook(Document& document)
{
    if (isShown(document))
        clearSelection(/*notify=*/true);
}

void SelectionCMD_GraphicsIntoSpreadBase::afterUndoHook(Document& document)
{
    if (isShown(document))
        gotoPageOfGraphics();
}

SelectionCMD_AppendGraphicCollection::SelectionCMD_AppendGraphicCollection(std::unique_ptr<DocCMDGraphic_IF> command,
                                                                           int toolAfter, bool selectAfter)
    : SelectionCMD_GraphicsIntoSpreadBase(std::move(command)), m_ToolAfter(toolAfter), m_SelectAfter(selectAfter)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_AppendGraphicCollection::clone() const
{
    return std::make_unique<SelectionCMD_AppendGraphicCollection>(*this);
}

void SelectionCMD_AppendGraphicCollection::afterExecuteHook(Document& document)
{
    if (!isShown(document))
        return;
    gotoPageOfGraphics();
    if (m_SelectAfter)
        selectGraphics(/*notify=*/true);
    // Showing the document is not enough for the tool: it changes only while the page set is shown
    // too, and this is asked after the page change and selection.
    if (isPageSetShown())
        context()->setTool(m_ToolAfter);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_AppendGraphicCollection::createDocCMD(
    std::unique_ptr<GraphicCollection_IF> collection, Document* document, bool master, unsigned long spreadIndex)
{
    // On a null return the collection is still freed, as the parameter owns it.
    if (collection == nullptr || document == nullptr)
        return nullptr;
    // The spread index counts within the chosen set, so the same number means a different spread
    // for master and body pages.
    PageManager& pages = master ? document->getMasterPages() : document->getBodyPages();
    return std::make_unique<DocCMD_AppendGraphics>(GraphicsRef(pages, spreadIndex), std::move(collection),
                                                   PWPosition());
}

SelectionCMD_GraphicsSetImageInContainer::SelectionCMD_GraphicsSetImageInContainer(
    std::unique_ptr<DocCMDGraphic_IF> command, int toolAfter)
    : SelectionCMD_GraphicsIntoSpreadBase(std::move(command)), m_ToolAfter(toolAfter)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_GraphicsSetImageInContainer::clone() const
{
    return std::make_unique<SelectionCMD_GraphicsSetImageInContainer>(*this);
}

void SelectionCMD_GraphicsSetImageInContainer::afterExecuteHook(Document& document)
{
    if (!isShown(document))
        return;
    gotoPageOfGraphics();
    // Selects unconditionally, as this command has no selectAfter flag.
    selectGraphics(/*notify=*/true);
    if (isPageSetShown())
        context()->setTool(m_ToolAfter);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_GraphicsSetImageInContainer::createDocCMD(
    std::unique_ptr<RenderImage_IF> image, DE_IF& graphic, Document* document, bool master,
    unsigned long spreadIndex)
{
    if (document == nullptr)
        return nullptr;
    PageManager& pages = master ? document->getMasterPages() : document->getBodyPages();
    // Only the document is tested here, because the page set is taken from it; a null image is
    // passed on to createSetImageInContainerCMD.
    return createSetImageInContainerCMD(std::move(image), graphic, pages, spreadIndex);
}

} // namespace Q7_NS
