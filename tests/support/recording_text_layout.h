#pragma once

#include "core_engine/document/q7_text_layout_if.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pw_test {

/// Stands in for text layout: records every relayout a flow asks for, with the paragraphs
/// it names as item indices, and plays the flow containers that page numbers and overflow
/// markers ask about. Registers itself while it lives.
class RecordingTextLayout : public Q7_NS::TextLayout_IF {
public:
    enum class Kind { Complete, Incremental };

    /// A paragraph as item indices [start, end); the end marker is {size, size}.
    struct Paragraph {
        std::size_t start = 0;
        std::size_t end = 0;
        bool hasStyledItems = false;
        bool operator==(const Paragraph&) const = default;
    };

    struct Request {
        Kind kind = Kind::Complete;
        Q7_NS::Flow* flow = nullptr;
        Paragraph from;
        Paragraph to;
    };

    /// One column or path region of a frame, as the model sees it.
    struct FlowContainer {
        Q7_NS::Flow* flow = nullptr;
        bool onMasterSpread = false;
        long pageNumber = -1;
        bool overflowMarker = false;
        std::optional<std::size_t> overflowStop;
    };

    RecordingTextLayout();
    ~RecordingTextLayout() override;
    RecordingTextLayout(const RecordingTextLayout&) = delete;
    RecordingTextLayout& operator=(const RecordingTextLayout&) = delete;

    void reflowFlow(Q7_NS::Flow& flow) override;
    void reflowFrom(Q7_NS::Flow& flow, const Q7_NS::ParagraphIterator& from,
                    const Q7_NS::ParagraphIterator& to) override;
    void appendFlowContainers(Q7_NS::LE_IF& layoutNode, Q7_NS::Flow& flow) override;
    Q7_NS::Flow* flow(const Q7_NS::LEFlowContainer_IF& container) override;
    void showOverflowMarker(Q7_NS::LEFlowContainer_IF& container, bool show) override;
    void setOverflowStop(Q7_NS::LEFlowContainer_IF& container, Q7_NS::ContentPosition stop) override;
    bool isOnMasterSpread(const Q7_NS::LEFlowContainer_IF& container) override;
    long pageNumberOf(const Q7_NS::LEFlowContainer_IF& container) override;

    /// A flow container of flow; the handle stays valid while this layout lives.
    Q7_NS::LEFlowContainer_IF* addFlowContainer(Q7_NS::Flow* flow, long pageNumber = -1, bool onMasterSpread = false);
    FlowContainer& containerOf(const Q7_NS::LEFlowContainer_IF* handle);
    /// A layout node (of a frame or path) that appends columns flow containers.
    Q7_NS::LE_IF* addLayoutNode(std::size_t columns);

    std::vector<Request> requests;

private:
    struct LayoutNode {
        std::size_t columns = 1;
    };

    std::deque<FlowContainer> m_containers;
    std::deque<LayoutNode> m_nodes;
    Q7_NS::TextLayoutSeam::Scoped m_installation{Q7_NS::unowned<Q7_NS::TextLayout_IF>(*this)};
};

} // namespace pw_test
