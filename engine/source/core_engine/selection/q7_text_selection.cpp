/*
 * Holds a caret or a range as copies of the given cursors plus an order flag, so the cursor given
 * first stays the anchor while getStart and getEnd pick by text order.
 */
#include "core_engine/selection/q7_text_selection.h"

#include "core_engine/foundation/q7_exception.h"

namespace Q7_NS {

TextSelection::TextSelection(const FlowCursor& cursor1, const FlowCursor& cursor2)
{
    if (cursor1.getFlow() != cursor2.getFlow())
        throw Q7ProgramError("TextSelection", "TextSelection()",
                             "(&firstCursor.getFlow()) == (&secondCursor.getFlow())");
    m_firstCursor = std::make_unique<FlowCursor>(cursor1);
    m_secondCursor = std::make_unique<FlowCursor>(cursor2);
    // Equal cursors keep the default order and do not count as a range.
    if (*m_secondCursor < *m_firstCursor)
        m_order = kSecondIsStart;
}

TextSelection::TextSelection(const FlowCursor& caret) : m_firstCursor(std::make_unique<FlowCursor>(caret)) {}

const FlowCursor& TextSelection::getStart() const
{
    return m_order == kSecondIsStart ? *m_secondCursor : *m_firstCursor;
}

const FlowCursor& TextSelection::getEnd() const
{
    // A caret has no second cursor but keeps the default order, so without the null test this
    // would dereference null.
    return m_secondCursor && m_order == kFirstIsStart ? *m_secondCursor : *m_firstCursor;
}

bool TextSelection::isRange() const { return m_secondCursor && !(*m_secondCursor == *m_firstCursor); }

} // namespace Q7_NS
