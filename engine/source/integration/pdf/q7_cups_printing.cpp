/*
 * Prints by drawing pages into a temporary PDF and giving that file to CUPS, whose functions are
 * loaded on first use. printDocument finishes the layout, checks the request, picks a printer, has
 * writePrintSpool draw the pages and then submits the file, stopping at the first failure with a
 * message. The temporary file lives as long as that call. The remaining functions list the print
 * queues and adjust page numbers for booklets.
 */
#include "integration/pdf/q7_cups_printing.h"

#include "core_engine/document/q7_flow.h"

#include "core_engine/document/q7_document.h"
#include "integration/pdf/q7_pdf_output.h"
#include "integration/q7_platform_library.h"

// For the functions' types only: CUPS is loaded when printing first needs it.
#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Q7_NS {

namespace {

/// A temporary spool file, removed when it goes.
class SpoolFile {
public:
    SpoolFile()
    {
        const char* folder = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as unset.
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/pagewick-print-XXXXXX";
        // mkstemp creates the file and replaces the X's in place, so afterwards the pattern holds
        // the real name. Only the name is needed, hence the descriptor is closed at once.
        const int descriptor = mkstemp(pattern.data());
        if (descriptor >= 0) {
            ::close(descriptor);
            // Stays empty when no file could be made, which printDocument tests and the destructor
            // relies on to remove nothing.
            m_path = pattern;
        }
    }
    ~SpoolFile()
    {
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    // A copy would remove the file while the other object still names it.
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// The CUPS functions printing uses, from the library loaded on first use.
struct Cups {
    decltype(&::cupsGetDefault) getDefault = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsPrintFile) printFile = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsGetDests) getDests = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    /// Why CUPS cannot be used; empty when every function above is there.
    std::string error;
};

const Cups& cups()
{
    return PlatformLibrary::calls<Cups>(PW_CUPS_LIBRARY, [](PlatformLibrary& library, Cups& table) {
        library.take(table.getDefault, "cupsGetDefault");
        library.take(table.addOption, "cupsAddOption");
        library.take(table.printFile, "cupsPrintFile");
        library.take(table.freeOptions, "cupsFreeOptions");
        library.take(table.lastErrorString, "cupsLastErrorString");
        library.take(table.getDests, "cupsGetDests");
        library.take(table.freeDests, "cupsFreeDests");
    });
}

} // namespace

// Pages are counted from 1 and both ends are included; 0 and 0 together mean the whole document. A
// single 0, a reversed range or an end past the last page is refused before the output is begun.
OutputResult writePrintSpool(Document& document, const std::string& path, uint64_t firstPage, uint64_t lastPage)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    const uint64_t count = document.getBodyPages().getPageCount();
    const bool whole = firstPage == 0 && lastPage == 0;
    if (!whole && (firstPage < 1 || lastPage < firstPage || lastPage > count))
        return OutputResult::failure("The pages " + std::to_string(firstPage) + " to " + std::to_string(lastPage) +
                                     " are not in the document, which has " + std::to_string(count) + " pages");
    // Turns the range into indexes from 0 with an exclusive end: pages 3 to 5 give from = 2 and to
    // = 5, so indexes 2, 3 and 4 are drawn.
    const uint64_t from = whole ? 0 : firstPage - 1;
    const uint64_t to = whole ? count : lastPage;
    return runPDFOutput(path, [&document, from, to](PDFOutput& output) {
        PageManager& body = document.getBodyPages();
        // Only a whole-document request gets here with no pages, since any explicit range in an
        // empty document has already been refused.
        if (body.getPageCount() == 0)
            throw OutputFailure("The document has no pages to print");
        // The sizes of all the requested pages are checked before the output starts, so an
        // unusable last page stops the job before the first is drawn.
        for (uint64_t i = from; i < to; ++i) {
            const Page& page = body.findPage(static_cast<int64_t>(i));
            if (std::optional<std::string> problem =
                    checkOutputSettings(page.size, OutputBleed(), "Page " + std::to_string(i + 1)))
                throw OutputFailure(*problem);
        }
        output.start();
        // A spool kept as a PDF file is known by the document's title and author.
        output.setMetadata(document.title, document.author);
        const PortrayContext context = outputPortrayContext();
        for (uint64_t i = from; i < to; ++i) {
            const auto n = static_cast<int64_t>(i);
            const std::string name = "Page " + std::to_string(i + 1);
            Page& page = body.getPage(n);
            output.beginOutputPage(static_cast<float>(page.size.width), static_cast<float>(page.size.height), name);
            // The negated position brings the page's own origin to that of the output page: a page
            // placed at (250, 0) is drawn with an offset of (-250, 0).
            portrayPage(output.view(), document, n, PWPosition(-page.position.x, -page.position.y), context);
            output.endOutputPage(name);
        }
    });
}

