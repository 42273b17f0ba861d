/*
 * Turns a document into a PDF in three layouts: single pages, reader spreads and booklet sheets.
 * The exporters share one course: pending story layout is finished, then a lambda handed to
 * runPDFOutput checks the document, starts the output and writes page after page. Within a page
 * the order matters: begin it, set the clip, portray the master and body spreads, lift the clip,
 * draw marks, end it. Trouble is thrown and becomes an OutputResult in runPDFOutput, so nothing
 * here cleans up a half-written file. Drawing also changes the document's master-body cache.
 */
#include "integration/pdf/q7_pdf_export.h"

#include "core_engine/document/q7_flow.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_output_pages.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_print_view.h"
#include "integration/colour/q7_platform_colour.h"
#include "integration/pdf/q7_pdf_output.h"

#include <string>

namespace Q7_NS {

namespace {

constexpr uint64_t kOutputOptionBits = kShowTextShadows | kShowShapeShadows | kShowStrokeAndFillColour | 0x8000;

OutputBleed bleedOf(Document& document)
{
    const BleedInfo& info = document.getBleed();
    OutputBleed bleed;
    bleed.left = info.left;
    bleed.right = info.right;
    bleed.top = info.top;
    bleed.bottom = info.bottom;
    bleed.use = info.use;
    bleed.exportCutMarks = info.exportCutMarks;
    bleed.cutMarkLength = info.cutMarkLength;
    return bleed;
}

std::string pageName(int64_t index) { return "Page " + std::to_string(index + 1); }

/// Refuses a document whose pages or bleed settings cannot make PDF pages, before any file
/// is touched.
void checkDocument(Document& document, const OutputBleed& bleed)
{
    PageManager& body = document.getBodyPages();
    if (body.getPageCount() == 0)
        throw OutputFailure("The document has no pages to export");
    for (uint64_t n = 0; n < body.getPageCount(); ++n) {
        const Page& page = body.findPage(static_cast<int64_t>(n));
        // One unsuitable page refuses the whole export, and the first problem found is the one
        // reported.
        if (std::optional<std::string> problem = checkOutputSettings(page.size, bleed, pageName(n)))
            throw OutputFailure(*problem);
    }
}

/// The cut and fold marks: 0.25 pt, solid, butt caps, in the registration colour.
HandleType<StrokeRenderStyle> markStroke()
{
    StrokeAttributes stroke;
    stroke.hairline = false;
    // Millimetres: 0.25 pt x 25.4 / 72 = 0.0881944.
    stroke.width = 0.08819444444444444;
    stroke.alpha = 1.0;
    stroke.dash.phase = 0.0;
    stroke.dash.entries = {DashEntry{0.0, 0.0}};
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    const PlatformColourValue cmyk = PlatformColourValue::make(
        PlatformColourSpace::standard(PlatformColourSpace::Kind::DeviceCMYK), {0.5, 0.5, 0.5, 1.0});
    const ColourVal colour = ColourManagerBody::instance().colourFromPlatformColour(&cmyk);
    return RenderStylePools::instance()->pooled(StrokeRenderStyle(stroke, colour, /*antialias=*/true, 0));
}

/// A print shop finds the cut by the trim box and the extent of the picture by the bleed box;
/// without bleed the page is cut at its edges and needs neither.
void setTrimAndBleed(PDFOutput& output, const OutputPagePlan& plan, const OutputBleed& bleed)
{
    if (!bleed.use)
        return;
    const TrimMargins& m = plan.margins;
    // The trim box lies inside the sheet by the mark length plus the bleed on each side. With
    // marks of 5 and a bleed of 3 on a sheet 226 wide, it runs from x = 8 to 226 - 5 - 3 = 218,
    // which leaves 210 for the page.
    const PWBounds trim(PWPosition(m.cutMark + m.left, m.cutMark + m.bottom),
                        PWPosition(plan.width - m.cutMark - m.right, plan.height - m.cutMark - m.top));
    output.setPageBoxes(trim, plan.clipBounds());
}

/// Starts the file with the document's own title and author in its information.
void startOutput(PDFOutput& output, const Document& document)
{
    output.start();
    output.setMetadata(document.title, document.author);
}

void addPageDestination(PDFOutput& output, Page& page, const PWPosition& point)
{
    if (page.hasGUIDs())
        output.addDestination(page.getGUID(), point);
}

} // namespace

PortrayContext outputPortrayContext()
{
    PortrayContext context;
    context.options = kOutputOptionBits;
    context.imageDisplayQuality = kImageQualityFull;
    context.linkOutput = true;
    context.simplifiedDrawing = false;
    return context;
}

void portrayPage(StyledView_IF& view, Document& document, int64_t pageIndex, const PWPosition& location,
                 const PortrayContext& context)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    PageManager& body = document.getBodyPages();
    const int64_t spreadIndex = body.getSpreadIdxForPageIdx(pageIndex);
    if (spreadIndex < 0)
        throw Q7RangeError("PageManager", "getSpreadIdxForPageIdx()",
                           rangeErrorText(pageIndex, body.getPageCount()));
    Spread& spread = body.getSpread(static_cast<std::size_t>(spreadIndex));
    // Has to come before either portray call, because the master spread is drawn on behalf of this
    // body spread. The cache keeps pointing at the spread after the return, so the next page must
    // set it again.
    document.getMasterBodyCache() = MasterBodyCacheManager{0, spreadIndex, &spread};
    Page& masterPage = document.getMasterPages().getPage(document.getMasterPageIdxForBodyPageIdx(pageIndex));
    const PWLocation at(location, PWOrientation(0.0));
    // Master items go first so that the body items lie on top of them. A master page without a
    // spread adds nothing, and the body is still drawn.
    if (masterPage.spread)
        masterPage.spread->getWorkspace().portray(view, at, context, /*cull=*/true);
    spread.getWorkspace().portray(view, at, context, /*cull=*/true);
}

