#pragma once

#include "core_engine/document/q7_text_layout_if.h"

namespace pw_test {

/// A text layout, installed for its lifetime, that lays nothing out but answers the questions
/// the flow puts to layout nodes through the real frame and path nodes: a flow's reset enters
/// their columns and path containers, and overflow reaches the containers' markers.
class FlowContainerTextLayout : public Q7_NS::TextLayout_IF {
public:
    FlowContainerTextLayout();
    ~FlowContainerTextLayout() override;
    FlowContainerTextLayout(const FlowContainerTextLayout&) = delete;
    FlowContainerTextLayout& operator=(const FlowContainerTextLayout&) = delete;

    void reflowFlow(Q7_NS::Flow&) override { ++reflows; }
    void reflowFrom(Q7_NS::Flow&, const Q7_NS::ParagraphIterator&, const Q7_NS::ParagraphIterator&) override
    {
        ++reflows;
    }
    void appendFlowContainers(Q7_NS::LE_IF& layoutNode, Q7_NS::Flow& flow) override;
    Q7_NS::Flow* flow(const Q7_NS::LEFlowContainer_IF& container) override;
    void showOverflowMarker(Q7_NS::LEFlowContainer_IF& container, bool show) override;
    void setOverflowStop(Q7_NS::LEFlowContainer_IF& container, Q7_NS::ContentPosition stop) override;
    bool isOnMasterSpread(const Q7_NS::LEFlowContainer_IF&) override { return false; }
    long pageNumberOf(const Q7_NS::LEFlowContainer_IF&) override { return -1; }

    int reflows = 0;

private:
    Q7_NS::TextLayoutSeam::Scoped m_installation{Q7_NS::unowned<Q7_NS::TextLayout_IF>(*this)};
};

} // namespace pw_test
