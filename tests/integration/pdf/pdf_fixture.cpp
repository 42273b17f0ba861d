/*
 * Reads back PDFs by running command-line PDF tools and parsing what they print, and fills
 * documents with simple content to be exported. Text and page sizes come from regular expressions
 * over the tools' output, while a grey level comes from rendering a single pixel to a temporary
 * image. On the building side, labels and boxes both go through addNode, which turns page
 * coordinates into those of the page's spread.
 */
#include "integration/pdf/pdf_fixture.h"

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_label.h"
#include "core_engine/render/q7_render_styles.h"
#include "integration/render_test_support.h"

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

using namespace Q7_NS;

namespace pw_test {

std::vector<std::string> PdfPage::wordsBetween(double from, double to) const
{
    std::vector<std::string> found;
    for (const PdfWord& word : words) {
        // The range is half open, so a word starting at 100 counts in [100, 200) but not in [0,
        // 100), and adjacent columns never share a word.
        if (word.xMin >= from && word.xMin < to)
            found.push_back(word.text);
    }
    return found;
}

std::string PdfPage::text() const
{
    std::string out;
    for (const PdfWord& word : words)
        out += (out.empty() ? "" : " ") + word.text;
    return out;
}

std::vector<PdfPage> readPdfPages(const std::string& pdf)
{
    const std::string html = runCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null").output;
    std::vector<PdfPage> pages;
    const std::regex pageTag(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    // Captures the left edge, top edge and text; character entities in the text are not decoded.
    const std::regex wordTag(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
    std::istringstream lines(html);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        // Each word joins the page opened last, so a word before the first page tag is dropped,
        // and output with no page tag gives an empty result.
        if (std::regex_search(line, match, pageTag)) {
            pages.push_back(PdfPage{std::stod(match[1]), std::stod(match[2]), {}});
        } else if (!pages.empty() && std::regex_search(line, match, wordTag)) {
            pages.back().words.push_back(PdfWord{match[3], std::stod(match[1]), std::stod(match[2])});
        }
    }
    return pages;
}

std::vector<std::string> pdfPageSizes(const std::string& pdf)
{
    // Without a page range pdfinfo prints only one size; the large upper bound covers the whole
    // file.
    const std::string info = runCommand("pdfinfo -f 1 -l 100000 '" + pdf + "' 2>/dev/null").output;
    std::vector<std::string> sizes;
    const std::regex sizeLine(R"re(Page +[0-9]+ size: +([0-9.]+ x [0-9.]+ pts))re");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), sizeLine); it != std::sregex_iterator(); ++it)
        sizes.push_back((*it)[1]);
    return sizes;
}

int greyAt(const std::string& pdf, int page, double pageHeightMm, double xMm, double yMm, int dpi)
{
    const auto px = static_cast<long>(std::floor(xMm / 25.4 * dpi));
    // Image rows count down from the top, so y is flipped: at 300 dpi, 10 mm below the top edge is
    // 118.1, row 118.
    const auto py = static_cast<long>(std::floor((pageHeightMm - yMm) / 25.4 * dpi));
    const std::string prefix = pdf + ".pixel";
    std::ostringstream command;
    command << "pdftoppm -gray -singlefile -r " << dpi << " -f " << page << " -l " << page << " -x " << px
            << " -y " << py << " -W 1 -H 1 '" << pdf << "' '" << prefix << "' 2>/dev/null";
    if (runCommand(command.str()).status != 0)
        return -1;
    const std::string image = readAll(prefix + ".pgm");
    // The name depends only on the PDF's path, so a leftover image could be read by a later call.
    std::remove((prefix + ".pgm").c_str());
    if (image.size() < 2 || image.compare(0, 2, "P5") != 0)
        return -1;
    // A one-pixel image ends with its only sample. The unsigned cast keeps white at 255, which as
    // a signed char would be -1, the failure value.
    return static_cast<unsigned char>(image.back());
}

std::unique_ptr<Document> OutputTest::makeDocument(uint64_t pages, bool facing, double width, double height)
{
    return std::make_unique<Document>(width, height, pages, 1, facing);
}

void OutputTest::addNode(Page& page, std::unique_ptr<LE_IF> node, double x, double y)
{
    node->setLocation(PWLocation(PWPosition(page.position.x + x, page.position.y + y), PWOrientation(0.0)));
    page.spread->getWorkspace().getLayer(0).getLayoutRoot().appendChild(std::move(node));
}

void OutputTest::addLabel(Page& page, const std::u32string& text, double x, double y)
{
    GlyphRenderAttributes attributes;
    attributes.size = PWExtents(6, 6);
    const ColourVal black = rgb(0, 0, 0);
    RenderStylePools& pools = *RenderStylePools::instance();
    const auto fill = pools.pooled(FillRenderStyle(FillAttributes(), black, true, black, 0));
    // The glyph style takes the fill as a raw pointer, so the local handle must outlive this call.
    const auto style = pools.pooled(GlyphRenderStyle(&dejaVuSans(), attributes, nullptr, fill.get()));
    addNode(page, makeLabel(text, style), x, y);
}

void OutputTest::addBox(Page& page, const PWBounds& box)
{
    const ColourVal black = rgb(0, 0, 0);
    const auto fill =
        RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), black, false, black, 0));
    PWRegionDef area{PWPathDef(box)};
    area.update();
    // The box already carries its page coordinates, so the node's own offset is zero.
    addNode(page, std::make_unique<LEStyledRegion>(std::make_unique<LELeafHost>(), LERegionImpl(area, fill)), 0, 0);
}

void OutputTest::nameEveryPage(Document& document)
{
    PageManager& body = document.getBodyPages();
    for (uint64_t n = 0; n < body.getPageCount(); ++n) {
        std::string name = "P"; // appended, not "P" + ..., which gcc 12 -O3 flags falsely (-Wrestrict)
        name += std::to_string(n + 1);
        // Page indices start at 0 and names at 1; the name is plain ASCII, so each char widens
        // directly to its code point.
        addLabel(body.getPage(static_cast<int64_t>(n)), std::u32string(name.begin(), name.end()), 20, 150);
    }
}

} // namespace pw_test
