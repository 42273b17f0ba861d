#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_portray_context.h"

#include <cstdint>
#include <string>

namespace Q7_NS {

class Document;
class StyledView_IF;

/// The outcome of writing a PDF file or a print job: success, or why it failed.
struct OutputResult {
    bool ok = false;
    std::string error;

    explicit operator bool() const { return ok; }
    static OutputResult success() { return OutputResult{true, {}}; }
    static OutputResult failure(std::string message) { return OutputResult{false, std::move(message)}; }
};

/// The portray options of every export and print pass: text and shape shadows, stroke and
/// fill colours and bit 0x8000, images at full resolution, link output on.
PortrayContext outputPortrayContext();

/// Draws body page `pageIndex` through the view: points the document's master-body cache at
/// the page's spread, then portrays the spread of the page's master page and the page's own
/// spread, both whole at `location`. Throws Q7RangeError for a page no spread holds.
void portrayPage(StyledView_IF& view, Document& document, int64_t pageIndex, const PWPosition& location,
                 const PortrayContext& context);

/// One PDF page per body page, with the bleed (mirrored on the left-hand pages of a
/// facing-pages document), the clip and the eight cut marks the bleed settings ask for. Every
/// page whose spread has page identifiers becomes a named destination. The file at `path` is
/// replaced only by a complete export; a failure leaves it as it was.
OutputResult exportPagesToPDF(Document& document, const std::string& path);

/// Reader spreads: one PDF page per spread of a facing-pages document; in a single-sided one
/// page 1 alone, then pairs (2, 3), (4, 5) ..., the last page of an even count alone. No bleed
/// and no marks.
OutputResult exportReaderSpreadsToPDF(Document& document, const std::string& path);

/// A saddle-stitch booklet: two pages side by side on each sheet side in folding order, blank
/// halves where the page count falls short of a multiple of four, with bleed on the outer
/// edges, cut marks and the two fold marks on the spine when asked for.
OutputResult exportBookletToPDF(Document& document, const std::string& path);

} // namespace Q7_NS
