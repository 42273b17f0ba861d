#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_seam.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace Q7_NS {

class Flow;
class LE_IF;
class LEFlowContainer_IF;
class ParagraphIterator;

/// What the document model asks of text layout: laying a flow out again after an edit, and
/// the few questions it puts to the layout nodes that receive a flow's lines (a frame's node
/// and its columns, a path's node). Text layout implements it and the engine's start-up
/// installs it; with nothing installed, edits change the model and nothing is laid out.
class TextLayout_IF {
public:
    virtual ~TextLayout_IF() = default;

    /// Lays the whole flow out again; reports leftover text with Flow::setOverflow and a
    /// complete layout with Flow::clearOverflow.
    virtual void reflowFlow(Flow& flow) = 0;
    /// Lays the flow out again from the paragraph of from; to marks the paragraph after the
    /// edited range. Stops once a line ends where it ended before.
    virtual void reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to) = 0;
    /// Lays the flow out again after text was inserted in the paragraphs from `from` up to
    /// `to`. Without an override: the whole flow, which frees the old lines before it makes
    /// new ones, as a long text pasted into a long story needs.
    virtual void reflowInserted(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to);
    /// Lays out what an earlier pass left pending (Flow::pendingMarks), and stops at the first
    /// line end after it has spent `budget` by its own clock. Without an override: the whole
    /// flow, at once.
    virtual void reflowPending(Flow& flow, std::chrono::steady_clock::duration budget);
    /// Lays out what is pending up to the first paragraph end past the flow container of index
    /// `lastContainer` (among the flow's active containers). Without an override: all of it.
    virtual void reflowPendingThrough(Flow& flow, std::size_t lastContainer);
    /// A budget that is never spent.
    static constexpr std::chrono::steady_clock::duration kNoBudget = std::chrono::steady_clock::duration::max();

    /// Appends the flow containers of a container's layout node (one per column of a frame,
    /// one for a path) to the flow's list (Flow::flowContainers).
    virtual void appendFlowContainers(LE_IF& layoutNode, Flow& flow) = 0;

    /// The flow a flow container belongs to.
    virtual Flow* flow(const LEFlowContainer_IF& container) = 0;
    virtual void showOverflowMarker(LEFlowContainer_IF& container, bool show) = 0;
    /// Where the text stopped for lack of room.
    virtual void setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop) = 0;

    /// Whether the container is being laid out on a master spread (the layout tree's page
    /// context).
    virtual bool isOnMasterSpread(const LEFlowContainer_IF& container) = 0;
    /// The displayed number of the page the container lies on; -1 when it lies on none.
    virtual long pageNumberOf(const LEFlowContainer_IF& container) = 0;
};

using TextLayoutSeam = Seam<std::shared_ptr<TextLayout_IF>>;

/// The installed text layout; null when none is.
TextLayout_IF* textLayout();

} // namespace Q7_NS