OutputResult printDocument(Document& document, const PrintRequest& request)
{
    // Nothing is written from a story whose layout was left for later.
    Flow::finishAllPendingLayout();
    if (request.copies < 1)
        return OutputResult::failure("At least one copy must be printed");
    const Cups& system = cups();
    if (!system.error.empty())
        return OutputResult::failure("Printing needs CUPS: " + system.error);
    // The pointer refers to the request's string or to storage CUPS owns, so it is not freed here.
    const char* printer = request.printer.empty() ? system.getDefault() : request.printer.c_str();
    if (!printer)
        return OutputResult::failure("There is no printer to print to");
    // Must outlive the printFile call, which reads the file by its path; every return after this
    // point removes it.
    SpoolFile spool;
    if (spool.path().empty())
        return OutputResult::failure("Could not make a temporary file for the print job");
    OutputResult written = writePrintSpool(document, spool.path(), request.firstPage, request.lastPage);
    if (!written)
        return written;

    const std::string title = request.title.empty() ? document.title : request.title;
    cups_option_t* options = nullptr;
    // addOption allocates the array and returns the new count, so both start out empty. CUPS does
    // the repeating: the spool holds each page once, whatever the number of copies.
    int optionCount = system.addOption("copies", std::to_string(request.copies).c_str(), 0, &options);
    const int job = system.printFile(printer, spool.path().c_str(), title.c_str(), optionCount, options);
    // Freed before the result is looked at, so a refused job releases the options too.
    system.freeOptions(optionCount, options);
    // CUPS numbers its jobs from 1 and returns 0 for a failure, whose text it keeps for
    // lastErrorString.
    if (job == 0)
        return OutputResult::failure(std::string("The printer ") + printer + " refused the job: " +
                                     system.lastErrorString());
    return OutputResult::success();
}

PrinterList availablePrinters()
{
    PrinterList list;
    // Without CUPS there is no queue to list; printing itself says why.
    const Cups& system = cups();
    if (!system.error.empty())
        return list;
    cups_dest_t* destinations = nullptr;
    const int count = system.getDests(&destinations);
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue, listed under the same name, so
        // including it would repeat that name.
        if (destinations[i].instance != nullptr)
            continue;
        list.names.emplace_back(destinations[i].name);
        if (destinations[i].is_default)
            list.defaultName = destinations[i].name;
    }
    // The array and its strings belong to CUPS until this call; the list holds its own copies by
    // now.
    system.freeDests(count, destinations);
    return list;
}

// Changes one case only: in a booklet with an odd page count, page 2 becomes 0. With 5 pages, page
// 2 gives 0 and page 3 stays 3; with 6 pages, page 2 stays 2.
int mapPrintPage(int page, uint64_t pageCount, PrintPageMapping mapping)
{
    if (mapping == PrintPageMapping::Booklet && page == 2 && pageCount % 2 == 1)
        return 0;
    return page;
}

} // namespace Q7_NS
