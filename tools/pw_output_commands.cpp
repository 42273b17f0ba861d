// The driver's output commands: spreads as PNG, PDF export, printing and EPUB export of
// document files.

#include "pw_output_commands.h"

#include "pw_command_support.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/export/q7_epub_export.h"
#include "core_engine/foundation/q7_exception.h"
#include "integration/pdf/q7_cups_printing.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/canvas/q7_spread_png.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Returns 1 so that a caller can report and leave in one statement; command-line errors return 2
// and do not come through here.
int fail(const char* command, const std::string& message)
{
    std::cerr << "pw_driver " << command << ": " << message << "\n";
    return 1;
}

// The whole text must be one finite number above zero. "1.5" gives 1.5, while "1.5x" stops before
// the end and gives nullopt. from_chars also accepts "inf" and "nan", which is why isfinite is
// tested, and it reports an error for empty text.
std::optional<double> parseZoom(const char* text)
{
    double value = 0.0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || !std::isfinite(value) || !(value > 0.0))
        return std::nullopt;
    return value;
}

} // namespace

// Options and file names may come in any order. The command line is settled first, then the
// document is opened, and only then can the spread number be held against the real count.
int renderSpreadCommand(int argc, char** argv)
{
    std::optional<long long> spread;
    double zoom = 1.0;
    // 0 means no --select was given, since the option accepts numbers from 1.
    std::size_t selected = 0;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--select" && i + 1 < argc) {
            const std::optional<long long> value = parseCount(argv[++i], 1, 1000000);
            if (!value) {
                std::cerr << "pw_driver render: --select wants a graphic number from 1\n";
                return 2;
            }
            selected = static_cast<std::size_t>(*value);
        } else if (argument == "--spread" && i + 1 < argc) {
            spread = parseCount(argv[++i], 1, PageManager::kMaxPages);
            if (!spread) {
                std::cerr << "pw_driver render: --spread wants a spread number from 1\n";
                return 2;
            }
        } else if (argument == "--zoom" && i + 1 < argc) {
            const std::optional<double> value = parseZoom(argv[++i]);
            if (!value) {
                std::cerr << "pw_driver render: --zoom wants a positive number (1 is 100 %)\n";
                return 2;
            }
            zoom = *value;
        } else if (!argument.starts_with("--")) {
            // File names are kept in order: plain[0] is the input and plain[1] the output. An
            // option missing its value starts with "--", so it falls through to the last branch
            // instead of landing here.
            plain.push_back(argument);
        } else {
            return 2;
        }
    }
    if (plain.size() != 2 || !spread)
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(plain[0]);
    if (!document)
        return 1;
    const std::size_t spreads = document->getBodyPages().getSpreadCount();
    // The parser has already ensured at least 1, so the cast to unsigned cannot wrap. With 3
    // spreads, 3 passes and 4 is refused.
    if (static_cast<unsigned long long>(*spread) > spreads)
        return fail("render", "there is no spread " + std::to_string(*spread) + " in " + plain[0] + " (it has " +
                                  std::to_string(spreads) + ")");
    try {
        // The command line counts spreads from 1 and the renderer from 0, so --spread 3 draws
        // index 2.
        renderSpreadToPNG(*document, static_cast<std::size_t>(*spread - 1), zoom, plain[1],
                          defaultScreenPortrayContext(), selected);
    } catch (const Q7Exception& e) {
        return fail("render", e.furtherInfo());
    }
    return 0;
}

