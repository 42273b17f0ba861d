#pragma once

#include "core_engine/text/q7_flow_cursor.h"

#include <cstdint>
#include <memory>

namespace Q7_NS {

/// A caret or a selected range of text in one flow, holding its own copies of the cursors.
class TextSelection {
public:
    /// How the two cursors lie: the first not after the second, or the second before it.
    enum Order : int64_t { kFirstIsStart = 1, kSecondIsStart = 2 };

    /// A range between copies of the cursors; Q7ProgramError when they lie in two flows.
    TextSelection(const FlowCursor& cursor1, const FlowCursor& cursor2);
    /// A caret at a copy of the cursor.
    explicit TextSelection(const FlowCursor& caret);
    TextSelection(const TextSelection&) = delete;
    TextSelection& operator=(const TextSelection&) = delete;
    ~TextSelection() = default;

    /// The cursor given first: the anchor of a range, the caret of a caret.
    const FlowCursor& getFirstCursor() const { return *m_firstCursor; }
    /// Null for a caret.
    const FlowCursor* getSecondCursor() const { return m_secondCursor.get(); }
    int64_t getOrder() const { return m_order; }
    /// The cursors in text order (both the caret for a caret).
    const FlowCursor& getStart() const;
    const FlowCursor& getEnd() const;
    /// A second cursor that differs from the first.
    bool isRange() const;

private:
    std::unique_ptr<FlowCursor> m_firstCursor;
    std::unique_ptr<FlowCursor> m_secondCursor;
    int64_t m_order = kFirstIsStart;
};

} // namespace Q7_NS
