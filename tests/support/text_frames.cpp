/*
 * Builds a flow, fills it with text, gives it a frame on the page and lays it out last, when both
 * text and container are in place.
 */
#include "support/text_frames.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"

#include <iterator>
#include <memory>

namespace pw_test {

using namespace Q7_NS;

Flow& addTextFrame(Document& document, const PWPosition& at, const std::string& text)
{
    PageManager& body = document.getBodyPages();
    Flow& flow = body.getFlowManager().createFlow();
    ContentStream items;
    // The cast stops sign extension where char is signed: byte 0xE9 becomes 233, not a huge code
    // point.
    for (const char c : text)
        items.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
    // Goes in before the flow's last item, which stays last; std::prev needs a new flow to hold at
    // least one item.
    flow.insert(std::prev(flow.end()), items.begin(), items.end());
    auto frame = std::make_unique<DEGraphic>(
        std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(PWBounds(150.0, 40.0)), false)));
    frame->getBoundedLayoutContainer()->appendToFlow(flow, body.getFlowManager());
    frame->setLocation(PWLocation(at, PWOrientation(0.0)));
    // The move leaves frame null, so its container and location are set beforehand.
    body.getPage(0).spread->getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    flow.resetLayout();
    flow.relayout();
    return flow;
}

} // namespace pw_test
