#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/text/q7_le_flow_cursor.h"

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
class FlowCursor {
public:
    /// At the flow's first item and the start of its laid-out text.
    explicit FlowCursor(Flow* flow);
    /// The position of a click at point (in the graphic node's own coordinates) on the
    /// layout node of a text frame or path graphic; at the flow's end when nothing is there.
    FlowCursor(Flow* flow, LE_IF& graphicNode, const PWPosition& point);
    FlowCursor(const FlowCursor& other) = default;
    FlowCursor& operator=(const FlowCursor& other) = default;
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
    bool isInOvermatter() const { return m_layout.isAtEnd(); }

    Flow* getFlow() const { return m_flow; }
    Flow* flow() const { return m_flow; }
    ContentStream_IF::ContentStreamCursor& getIterator() { return m_content; }
    const ContentStream_IF::ContentStreamCursor& getIterator() const { return m_content; }
    const LEFlowCursor& layoutCursor() const { return m_layout; }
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

    Flow* m_flow;
    ContentStream_IF::ContentStreamCursor m_content;
    LEFlowCursor m_layout;
};

} // namespace Q7_NS
