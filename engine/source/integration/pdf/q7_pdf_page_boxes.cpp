#include "integration/pdf/q7_pdf_page_boxes.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>

namespace Q7_NS {

namespace {

bool isUsableBox(const PWBounds& box)
{
    return box.valid && std::isfinite(box.origin.x) && std::isfinite(box.origin.y)
        && std::isfinite(box.extents.width) && std::isfinite(box.extents.height) && box.extents.width > 0
        && box.extents.height > 0;
}

QPDFObjectHandle rectangle(const PWBounds& box)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
        box.origin.x, box.origin.y, box.origin.x + box.extents.width, box.origin.y + box.extents.height));
}

} // namespace

bool copyWithPageBoxes(const std::string& input, std::FILE* output,
                       const std::vector<std::optional<PDFPageBoxes>>& boxes, std::string& error)
{
    try {
        QPDF pdf;
        // What it would warn about it mends; the copy is checked as a whole by the caller's
        // success or by the exception.
        pdf.setSuppressWarnings(true);
        pdf.processFile(input.c_str());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.size() < boxes.size()) {
            error = "the file has " + std::to_string(pages.size()) + " pages where " + std::to_string(boxes.size())
                + " were written";
            return false;
        }
        for (std::size_t n = 0; n < boxes.size(); ++n) {
            if (!boxes[n] || !isUsableBox(boxes[n]->trim) || !isUsableBox(boxes[n]->bleed))
                continue;
            QPDFObjectHandle page = pages[n].getObjectHandle();
            page.replaceKey("/TrimBox", rectangle(boxes[n]->trim));
            page.replaceKey("/BleedBox", rectangle(boxes[n]->bleed));
        }
        QPDFWriter writer(pdf);
        writer.setOutputFile("the PDF file", output, false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
        if (std::fflush(output) != 0 || std::ferror(output)) {
            error = "the file could not be written";
            return false;
        }
        return true;
    } catch (const std::exception& exception) {
        error = exception.what();
        return false;
    }
}

} // namespace Q7_NS
