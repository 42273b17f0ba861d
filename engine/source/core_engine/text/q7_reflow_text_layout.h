#pragma once

#include "core_engine/document/q7_text_layout_if.h"

namespace Q7_NS {

/// Text layout as the document model sees it: relayout through the reflow driver, overflow
/// state kept by the flow containers, and page questions put to the installed page context.
class ReflowTextLayout final : public TextLayout_IF {
public:
    void reflowFlow(Flow& flow) override;
    void reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to) override;
    /// Incrementally while a window shows the flow (the pass stops at what it shows);
    /// completely otherwise.
    void reflowInserted(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to) override;
    void reflowPending(Flow& flow, std::chrono::steady_clock::duration budget) override;
    void reflowPendingThrough(Flow& flow, std::size_t lastContainer) override;
    /// A frame or path node appends its own flow containers when it belongs to the flow; a
    /// flow container of the flow is appended itself; any other node appends its children that
    /// are flow containers of the flow, in child order.
    void appendFlowContainers(LE_IF& layoutNode, Flow& flow) override;
    Flow* flow(const LEFlowContainer_IF& container) override;
    void showOverflowMarker(LEFlowContainer_IF& container, bool show) override;
    void setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop) override;
    /// False while no page context is installed.
    bool isOnMasterSpread(const LEFlowContainer_IF& container) override;
    /// -1 while no page context is installed.
    long pageNumberOf(const LEFlowContainer_IF& container) override;
};

} // namespace Q7_NS
