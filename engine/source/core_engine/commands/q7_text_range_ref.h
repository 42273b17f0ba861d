#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <optional>

namespace Q7_NS {

class Document;
class Flow;
class PageManager;

/// How a text command names its range: body or master pages, the flow's id, and the indices of
/// the first item and of the item after the range, counted from the flow's first item.
/// Resolved against the document at every execute and undo. None of the pointers is owned.
class TextRangeRef {
public:
    TextRangeRef() = default;
    /// The range between two positions of the flow, the first not after the second.
    TextRangeRef(PageManager& pageManager, Flow& flow, ContentPosition startPos, ContentPosition endPos);
    /// A caret: a collapsed range at the position.
    TextRangeRef(PageManager& pageManager, Flow& flow, ContentPosition caretPos);
    /// A caret at an item index; positions unknown until resolved.
    TextRangeRef(PageManager& pageManager, Flow& flow, unsigned long index);
    /// count items from an item index; positions unknown until resolved.
    TextRangeRef(PageManager& pageManager, Flow& flow, unsigned long index, unsigned long count);

    /// Binds the record to the document and returns the end position. Indices past the flow's
    /// last item resolve to its end position. Q7RangeError when the page set has no flow with
    /// the recorded id; the record then holds its indices and no pointers.
    ContentPosition resolve(Document& document);
    /// As resolve, without the end position.
    void resolveStart(Document& document);

    /// 0 body pages; anything else master pages.
    long m_Master = 0;
    long m_FlowID = 0;
    unsigned long m_Start = 0;
    unsigned long m_End = 0;
    /// The end was the flow's end position when the record was taken.
    bool m_EndIsFlowEnd = false;
    PageManager* m_PageManager = nullptr;
    Flow* m_Flow = nullptr;
    std::optional<ContentPosition> m_StartPos;
    std::optional<ContentPosition> m_EndPos;
};

} // namespace Q7_NS
