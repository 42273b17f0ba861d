#pragma once

#include "integration/pdf/q7_pdf_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Q7_NS {

class Document;

/// What the caller chose for a print job.
struct PrintRequest {
    /// The print queue; empty for the system's default queue.
    std::string printer;
    int copies = 1;
    /// The job's title in the queue; the document's title when empty.
    std::string title;
    /// The body pages to print, counted from 1 and both included; 0 and 0 print them all.
    uint64_t firstPage = 0;
    uint64_t lastPage = 0;
};

/// The print queues CUPS knows, by name, and the default one (empty without one).
struct PrinterList {
    std::vector<std::string> names;
    std::string defaultName;
};
PrinterList availablePrinters();

/// Writes the print spool of a document: one PDF page per body page, exactly the page area
/// (no bleed, marks or destinations), the page's lower-left corner at the page origin.
/// `firstPage` and `lastPage` (from 1, both included) choose a range of the body pages; 0 and 0
/// take them all, and a range outside the document fails before anything is written.
OutputResult writePrintSpool(Document& document, const std::string& path, uint64_t firstPage = 0,
                             uint64_t lastPage = 0);

/// Prints the document through CUPS: the spool is written to a temporary file, handed to the
/// queue with the number of copies (cupsPrintFile) and removed again. Fails with CUPS's own
/// message when the job is refused.
OutputResult printDocument(Document& document, const PrintRequest& request);

/// How print pages map to body pages; the print command itself always prints direct.
enum class PrintPageMapping { Direct, Booklet };

/// The body page (1-based) drawn on print page `page`: with booklet mapping, page 2 of an odd
/// page count is blank (0); otherwise the page itself.
int mapPrintPage(int page, uint64_t pageCount, PrintPageMapping mapping);

} // namespace Q7_NS
