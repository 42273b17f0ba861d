#pragma once

#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_le_if.h"
#include "support/commands.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// One word pdftotext found, with its box's left and top edges in points from the top-left.
struct PdfWord {
    std::string text;
    double xMin = 0.0;
    double yMin = 0.0;
};

/// One page as pdftotext sees it: its size in points and its words in reading order.
struct PdfPage {
    double width = 0.0;
    double height = 0.0;
    std::vector<PdfWord> words;

    /// The words whose left edge lies in [from, to) points.
    std::vector<std::string> wordsBetween(double from, double to) const;
    std::string text() const;
};

/// The pages of a PDF file through `pdftotext -bbox`.
std::vector<PdfPage> readPdfPages(const std::string& pdf);

/// The "Page N size: ..." lines of pdfinfo, one per page ("646.299 x 892.913 pts").
std::vector<std::string> pdfPageSizes(const std::string& pdf);

/// The grey level (0 black, 255 white) of the page pixel at (x, y) millimetres from the
/// lower-left corner, rendered by pdftoppm at `dpi`; -1 when it could not be rendered.
int greyAt(const std::string& pdf, int page, double pageHeightMm, double xMm, double yMm, int dpi = 300);

/// Documents for the output tests, built in code: labels and filled boxes placed on body
/// and master pages in page coordinates (millimetres from the page's lower-left corner).
class OutputTest : public ::testing::Test {
protected:
    std::unique_ptr<Q7_NS::Document> makeDocument(uint64_t pages, bool facing, double width = 210.0,
                                                  double height = 297.0);
    /// A label in DejaVu Sans, 6 mm high, its baseline starting at (x, y) of the page.
    void addLabel(Q7_NS::Page& page, const std::u32string& text, double x, double y);
    /// A black filled rectangle in page coordinates.
    void addBox(Q7_NS::Page& page, const Q7_NS::PWBounds& box);
    /// Any node, placed at (x, y) of the page; the layer takes it over.
    void addNode(Q7_NS::Page& page, std::unique_ptr<Q7_NS::LE_IF> node, double x, double y);
    /// A label on each body page naming it ("P1", "P2" ...) at (20, 150).
    void nameEveryPage(Q7_NS::Document& document);
};

} // namespace pw_test
