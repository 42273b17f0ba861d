/*
 * Builds the document that the graphic command tests act on and gives them access to it. The
 * helpers make single, unattached elements; the constructor appends these to the first layer of
 * the first spread in the order of the header's index constants, fills the flow shared by the two
 * text frames, and makes the document current through the context and the manager. Later calls
 * look an element up by its index each time, so an index means the stacking position at that
 * moment, not a fixed element. Writing the document out gives tests a text to compare before a
 * command and after its undo.
 */
#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"

#include <sstream>

namespace Q7_NS::test {

namespace {

std::unique_ptr<DEGraphic> rectangle(double x, double y, double width, double height)
{
    auto graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, width, height)), false));
    graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    graphic->update();
    return graphic;
}

std::unique_ptr<DEGraphic> line(double x, double y, double length)
{
    const PWContourDef contour = segmentContour({PWPosition(0, 0), PWPosition(length, 0)}, false);
    auto graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(contour, false));
    graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    graphic->update();
    return graphic;
}

// Members are placed in the group's own coordinates: red starts at x 0 and is 20 wide, blue starts
// at 30, which leaves a gap of 10. Only blue carries stroke, shadow, corner and cap settings, so a
// mix-up between the members' styles shows.
std::unique_ptr<DEGrouper> group()
{
    auto group = std::make_unique<DEGrouper>();
    std::unique_ptr<DEGraphic> red = rectangle(0, 0, 20, 10);
    red->setFlatFillColour(rgb(1, 0, 0));
    std::unique_ptr<DEGraphic> blue = rectangle(30, 0, 10, 10);
    blue->setFlatFillColour(rgb(0, 0, 1));
    blue->setStrokeWidth(2.0);
    blue->setHasShadow(true);
    blue->setHasFillets(true);
    blue->setFilletType(PWCornerScoop);
    blue->setCapStyle(2);
    blue->setLastEndStyle(1);
    // rectangle() ran its update before these styles were set, so blue needs another one before it
    // joins the group.
    blue->update();
    group->addMember(std::move(red));
    group->addMember(std::move(blue));
    group->updateGroup();
    group->setLocation(PWLocation(PWPosition(20, 150), PWOrientation(0.0)));
    return group;
}

std::unique_ptr<DEGraphic> frame(double x, double y)
{
    auto frame = makeDefaultTextDE();
    frame->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    frame->setShape(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 60, 30)), false));
    frame->update();
    return frame;
}

} // namespace

ColourVal rgb(double red, double green, double blue)
{
    return ColourManagerBody::instance().makeRGBColour(red, green, blue);
}

GraphicCommandFixture::GraphicCommandFixture() : document(std::make_unique<Document>(210.0, 297.0, 1, 1, false))
{
    PageManager& body = document->getBodyPages();
    WorkspaceLayer& layer = body.getSpread(0).getWorkspace().getLayer(0);
    layer.appendGraphic(rectangle(20, 230, 40, 20));
    layer.appendGraphic(group());
    layer.appendGraphic(line(100, 230, 50));
    layer.appendGraphic(makeImageDE(pw_test::FakeRenderImage::withExtents(30, 20), PWExtents(50, 50)));

    Flow& flow = body.getFlowManager().createFlow();
    std::unique_ptr<DEGraphic> first = frame(20, 40);
    std::unique_ptr<DEGraphic> second = frame(110, 40);
    // The containers are linked while the local pointers still own the frames; after the moves
    // below both pointers are empty. The first frame is linked first, so the text fills it before
    // the second.
    first->getBoundedLayoutContainer()->appendToFlow(flow, body.getFlowManager());
    second->getBoundedLayoutContainer()->appendToFlow(flow, body.getFlowManager());
    layer.appendGraphic(std::move(first));
    layer.appendGraphic(std::move(second));
    ContentStream text;
    std::string words;
    // The phrase has 22 characters, so 60 rounds give 1320, followed by one paragraph mark as the
    // flow's last item.
    for (int i = 0; i < 60; ++i)
        words += "wrapped words flow on ";
    appendTextRunItems(text, decodeUTF8(words), {});
    text.appendParagraphSeparator(static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
    flow.appendItems(text.begin(), text.end());

    // The rectangle starts at (30, 50), inside the first frame, which starts at (20, 40) and is 60
    // by 30. Being appended last puts it on top, at index 6.
    std::unique_ptr<DEGraphic> wrapped = rectangle(30, 50, 20, 10);
    wrapped->getRunaround().setEnabled(true);
    wrapped->update();
    layer.appendGraphic(std::move(wrapped));

    context.document = document.get();
    context.pageManager = &body;
    manager.currentPC = &context;
}

GraphicCommandFixture::~GraphicCommandFixture()
{
    // The manager holds a plain pointer to the context, so it is cleared while the context still
    // exists. The members are destroyed afterwards in reverse order: document, context, manager.
    manager.currentPC = nullptr;
}

DE_IF& GraphicCommandFixture::graphic(int index)
{
    WorkspaceLayer& layer = document->getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    return childAt(*layer.getDocumentRoot().asDE(), index);
}

// The index must be that of a group. The list is copied, so later changes to the membership do not
// alter a result already returned.
std::vector<DE_IF*> GraphicCommandFixture::members(int groupIndex)
{
    const auto& list = asGroup(graphic(groupIndex))->getMembers();
    return std::vector<DE_IF*>(list.begin(), list.end());
}

void GraphicCommandFixture::select(const std::vector<int>& indices)
{
    WorkspaceLayer& layer = document->getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    // Clearing first makes the call replace the selection instead of adding to it; an empty list
    // therefore leaves no graphics selected.
    context.selection.graphics.clear();
    for (int index : indices)
        context.selection.addGraphic(&childAt(layer.getLayoutRoot(), index), false);
}

DocCMD_IF* GraphicCommandFixture::send(std::unique_ptr<DocCMD_IF> command)
{
    return manager.sendPCDocCommand(std::move(command));
}

std::string GraphicCommandFixture::written() const
{
    std::ostringstream out;
    writeDocument(out, *document);
    return out.str();
}

Flow& GraphicCommandFixture::flow()
{
    return document->getBodyPages().getFlowManager().flowAt(0);
}

} // namespace Q7_NS::test
