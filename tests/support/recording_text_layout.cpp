/*
 * Stands in for the layout side of text flow: reflow calls are only queued as requests, and no
 * text is laid out. A test creates containers and layout nodes through the add methods and
 * receives opaque handles. The model passes these handles back, and each method turns them into
 * the fake's own records to read or update them.
 */
#include "support/recording_text_layout.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_paragraph_iterator.h"

namespace pw_test {

using namespace Q7_NS;

namespace {

// The model only passes flow containers and layout nodes through; these stand-ins are the
// fake's own records behind opaque handles, never reached through the engine's types.
template <class Handle, class Record>
Handle* handleOf(Record& record)
{
    // The result may only be turned back with recordOf for the same record type; using it as a
    // real engine object is undefined.
    return reinterpret_cast<Handle*>(&record);
}

template <class Record, class Handle>
Record& recordOf(const Handle& handle)
{
    // Drops const so that one helper serves both the queries and the methods that change a record.
    return *reinterpret_cast<Record*>(const_cast<Handle*>(&handle));
}

RecordingTextLayout::Paragraph paragraphOf(Flow& flow, const ParagraphRange& range)
{
    // Positions become indices at the time of the request, so the record does not hold on to the
    // range itself.
    return {flow.indexOf(range.start), flow.indexOf(range.end), range.hasStyledItems};
}

} // namespace

RecordingTextLayout::RecordingTextLayout() = default;
RecordingTextLayout::~RecordingTextLayout() = default;

void RecordingTextLayout::reflowFlow(Flow& flow)
{
    // A complete reflow has no paragraph limits, so both stay default.
    requests.push_back(Request{Kind::Complete, &flow, {}, {}});
}

void RecordingTextLayout::reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to)
{
    requests.push_back(
        Request{Kind::Incremental, &flow, paragraphOf(flow, from.current()), paragraphOf(flow, to.current())});
}

void RecordingTextLayout::appendFlowContainers(LE_IF& layoutNode, Flow& flow)
{
    const LayoutNode& node = recordOf<LayoutNode>(layoutNode);
    // One new container per column, in order: a node with 3 columns adds three to the flow, one
    // with 0 adds none.
    for (std::size_t i = 0; i < node.columns; ++i)
        flow.flowContainers().push_back(addFlowContainer(&flow));
}

Flow* RecordingTextLayout::flow(const LEFlowContainer_IF& container)
{
    return recordOf<FlowContainer>(container).flow;
}

void RecordingTextLayout::showOverflowMarker(LEFlowContainer_IF& container, bool show)
{
    recordOf<FlowContainer>(container).overflowMarker = show;
}

void RecordingTextLayout::setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop)
{
    FlowContainer& record = recordOf<FlowContainer>(container);
    // The stop is stored as an index into the container's flow, or as 0 when the container has no
    // flow.
    record.overflowStop = record.flow ? record.flow->indexOf(stop) : 0;
}

bool RecordingTextLayout::isOnMasterSpread(const LEFlowContainer_IF& container)
{
    return recordOf<FlowContainer>(container).onMasterSpread;
}

long RecordingTextLayout::pageNumberOf(const LEFlowContainer_IF& container)
{
    return recordOf<FlowContainer>(container).pageNumber;
}

LEFlowContainer_IF* RecordingTextLayout::addFlowContainer(Flow* flow, long pageNumber, bool onMasterSpread)
{
    m_containers.push_back(FlowContainer{flow, onMasterSpread, pageNumber, false, std::nullopt});
    // The handle is the address of the stored record, so records must stay in place while handles
    // are in use.
    return handleOf<LEFlowContainer_IF>(m_containers.back());
}

RecordingTextLayout::FlowContainer& RecordingTextLayout::containerOf(const LEFlowContainer_IF* handle)
{
    // Gives the test the live record behind a handle, so later changes show through the reference.
    return recordOf<FlowContainer>(*handle);
}

LE_IF* RecordingTextLayout::addLayoutNode(std::size_t columns)
{
    m_nodes.push_back(LayoutNode{columns});
    return handleOf<LE_IF>(m_nodes.back());
}

} // namespace pw_test