OutputResult exportPagesToPDF(Document& document, const std::string& path)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    return runPDFOutput(path, [&document](PDFOutput& output) {
        const OutputBleed bleed = bleedOf(document);
        checkDocument(document, bleed);
        startOutput(output, document);
        const HandleType<StrokeRenderStyle> marks = bleed.marks() ? markStroke() : HandleType<StrokeRenderStyle>();
        const PortrayContext context = outputPortrayContext();
        PageManager& body = document.getBodyPages();
        for (uint64_t i = 0; i < body.getPageCount(); ++i) {
            const auto n = static_cast<int64_t>(i);
            Page& page = body.getPage(n);
            const OutputPagePlan plan = planSinglePage(n, body.isFacingPages(), page.position, page.size, bleed);
            output.beginOutputPage(plan.width, plan.height, pageName(n));
            setTrimAndBleed(output, plan, bleed);
            // portrayPage draws the whole spread, so items of the page next door could reach into
            // the mark area; the clip holds them back. Without marks the sheet's own edge cuts
            // them off.
            if (plan.marks)
                output.clipTo(plan.clipBounds());
            addPageDestination(output, page, PWPosition(0.0, plan.height));
            portrayPage(output.view(), document, n, plan.origin, context);
            if (plan.marks) {
                // The marks lie outside the clip rectangle, so they would vanish if it were still
                // in force.
                output.view().restoreClippingRegion();
                output.drawMarks(cornerCutMarks(plan), marks);
            }
            output.endOutputPage(pageName(n));
        }
    });
}

OutputResult exportReaderSpreadsToPDF(Document& document, const std::string& path)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    return runPDFOutput(path, [&document](PDFOutput& output) {
        // A default bleed is checked instead of the document's own, which this layout does not
        // use; bad bleed settings therefore do not stop it.
        checkDocument(document, OutputBleed());
        startOutput(output, document);
        const PortrayContext context = outputPortrayContext();
        PageManager& body = document.getBodyPages();
        PageManager& master = document.getMasterPages();
        const PWLocation zero;
        if (body.isFacingPages()) {
            for (std::size_t s = 0; s < body.getSpreadCount(); ++s) {
                Spread& spread = body.getSpread(s);
                const PWBounds bounds = spread.getBounds();
                const std::string name = "Spread " + std::to_string(s + 1);
                if (!bounds.valid)
                    throw OutputFailure(name + " has no pages");
                const auto width = static_cast<float>(bounds.extents.width);
                const auto height = static_cast<float>(bounds.extents.height);
                output.beginOutputPage(width, height, name);
                for (std::size_t j = 0; j < spread.getPageCount(); ++j) {
                    Page& page = spread.pageAt(j);
                    // Each page's destination sits at its own top left corner: with pages 210 wide
                    // and 297 high, j = 1 gives (210, 297). The sum holds when the pages of a
                    // spread are equally wide.
                    addPageDestination(output, page,
                                       PWPosition(static_cast<double>(j) * page.size.width, height));
                }
                const auto spreadIndex = static_cast<int64_t>(s);
                // This branch portrays spreads without portrayPage, so it has to set the cache
                // itself before the master spread is drawn.
                document.getMasterBodyCache() = MasterBodyCacheManager{0, spreadIndex, &spread};
                const int64_t masterIndex = document.getMasterSpreadIdxForBodySpreadIdx(spreadIndex);
                master.getSpread(static_cast<std::size_t>(masterIndex)).getWorkspace().portray(output.view(), zero,
                                                                                                context, /*cull=*/true);
                spread.getWorkspace().portray(output.view(), zero, context, /*cull=*/true);
                output.endOutputPage(name);
            }
            // Leaves only the lambda; runPDFOutput then completes the file.
            return;
        }
        const uint64_t count = body.getPageCount();
        for (uint64_t i = 0; i < count; ++i) {
            const auto n = static_cast<int64_t>(i);
            Page& page = body.getPage(n);
            const auto pw = static_cast<float>(page.size.width);
            const auto ph = static_cast<float>(page.size.height);
            // With four pages the slots are Alone, LeftHalf, RightHalf, Alone, which makes three
            // output pages: 1, 2 with 3, and 4. The two halves are separate turns of the loop that
            // share one output page.
            switch (readerSpreadSlot(i, count)) {
            case ReaderSpreadSlot::Alone:
                output.beginOutputPage(pw, ph, pageName(n));
                addPageDestination(output, page, PWPosition(0.0, ph));
                portrayPage(output.view(), document, n, PWPosition(0.0, 0.0), context);
                output.endOutputPage(pageName(n));
                break;
            case ReaderSpreadSlot::LeftHalf:
                // The sheet is opened at double width and stays open when this case ends; the next
                // turn draws the right half and closes it. Were it left open, PDFOutput::finish
                // would refuse the file.
                output.beginOutputPage(2.0f * pw, ph, pageName(n));
                output.clipTo(PWBounds(PWPosition(0.0, 0.0), PWPosition(pw, ph)));
                addPageDestination(output, page, PWPosition(0.0, ph));
                portrayPage(output.view(), document, n, PWPosition(0.0, 0.0), context);
                output.view().restoreClippingRegion();
                break;
            case ReaderSpreadSlot::RightHalf:
                // No beginOutputPage here, since the left half has opened the sheet. Clip,
                // destination and drawing all move right by one page width, so the clip runs from
                // 210 to 420 for pages 210 wide.
                output.clipTo(PWBounds(PWPosition(pw, 0.0), PWPosition(2.0f * pw, ph)));
                addPageDestination(output, page, PWPosition(pw, ph));
                portrayPage(output.view(), document, n, PWPosition(pw, 0.0), context);
                output.view().restoreClippingRegion();
                output.endOutputPage(pageName(n));
                break;
            }
        }
    });
}

