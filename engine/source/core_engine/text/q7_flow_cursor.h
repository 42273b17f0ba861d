#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/text/q7_le_flow_cursor.h"

#include <cstdint>

namespace Q7_NS {

class Flow;
class LE_IF;
class LEFlowContainer_IF;
class Spread;

/// The flow container among the descendants of a graphic's layout node under the point (in
/// the node's own coordinates), or failing that the one nearest to it; null when the node
/// holds none.
LEFlowContainer_IF* leGraphicHitOrNearest(LE_IF& graphicNode, const PWPosition& point);

/// A position in the text of one flow, tied both to a content item (or the content's end) and
/// to where that item was laid out. A position whose item did not fit into the flow's
/// containers is in overmatter: it has a content position but no layout position.
///
/// The content position is what the cursor stands for. A cursor may be kept across relayouts
/// (a window's caret and selection, a tool's anchors): once lines or flow containers were freed
/// or renumbered since its layout position was taken (Flow::layoutEpoch), the cursor finds that
/// position again from its content position before it next looks at the layout, keeping the
/// distance along the line that line moves aim for.
class FlowCursor {
public:
    /// At the flow's first item and the start of its laid-out text.
    explicit FlowCursor(Flow* flow);
    /// The position of a click at point (in the graphic node's own coordinates) on the
    /// layout node of a text frame or path graphic; at the flow's end when nothing is there.
    FlowCursor(Flow* flow, LE_IF& graphicNode, const PWPosition& point);
    /// A copy of a cursor whose layout position is out of date finds it again first.
    FlowCursor(const FlowCursor& other);
    FlowCursor& operator=(const FlowCursor& other);
    ~FlowCursor() = default;

    /// Constructs a cursor at the flow's start in storage (suitably aligned and sized for a
    /// FlowCursor) and returns it; the caller destroys it.
    static FlowCursor* create(void* storage, Flow* flow);

    void moveToStart();
    /// At the end of the content, in overmatter.
    void moveToEnd();
    void next();
    void prev();
    void setIterator(ContentPosition position);
    /// Finds the layout position of the content item again (after a relayout).
    void resync();

    void moveToLineStart();
    bool moveToPrevLine();
    bool moveToNextLine();

    bool atStart() const;
    bool atEnd() const;
    bool isBeforeLastItem() const;
    bool isInOvermatter() const { return layout().isAtEnd(); }

    Flow* getFlow() const { return m_flow; }
    Flow* flow() const { return m_flow; }
    ContentStream_IF::ContentStreamCursor& getIterator() { return m_content; }
    const ContentStream_IF::ContentStreamCursor& getIterator() const { return m_content; }
    const LEFlowCursor& layoutCursor() const { return layout(); }
    /// The flow container of the layout position; null in overmatter.
    const LEFlowContainer_IF* getLayoutHost() const;
    /// The laid-out node at the layout position; null in overmatter.
    const LE_IF* getLayoutItem() const;
    /// The origin of the flow container of the layout position in document coordinates; in
    /// overmatter a zero location, with a warning in the log.
    PWLocation getLocation() const;
    /// The spread whose workspace holds the layout position; null in overmatter (with a
    /// warning in the log) or outside any workspace.
    Spread* getSpread() const;

    bool operator==(const FlowCursor& other) const;
    /// For two cursors of one flow.
    bool operator<(const FlowCursor& other) const;

private:
    /// The content position from the layout item at the layout position.
    void takeContentFromLayout();
    /// The layout position, found again first when it is out of date.
    LEFlowCursor& layout() const;
    /// The layout position of the content position, from the lines as they are now.
    void findLayout() const;

    Flow* m_flow;
    ContentStream_IF::ContentStreamCursor m_content;
    /// Never read without layout(): it may name freed lines until found again.
    mutable LEFlowCursor m_layout;
    /// Flow::layoutEpoch() when m_layout was taken.
    mutable uint64_t m_layoutEpoch = 0;
};

} // namespace Q7_NS
