// The engine driver: runs engine operations from the command line for tests and benchmarks.

#include "application/q7_process_managers.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_line_breaking.h"
#include "integration/q7_platform_services.h"
#include "pw_canvas_demo.h"
#include "pw_document_commands.h"
#include "pw_layout_commands.h"
#include "pw_model_command.h"
#include "pw_output_commands.h"
#include "pw_text_commands.h"
#include "script/pw_script.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Q7_NS;

namespace {

// Returns the misuse status along with printing, so callers can write "return usage();". A new
// command needs its text added here by hand, as the list is not derived from the dispatch in main.
int usage()
{
    std::cerr << "usage: pw_driver <command>\n"
                 "  values   write sample value types through the XML archiver\n"
                 "  canvas-demo OUT.pdf OUT.png   draw the canvas demonstration page\n"
                 "  lines WIDTH TEXT [--justified] [--hyphenate] [--font NAME] [--size POINTS]\n"
                 "           print the break opportunities of one paragraph of TEXT (UTF-8) and the\n"
                 "           lines it breaks into at WIDTH millimetres (10 pt default font)\n"
                 "  text-to-rtf IN OUT.rtf [--flow N]   write a flow (of a document, Flow XML, or a text or RTF file) as RTF\n"
                 "  import-text IN.txt|IN.rtf OUT   write a new document whose first frame holds the text\n"
                 "  new [--pages N] [--facing] OUT   write a new A4 document\n"
                 "  roundtrip IN OUT   read a document and write it again\n"
                 "  info IN   print a document's page, spread, layer, flow and graphic counts\n"
                 "  model [--pages N] [--facing] [--master]   print the screen model of an A4 document\n"
                 "  gen-book [--pages N] [--graphics G] OUT   write the benchmark book (200 pages)\n"
                 "  render IN --spread N [--zoom Z] [--select K] OUT.png   draw body spread N (from 1) into a\n"
                 "      PNG; with --select, graphic K (from 1) drawn selected with its handles\n"
                 "  export-pdf IN OUT.pdf [--spreads | --booklet] [--marks]   export a PDF\n"
                 "  print IN --to-file OUT.pdf   write the print spool\n"
                 "  print IN [--printer P] [--copies N]   print through CUPS\n"
                 "  export-epub IN OUT.epub [--flow N]   export a body flow (the first unless given) as EPUB\n"
                 "  layout-dump IN [--exact]   print each laid-out line of every flow: container, depth, text\n"
                 "           (--exact: also its bounds, segments and every node's place, to the last bit)\n"
                 "  edit IN --at N --insert TEXT OUT   insert TEXT before item N of the first body flow, lay\n"
                 "           it out again and write the document\n"
                 "  script IN SCRIPT [--save OUT] [--dump] [--session]   run the steps of SCRIPT (one a\n"
                 "           line, # a comment) on the document, then print its canonical dump, the spread,\n"
                 "           selection and undo depths the steps left, and write it\n";
    return 2;
}

int writeValues()
{
    XMLArchiver archiver(std::cout);
    // Declared after the archiver and therefore destroyed before it, while the archiver it came
    // from still exists.
    ArchiverElement root = archiver.beginElement("Values");
    root.writeChild(PWPosition(12.5, -0.25));
    root.writeChild(PWExtents(210, 297));
    root.writeChild(PWLocation(PWPosition(10, 20), PWOrientation(0.5)));
    root.writeChild(PWBounds(PWPosition(0, 0), PWPosition(10, 5)));
    return 0;
}

/// A number written in the "C" notation whatever the locale; nothing unless it is all number.
std::optional<double> parseNumber(const std::string& text)
{
    double value = 0.0;
    // Stops at the first character that is not part of the number, so "12.5mm" leaves end short of
    // the text's end and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// Two decimals, locale-free.
std::string formatNumber(double value)
{
    char buffer[64];
    // Fixed notation of a very large double can need over 300 digits. to_chars then reports an
    // error instead of cutting the number short, and "?" is printed.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

/// What the lines command was asked.
struct LinesRequest {
    // In millimetres. Zero is only the starting value: a request that parses has a width above
    // zero.
    double width = 0.0;
    std::string text;
    bool justified = false;
    bool hyphenate = false;
    // Empty means the default font.
    std::string fontName;
    // In points; printLines converts it to millimetres for the style.
    double points = 10.0;
};

// Options may stand anywhere; whatever is not a recognised option is collected in order and must
// come to exactly two arguments, WIDTH and TEXT. On false the request may be partly filled in and
// is not to be used.
bool parseLinesRequest(int argc, char** argv, LinesRequest& request)
{
    std::vector<std::string> plain;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--justified") {
            request.justified = true;
        } else if (argument == "--hyphenate") {
            request.hyphenate = true;
        } else if (argument == "--font" && i + 1 < argc) {
            request.fontName = argv[++i];
        } else if (argument == "--size" && i + 1 < argc) {
            const std::optional<double> points = parseNumber(argv[++i]);
            // The negated comparison also refuses NaN, which from_chars accepts and which would
            // slip past a test for <= 0.
            if (!points || !(*points > 0.0))
                return false;
            request.points = *points;
        } else {
            // Unknown options land here too, which lets TEXT itself begin with dashes. An option
            // lacking its value, such as a trailing "--size", also counts as plain.
            plain.push_back(argument);
        }
    }
    if (plain.size() != 2)
        return false;
    const std::optional<double> width = parseNumber(plain[0]);
    if (!width || !(*width > 0.0))
        return false;
    request.width = *width;
    request.text = plain[1];
    return true;
}

const char* kindName(int32_t kind)
{
    // Any kind other than required or allowed reads as "none".
    return kind == kBreakRequired ? "required" : kind == kBreakAllowed ? "allowed" : "none";
}

/// One paragraph through break opportunities, item generation and line breaking.
int printLines(int argc, char** argv)
{
    LinesRequest request;
    if (!parseLinesRequest(argc, argv, request))
        return usage();

    Font_IF* font = request.fontName.empty() ? FontManagerImpl::instance().getDefaultFont()
                                             : FontManagerImpl::instance().getFontByName(request.fontName);
    if (!font) {
        std::cerr << "pw_driver: no font named " << request.fontName << "\n";
        return 1;
    }
    CSParaStyle style;
    // The size is converted because the layout works in millimetres, like WIDTH: 10 points are
    // about 3.53 mm.
    style.itemStyle = CSItemStyle(font, request.points * kMillimetresPerPoint);
    style.layout.justification_type =
        request.justified ? ParagraphLayoutAttributes::FullJustify : ParagraphLayoutAttributes::LeftRagged;
    style.layout.hyphenate = request.hyphenate;
    style.updateLineHeight();

    ContentStream stream;
    for (char32_t c : decodeUTF8(request.text))
        stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 0, 0));
    // Closes the paragraph and also guarantees that the stream has an item, so
    // std::prev(stream.end()) below is valid even for an empty TEXT.
    stream.appendParagraphSeparator(static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));

    // The layout items lead back into this list through expandedPosition(), so it has to live as
    // long as they are read, down to the end of the printing loop.
    ExpandedItems expanded;
    expandParagraph(stream.begin(), std::prev(stream.end()), expanded, nullptr);
    BreakOpportunities breaks(expanded, style);
    // Has to come before the item builder and the listing below, which both read the
    // opportunities.
    breaks.rebuild();
    GlyphMetricsCache cache;
    LayoutItemList items;
    LayoutItemBuilder(expanded, breaks, style, stream.end(), *std::prev(stream.end()), cache).build(items);

    std::cout << "font " << font->getNames().fontName << " " << formatNumber(request.points) << " pt, width "
              << formatNumber(request.width) << " mm, " << (request.justified ? "justified" : "ragged") << "\n";
    for (const auto& [index, breakSpec] : breaks.entries()) {
        std::cout << "break before " << index << " " << kindName(breakSpec.kind) << (breakSpec.hyphen ? " hyphen" : "")
                  << " code " << breakSpec.code << "\n";
    }
    // One position per line, just past the line's last item.
    std::vector<LayoutItemPosition> lineEnds;
    breakIntoLines(items, request.width,
                   request.justified ? LineSearch::Justified : LineSearch::Ragged, lineEnds);
    // Each line runs from start up to but not including its end, and its end is the next line's
    // start, so no item is printed twice.
    LayoutItemPosition start = items.begin();
    int number = 1;
    for (LayoutItemPosition end : lineEnds) {
        CodepointString text;
        for (LayoutItemPosition at = start; at != end; ++at) {
            const LayoutItem_IF& item = **at;
            // U+2029 is the paragraph mark, which has nothing to show. A hyphen is printed only
            // when the item offering it is the last on the line: a word with a hyphenation point
            // gets its "-" if the line breaks there, and nothing if the word stays whole.
            if (item.isContentItem() && expandedCodePoint(**item.expandedPosition()) != 0x2029)
                text.push_back(expandedCodePoint(**item.expandedPosition()));
            else if (item.breakSpec().hyphen && std::next(at) == end)
                text.push_back(U'-');
        }
        // Measured over the same range as the text. It is the natural width, also with
        // --justified, so it need not equal WIDTH.
        const LineMeasure measure = measureItems(start, end);
        std::cout << "line " << number++ << " " << formatNumber(measure.natural) << " mm: \"" << encodeUTF8(text)
                  << "\"\n";
        start = end;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything reads argv[1], and before the engine is started.
    if (argc < 2)
        return usage();
    // The copy and drag managers a script's clipboard steps use belong to this run, not to
    // statics: the pictures they hold go as main returns, before poppler's own statics do.
    const ProcessManagers managers;
    // Every command works with what the program works with: documents read here get the
    // drawing nodes and the text layout, and their paragraphs the hyphenation patterns.
    startPlatformEngine();
    try {
        if (std::strcmp(argv[1], "values") == 0)
            return writeValues();
        // The argument count is tested here because canvasDemo takes only the two paths. With a
        // wrong count no later name matches either, and control reaches the usage text at the end.
        if (std::strcmp(argv[1], "canvas-demo") == 0 && argc == 4)
            return pw_tools::canvasDemo(argv[2], argv[3]);
        // Prints the usage text itself when its arguments are wrong, so the result is passed on as
        // it is; mapping 2 to usage() here would print the text twice.
        if (std::strcmp(argv[1], "lines") == 0)
            return printLines(argc, argv);
        if (std::strcmp(argv[1], "text-to-rtf") == 0) {
            // A command in pw_tools reports misuse by returning 2. usage() prints the text and
            // returns 2 again, so the exit status stays the same.
            const int result = pw_tools::textToRTF(argc, argv);
            return result == 2 ? usage() : result;
        }
        if (std::strcmp(argv[1], "model") == 0) {
            const int result = pw_tools::printModel(argc, argv);
            return result == 2 ? usage() : result;
        }
        if (std::strcmp(argv[1], "new") == 0) {
            const int result = pw_tools::newDocument(argc, argv);
            return result == 2 ? usage() : result;
        }
        if (std::strcmp(argv[1], "roundtrip") == 0) {
            const int result = pw_tools::roundTrip(argc, argv);
            return result == 2 ? usage() : result;
        }
        if (std::strcmp(argv[1], "info") == 0) {
            const int result = pw_tools::printInfo(argc, argv);
            return result == 2 ? usage() : result;
        }
        using Command = int (*)(int, char**);
        // Commands that share the argc and argv signature and the rule for 2. Adding one takes an
        // entry here and a line in usage().
        static const std::pair<const char*, Command> kCommands[] = {
            {"gen-book", pw_tools::generateBook},
            {"render", pw_tools::renderSpreadCommand},
            {"export-pdf", pw_tools::exportPDFCommand},
            {"print", pw_tools::printCommand},
            {"export-epub", pw_tools::exportEPUBCommand},
            {"layout-dump", pw_tools::printLayout},
            {"edit", pw_tools::editDocument},
            {"script", pw_tools::scriptCommand},
        };
        for (const auto& [name, command] : kCommands) {
            // The whole name has to match; abbreviations are not accepted.
            if (std::strcmp(argv[1], name) == 0) {
                const int result = command(argc, argv);
                return result == 2 ? usage() : result;
            }
        }
        if (std::strcmp(argv[1], "import-text") == 0) {
            const int result = pw_tools::importText(argc, argv);
            return result == 2 ? usage() : result;
        }
    } catch (const Q7Exception& e) {
        std::cerr << e.what();
        // Failures while running exit with 1, leaving 2 for a wrong command line, so a test can
        // tell them apart. Handlers are tried in order, which is why the engine's own exception
        // type is listed before the general one.
        return 1;
    } catch (const std::exception& e) {
        // Out of memory, or a library's own exception: still a failure with a message.
        std::cerr << "pw_driver: " << e.what() << "\n";
        return 1;
    }
    // Reached when no command name matched, or when canvas-demo was given the wrong number of
    // arguments.
    return usage();
}
