/*
 * Builds a one-page document with a row of rectangles and makes a context over it current in the
 * application manager, so that palettes made by a test work on it. Selecting fills the context's
 * selection directly and then notifies its observers; saving writes the whole document to a
 * string, which lets a test compare its state before and after an edit.
 */
#include "graphic_palette_fixture.h"

#include "support/geometry.h"

#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"

#include <sstream>

using namespace Q7_NS;

namespace pw_test {

namespace {

WorkspaceLayer& firstLayer(Document& document)
{
    return document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
}

} // namespace

void SelectingContext::selectGraphicsAfterCommand(GraphicsRef& graphics, bool notify)
{
    // The base call goes first, so observers hear of the selection only after it has handled the
    // graphics.
    RecordingPresentationContext::selectGraphicsAfterCommand(graphics, notify);
    if (notify)
        notifyAllSelectionChange();
}

GraphicPaletteFixture::GraphicPaletteFixture(int rectangles)
    : document(std::make_unique<Document>(210.0, 297.0, 1, 1, false))
{
    WorkspaceLayer& layer = firstLayer(*document);
    // Steps of 40 keep the 30-wide rectangles 10 apart: the first three start at x = 20, 60 and
    // 100.
    for (int i = 0; i < rectangles; ++i) {
        auto graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(Q7_NS::test::box(0, 0, 30, 20)), false));
        graphic->setLocation(PWLocation(PWPosition(20.0 + 40.0 * i, 40.0), PWOrientation(0.0)));
        graphic->update();
        layer.appendGraphic(std::move(graphic));
    }
    context.document = document.get();
    context.pageManager = &document->getBodyPages();
    manager->activatePC(context);
}

GraphicPaletteFixture::~GraphicPaletteFixture()
{
    // Runs while the context and document still exist, since members are destroyed only after this
    // body.
    manager->deactivatePC();
}

DE_IF& GraphicPaletteFixture::graphic(int index)
{
    return childAt(*firstLayer(*document).getDocumentRoot().asDE(), index);
}

void GraphicPaletteFixture::select(const std::vector<int>& indices)
{
    WorkspaceLayer& layer = firstLayer(*document);
    context.selection.graphics.clear();
    for (int index : indices)
        context.selection.addGraphic(&childAt(layer.getLayoutRoot(), index), false);
    // One notification follows the whole list; an empty list clears the selection and still sends
    // it.
    context.notifyAllSelectionChange();
}

std::string GraphicPaletteFixture::saved() const
{
    std::ostringstream out;
    writeDocument(out, *document);
    return out.str();
}

ColourVal rgb(double red, double green, double blue)
{
    return ColourManagerBody::instance().makeRGBColour(red, green, blue);
}

} // namespace pw_test
