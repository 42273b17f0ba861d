/*
 * Records a finished command's edited spreads before notifying listeners, and looks up the
 * runaround tracker through the graphics record.
 */
#include "core_engine/commands/q7_doc_cmd_bases.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"

namespace Q7_NS {

void commonAfterExecute(Document& document)
{
    document.getLastChange().addEditedSpreadsFromDocumentChangeBounds();
    document.notifyModelChange();
}

RunaroundTracker* DocCMD_GraphicBase::getSpreadLayout()
{
    // An unresolved record has no spread, so callers must check for null.
    return m_GraphicsRef.m_Spread != nullptr ? &m_GraphicsRef.m_Spread->getRunaroundTracker() : nullptr;
}

} // namespace Q7_NS
