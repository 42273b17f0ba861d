#include "script/pw_headless_selection.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/text/q7_flow_cursor.h"

using namespace Q7_NS;

namespace pw_tools {

HeadlessSelection::HeadlessSelection() : m_manager(*this), m_summary(m_manager), m_watch(m_manager) {}

HeadlessSelection::~HeadlessSelection() = default;

void HeadlessSelection::watch(Document& document) { m_watch.subscribe(&document); }

namespace {

/// Whether the cursor's flow is one of the document's and its item still in it; compares
/// pointers and positions only, so a cursor left dangling is never read through.
bool standsInDocument(Document& document, const FlowCursor& cursor)
{
    for (PageManager* pages : {&document.getBodyPages(), &document.getMasterPages()}) {
        FlowManager& flows = pages->getFlowManager();
        for (std::size_t i = 0; i < flows.size(); ++i) {
            Flow& flow = flows.flowAt(i);
            if (&flow != cursor.getFlow())
                continue;
            const ContentItemPosition at = cursor.getIterator().position();
            if (at == flow.end())
                return true;
            for (ContentItemPosition item = flow.begin(); item != flow.end(); ++item)
                if (item == at)
                    return true;
            return false;
        }
    }
    return false;
}

/// A cursor before the same item, placed afresh in the flow's present layout.
FlowCursor remade(const FlowCursor& cursor)
{
    FlowCursor made(cursor.getFlow());
    made.setIterator(cursor.getIterator().position());
    return made;
}

} // namespace

void HeadlessSelection::DocumentWatch::check(Document& document)
{
    const TextSelection* text = m_manager.getTextSelection();
    if (text == nullptr)
        return;
    const FlowCursor* second = text->getSecondCursor();
    if (!standsInDocument(document, text->getFirstCursor()) || (second != nullptr && !standsInDocument(document, *second))) {
        m_manager.forgetTextSelection(false);
        return;
    }
    // The command laid the text out again, so the cursors' places in the old lines are gone:
    // the selection is made again from its items.
    const FlowCursor first = remade(text->getFirstCursor());
    if (second == nullptr) {
        m_manager.setTextSelection(first, /*notify=*/false);
        return;
    }
    const FlowCursor last = remade(*second);
    if (last == first)
        m_manager.setEmptyTextRange(first, false, m_manager.getTextSelectionMode());
    else
        m_manager.setTextRangeSelection(first, last, false, m_manager.getTextSelectionMode());
}

void HeadlessSelection::clearSelection(bool notify)
{
    clearGraphicSelection(notify);
    m_manager.clearTextSelection(notify);
}

const TextStyleAccessor& HeadlessSelection::textSummary()
{
    m_summary.update();
    return m_summary;
}

} // namespace pw_tools