int exportPDFCommand(int argc, char** argv)
{
    enum class Kind { Pages, Spreads, Booklet } kind = Kind::Pages;
    bool kindGiven = false;
    bool marks = false;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--spreads" || argument == "--booklet") {
            // kindGiven is separate from kind because Pages is also the default value; it makes a
            // second choice fail, even a repeat of the same one.
            if (kindGiven) {
                std::cerr << "pw_driver export-pdf: --spreads and --booklet exclude each other\n";
                return 2;
            }
            kindGiven = true;
            kind = argument == "--spreads" ? Kind::Spreads : Kind::Booklet;
        } else if (argument == "--marks") {
            marks = true;
        } else if (!argument.starts_with("--")) {
            plain.push_back(argument);
        } else {
            return 2;
        }
    }
    if (plain.size() != 2)
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(plain[0]);
    if (!document)
        return 1;
    BleedInfo& bleed = document->getBleed();
    // Set both ways, so a value loaded with the document cannot bring marks in without --marks.
    // bleed is a reference into the document, so this has to happen before the export calls below.
    bleed.exportCutMarks = marks;
    // Use of the bleed is only ever switched on here; without --marks the document's own setting
    // stays.
    if (marks)
        bleed.use = true;
    OutputResult result;
    switch (kind) {
    case Kind::Pages:
        result = exportPagesToPDF(*document, plain[1]);
        break;
    case Kind::Spreads:
        result = exportReaderSpreadsToPDF(*document, plain[1]);
        break;
    case Kind::Booklet:
        result = exportBookletToPDF(*document, plain[1]);
        break;
    }
    // OutputResult tests true on success; its error text is used only on failure.
    return result ? 0 : fail("export-pdf", result.error);
}

int printCommand(int argc, char** argv)
{
    std::string toFile;
    PrintRequest request;
    // Records that a queue option was present, so --copies 1 conflicts with --to-file just as
    // --copies 5 does.
    bool queueGiven = false;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--to-file" && i + 1 < argc) {
            toFile = argv[++i];
        } else if (argument == "--printer" && i + 1 < argc) {
            request.printer = argv[++i];
            queueGiven = true;
        } else if (argument == "--copies" && i + 1 < argc) {
            // As many as a print queue takes in one job.
            constexpr long long kMaxCopies = 9999;
            const std::optional<long long> copies = parseCountOption("print", "--copies", argv[++i], 1, kMaxCopies);
            if (!copies)
                return 2;
            request.copies = static_cast<int>(*copies);
            queueGiven = true;
        } else if (!argument.starts_with("--")) {
            plain.push_back(argument);
        } else {
            return 2;
        }
    }
    // One input file is required, and a spool file cannot be combined with options meant for a
    // queue.
    if (plain.size() != 1 || (!toFile.empty() && queueGiven))
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(plain[0]);
    if (!document)
        return 1;
    // The presence of a spool path picks the route; request is used only when printing to a queue.
    const OutputResult result = toFile.empty() ? printDocument(*document, request) : writePrintSpool(*document, toFile);
    return result ? 0 : fail("print", result.error);
}

int exportEPUBCommand(int argc, char** argv)
{
    std::optional<long long> flowId;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--flow" && i + 1 < argc) {
            // Ids may be 0, unlike the spread numbers of the render command, because this is the
            // flow's own id and not its position.
            flowId = parseCount(argv[++i], 0, INT64_MAX);
            if (!flowId) {
                std::cerr << "pw_driver export-epub: --flow wants a flow id\n";
                return 2;
            }
        } else if (!argument.starts_with("--")) {
            plain.push_back(argument);
        } else {
            return 2;
        }
    }
    if (plain.size() != 2)
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(plain[0]);
    if (!document)
        return 1;
    FlowManager& flows = document->getBodyPages().getFlowManager();
    // Points at a flow reached through the document, which therefore has to outlive the export
    // below.
    const Flow* source = nullptr;
    // An id that is asked for but not found leaves source null and ends in the error below; it
    // does not fall back to the first flow. A document without flows also leaves it null.
    if (flowId)
        source = flows.findFlow(*flowId);
    else if (flows.size() > 0)
        source = &flows.flowAt(0);
    if (!source)
        return fail("export-epub", flowId ? plain[0] + " has no text flow " + std::to_string(*flowId)
                                          : plain[0] + " has no text flow");
    std::string error;
    // Here 0 means success, the reverse of the OutputResult test in the other commands. A general
    // message stands in when the exporter leaves error empty.
    if (exportStreamToFile(*document, *source, plain[1], &error) != 0)
        return fail("export-epub", error.empty() ? "the book could not be written" : error);
    return 0;
}

} // namespace pw_tools
