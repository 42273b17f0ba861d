/*
 * Writes one PDF file through a cairo print view and gives it up on failure. The order is start,
 * then beginOutputPage and endOutputPage around the drawing of each page, then finish;
 * runPDFOutput completes the file after a caller's writing steps. Failures travel as exceptions up
 * to runPDFOutput, which abandons the file and returns the message. m_pageOpen links the page
 * calls with finish, which refuses a file whose last page was not ended.
 */
#include "integration/pdf/q7_pdf_output.h"

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "integration/canvas/q7_cairo_canvas.h"

namespace Q7_NS {

PDFOutput::PDFOutput(const std::string& path) : m_path(path), m_view(makeCairoPrintView(path)) {}

// Runs after a successful finish too, and again after a handler's abandon, so the context's
// abandon has to bear both.
PDFOutput::~PDFOutput() { abandon(); }

void PDFOutput::start()
{
    if (m_path.empty())
        throw OutputFailure("No file was given to write the PDF to");
    if (!m_view->beginDrawing())
        throw OutputFailure(withReason("Could not create the PDF file " + m_path));
}

void PDFOutput::beginOutputPage(float width, float height, const std::string& pageName)
{
    if (std::optional<std::string> problem =
            checkOutputPageSize(width, height, m_view->renderContext().state().unitsPerMillimetreX, pageName))
        throw OutputFailure(*problem);
    m_view->setPageSize(width, height);
    if (!m_view->beginPage())
        throw OutputFailure("Could not begin " + pageName + " of the PDF file " + m_path);
    m_pageOpen = true;
    m_view->activate();
}

void PDFOutput::endOutputPage(const std::string& pageName)
{
    m_view->deactivate();
    checkDrawing(pageName);
    m_view->endPage();
    m_pageOpen = false;
    // Checked a second time because ending the page can itself fail in cairo.
    checkDrawing(pageName);
}

void PDFOutput::checkDrawing(const std::string& pageName)
{
    CairoPDFFileRenderContext& context = m_view->renderContext();
    cairo_t* cr = context.drawingContext();
    // A cairo context keeps its first error and ignores later drawing, so one look at the end of a
    // page covers the calls before it.
    if (context.errorCount() > 0 || (cr && cairo_status(cr) != CAIRO_STATUS_SUCCESS))
        throw OutputFailure("Drawing " + pageName + " into the PDF file failed; the file was not written");
}

void PDFOutput::clipTo(const PWBounds& bounds)
{
    m_view->setTransform(PWLocation());
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    m_view->setClippingRegion(region, false);
}

void PDFOutput::drawMarks(const std::vector<MarkLine>& marks, const HandleType<StrokeRenderStyle>& style)
{
    // Mark positions must not depend on the transform that earlier portraying left behind.
    m_view->setTransform(PWLocation());
    for (const MarkLine& mark : marks)
        m_view->portray(PWLineSegDef(mark.first, mark.second), style, 0);
}

void PDFOutput::addDestination(const std::string& name, const PWPosition& point)
{
    if (Canvas_IF* canvas = m_view->getCanvas())
        canvas->addLinkDestination(name, point);
}

void PDFOutput::setMetadata(const std::string& title, const std::string& author)
{
    m_view->renderContext().setMetadata(title, author);
}

void PDFOutput::setPageBoxes(const PWBounds& trim, const PWBounds& bleed)
{
    CairoPDFFileRenderContext& context = m_view->renderContext();
    const double sx = context.state().unitsPerMillimetreX;
    const double sy = context.state().unitsPerMillimetreY;
    const auto toPoints = [sx, sy](const PWBounds& box) {
        // Bounds are built from two corners but hold origin and extents, so the far corner is
        // summed before scaling. At 72 / 25.4 units per millimetre, x = 8 becomes about 22.68.
        return PWBounds(PWPosition(box.origin.x * sx, box.origin.y * sy),
                        PWPosition((box.origin.x + box.extents.width) * sx, (box.origin.y + box.extents.height) * sy));
    };
    context.setPageBoxes(PDFPageBoxes{toPoints(trim), toPoints(bleed)});
}

void PDFOutput::finish()
{
    if (m_pageOpen)
        throw OutputFailure("A page of the PDF file was left open");
    if (!m_view->renderContext().finish())
        throw OutputFailure(withReason("Could not write the PDF file " + m_path));
}

void PDFOutput::abandon() { m_view->renderContext().abandon(); }

std::string PDFOutput::withReason(const std::string& failure) const
{
    const std::string& reason = m_view->renderContext().writeError();
    return reason.empty() ? failure : failure + " (" + reason + ")";
}

OutputResult runPDFOutput(const std::string& path, const std::function<void(PDFOutput&)>& write)
{
    PDFOutput output(path);
    // OutputFailure is also a std::exception, so its handler stands first; its message goes out
    // unchanged, while other exceptions get a prefix.
    try {
        write(output);
        output.finish();
        return OutputResult::success();
    } catch (const OutputFailure& failure) {
        output.abandon();
        return OutputResult::failure(failure.what());
    } catch (const std::exception& exception) {
        output.abandon();
        return OutputResult::failure(std::string("The PDF file was not written: ") + exception.what());
    }
}

} // namespace Q7_NS
