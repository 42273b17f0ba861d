#pragma once

#include "core_engine/document/q7_flow_manager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Q7_NS {

class ContentStream_IF;
class DE_IF;
class Flow;
class LE_IF;

/// A flow met among copied graphics: its clone and the chain indices of the containers met.
struct FlowCloneRecord {
    Flow* m_SourceFlow = nullptr;
    Flow* m_ClonedFlow = nullptr;
    std::set<int64_t> m_ContainerIndices;
};

/// The flows met while cloning graphics, in the order they were first met.
using FlowCloneRecords = std::vector<FlowCloneRecord>;

/// Clones the graphics (groups deeply) into `out` and the flows their text frames and text
/// paths use into `target`, one new flow per source flow in the order first met, so that ids
/// follow the graphics' order. The clones' containers keep their source order in the new
/// chain, without the containers not copied. Whole: each new flow holds its source's entire
/// text. Partial: only the text the copied containers show, ending in a paragraph mark. Every
/// new flow is added to `newFlows` when given; `records` is filled for the caller.
void cloneDEGraphicsWithLinks(FlowCloneRecords& records, const std::vector<const DE_IF*>& sources,
                              std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target, bool partial,
                              std::set<Flow*>* newFlows = nullptr);

/// A free-standing set of graphics with a private flow manager holding their text frames'
/// flows: what a copy, a drag or a paste carries.
class ClipboardGraphics {
public:
    ClipboardGraphics();
    /// Clones of other's graphics with whole copies of their flows.
    ClipboardGraphics(const ClipboardGraphics& other);
    ClipboardGraphics& operator=(const ClipboardGraphics&) = delete;
    /// Deletes the graphics, then the flows.
    ~ClipboardGraphics();

    void copyFrom(const ClipboardGraphics& other);
    /// Clones of the document elements behind the layout graphics, with the text they show.
    void setFromLEGraphics(const std::vector<LE_IF*>& graphics);
    /// Clones of the elements, with the text they show.
    void setFromGraphics(const std::vector<const DE_IF*>& graphics);
    /// Takes the graphic over.
    void addGraphic(std::unique_ptr<DE_IF> graphic);
    /// Takes the text frame over and gives it a new flow holding the text, ending in a
    /// paragraph mark.
    void addTextFrameGraphic(std::unique_ptr<DE_IF> frame, const ContentStream_IF& text);
    /// Clones of the held graphics with whole copies of their flows into target; the new
    /// flows are added to newFlows for the caller to lay out.
    void appendClonesTo(std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target, std::set<Flow*>& newFlows) const;
    /// Deletes the graphics and every flow of the store.
    void clear();

    std::size_t size() const { return m_Graphics.size(); }
    bool empty() const { return m_Graphics.empty(); }
    const std::vector<std::unique_ptr<DE_IF>>& graphics() const { return m_Graphics; }
    FlowManager& flows() { return m_Flows; }
    const FlowManager& flows() const { return m_Flows; }

private:
    void replaceWithClonesOf(const std::vector<const DE_IF*>& sources, bool partial);
    /// The held graphics, for cloning.
    std::vector<const DE_IF*> sources() const;
    void deleteGraphics();
    void deleteFlows();

    std::vector<std::unique_ptr<DE_IF>> m_Graphics;
    FlowManager m_Flows{20};
};

} // namespace Q7_NS
