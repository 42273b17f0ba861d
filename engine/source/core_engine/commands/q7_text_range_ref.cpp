/*
 * Keeps a text range as a record that can be found again: page set, flow id and item indices last,
 * while pointers and positions are only a binding to the document. The constructors take the
 * record from live positions or bare indices, and resolve renews the binding through the page
 * set's flow manager. A record made from indices has no positions until then.
 */
#include "core_engine/commands/q7_text_range_ref.h"

#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"

#include <string>

namespace Q7_NS {

TextRangeRef::TextRangeRef(PageManager& pageManager, Flow& flow, ContentPosition startPos, ContentPosition endPos)
    : m_Master(pageManager.getMaster()), m_FlowID(flow.id()), m_Start(flow.indexOf(startPos)),
      m_End(flow.indexOf(endPos)), m_EndIsFlowEnd(endPos == flow.end()), m_PageManager(&pageManager),
      m_Flow(&flow), m_StartPos(startPos), m_EndPos(endPos)
{
}

TextRangeRef::TextRangeRef(PageManager& pageManager, Flow& flow, ContentPosition caretPos)
    : m_Master(pageManager.getMaster()), m_FlowID(flow.id()), m_Start(flow.indexOf(caretPos)), m_End(m_Start),
      m_PageManager(&pageManager), m_Flow(&flow), m_StartPos(caretPos), m_EndPos(caretPos)
{
}

TextRangeRef::TextRangeRef(PageManager& pageManager, Flow& flow, unsigned long index)
    : TextRangeRef(pageManager, flow, index, 0)
{
}

// The end is exclusive and not checked against the flow: index 4 with count 3 gives 7, covering
// items 4 to 6.
TextRangeRef::TextRangeRef(PageManager& pageManager, Flow& flow, unsigned long index, unsigned long count)
    : m_Master(pageManager.getMaster()), m_FlowID(flow.id()), m_Start(index), m_End(index + count),
      m_PageManager(&pageManager), m_Flow(&flow)
{
}

void TextRangeRef::resolveStart(Document& document)
{
    // Cleared before the lookup, so that an unknown flow id leaves nothing bound from an earlier
    // resolve.
    m_PageManager = nullptr;
    m_Flow = nullptr;
    m_StartPos.reset();
    m_EndPos.reset();
    findRecord(&document, [&] {
        PageManager& pageManager = m_Master != 0 ? document.getMasterPages() : document.getBodyPages();
        Flow* flow = pageManager.getFlowManager().findFlow(m_FlowID);
        if (flow == nullptr)
            throw Q7RangeError("TextRangeRef", "resolve()", "no flow with id " + std::to_string(m_FlowID));
        m_PageManager = &pageManager;
        m_Flow = flow;
        m_StartPos = flow->iteratorAt(m_Start);
    });
}

ContentPosition TextRangeRef::resolve(Document& document)
{
    // One record: a start found and an end missing is a record that does not resolve.
    const uint64_t foundBefore = document.recordsFound();
    try {
        resolveStart(document);
        // A collapsed range reuses the start position and needs no second lookup.
        m_EndPos = m_End == m_Start ? *m_StartPos : m_Flow->iteratorAt(m_End);
    } catch (...) {
        // The exception goes on to the caller, so a command stops before it touches any item.
        document.noteRecordMissing(foundBefore);
        throw;
    }
    return *m_EndPos;
}

} // namespace Q7_NS