OutputResult exportBookletToPDF(Document& document, const std::string& path)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    return runPDFOutput(path, [&document](PDFOutput& output) {
        const OutputBleed bleed = bleedOf(document);
        checkDocument(document, bleed);
        startOutput(output, document);
        PageManager& body = document.getBodyPages();
        // Page 1 sets the sheet and half size for the entire booklet. Asking for it relies on
        // checkDocument having refused a document without pages.
        const PWExtents pageSize = body.findPage(0).size;
        const OutputPagePlan sheet = planBookletSheet(body.isFacingPages(), pageSize, bleed);
        const HandleType<StrokeRenderStyle> marks = bleed.marks() ? markStroke() : HandleType<StrokeRenderStyle>();
        const PortrayContext context = outputPortrayContext();
        const std::vector<unsigned> pages = bookletPageList(body.getPageCount());
        // Entries come in pairs, left then right, counted from 1 with 0 for a blank half. Six
        // pages are filled up to eight entries, which gives four sides; side index 1 reads entries
        // 2 and 3.
        for (std::size_t side = 0; side < pages.size() / 2; ++side) {
            const std::string name = "Sheet side " + std::to_string(side + 1);
            output.beginOutputPage(sheet.width, sheet.height, name);
            setTrimAndBleed(output, sheet, bleed);
            bool drewPage = false;
            for (const BookletHalf half : {BookletHalf::Left, BookletHalf::Right}) {
                const bool rightHalf = half == BookletHalf::Right;
                const unsigned number = pages[2 * side + (rightHalf ? 1 : 0)];
                if (number == 0)
                    continue;
                const auto n = static_cast<int64_t>(number) - 1;
                Page& page = body.getPage(n);
                // Each half is clipped by itself, because portrayPage draws whole spreads and the
                // neighbour in the spread need not be the neighbour on the sheet.
                output.clipTo(bookletHalfClip(sheet, pageSize, half));
                addPageDestination(output, page, PWPosition(0.0, sheet.height));
                const double shift = rightHalf ? static_cast<float>(pageSize.width) : 0.0f;
                // Subtracting the page's position in its spread cancels it. A page at x = 210 in
                // its spread that goes on the left half has the spread drawn at origin.x - 210, so
                // the page itself starts at origin.x.
                const PWPosition at(sheet.origin.x + shift - page.position.x, sheet.origin.y - page.position.y);
                portrayPage(output.view(), document, n, at, context);
                output.view().restoreClippingRegion();
                drewPage = true;
            }
            // A side with two blank halves gets no marks but is still put out as an empty page, so
            // fronts and backs stay paired.
            if (sheet.marks && drewPage) {
                output.drawMarks(cornerCutMarks(sheet), marks);
                output.drawMarks(bookletFoldMarks(sheet, static_cast<float>(pageSize.width)), marks);
            }
            output.endOutputPage(name);
        }
    });
}

} // namespace Q7_NS
