// The driver's document commands: make, copy through the reader and writer, and describe
// document files.

#include "pw_document_commands.h"

#include "pw_command_support.h"

#include "book/pw_book.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// Graphics in the element and below it: group members and children.
std::size_t countGraphics(DE_IF& element)
{
    // The element counts itself here, then its group members and its children are walked
    // separately. A group that is a DEGraphic with two plain graphics as members gives 3.
    std::size_t count = dynamic_cast<DEGraphic*>(&element) != nullptr ? 1 : 0;
    if (Group_IF* group = asGroup(element))
        for (DE_IF* member : group->getMembers())
            count += countGraphics(*member);
    for (auto child = element.getChildIterator(); !child->isAtEnd(); child->next())
        count += countGraphics(*child->current());
    return count;
}

// Starts from the document root of each layer on each spread; a root adds to the count itself only
// if it is a DEGraphic.
std::size_t countGraphics(PageManager& pages)
{
    std::size_t count = 0;
    for (std::size_t s = 0; s < pages.getSpreadCount(); ++s) {
        Workspace& workspace = pages.getSpread(s).getWorkspace();
        for (std::size_t l = 0; l < workspace.getLayerCount(); ++l)
            count += countGraphics(*workspace.getLayer(l).getDocumentRoot().asDE());
    }
    return count;
}

} // namespace

// Returns 0 when written, 1 when saving fails and 2 for wrong arguments, which main answers with
// the usage text. The other commands here keep the same rule.
int newDocument(int argc, char** argv)
{
    uint64_t pages = 1;
    bool facing = false;
    std::string out;
    // Starts at 2, after the program and command names.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--facing") {
            facing = true;
        } else if (argument == "--pages" && i + 1 < argc) {
            // The ++i consumes the value, so the next turn does not take it for OUT. A trailing
            // "--pages" without a value misses this branch and ends in the final else.
            const std::optional<long long> count =
                parseCountOption("new", "--pages", argv[++i], 1, PageManager::kMaxPages);
            if (!count)
                return 2;
            pages = static_cast<uint64_t>(*count);
        } else if (out.empty() && !argument.starts_with("--")) {
            // Only the first plain argument becomes OUT; a second one is refused below.
            out = argument;
        } else {
            return 2;
        }
    }
    if (out.empty())
        return 2;
    Document document(210.0, 297.0, pages, 1, facing);
    return saveDocumentFile(document, out) ? 0 : 1;
}

int roundTrip(int argc, char** argv)
{
    // Program, command, IN and OUT, with no options.
    if (argc != 4)
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(argv[2]);
    if (!document)
        return 1;
    return saveDocumentFile(*document, argv[3]) ? 0 : 1;
}

int printInfo(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::unique_ptr<Document> document = openDocumentFile(argv[2]);
    if (!document)
        return 1;
    // Body and master pages have separate managers. Flows and graphics are summed over both,
    // whereas pages and spreads are reported for the body alone.
    PageManager& body = document->getBodyPages();
    PageManager& master = document->getMasterPages();
    std::cout << "pages: " << body.getPageCount() << "\n"
              << "spreads: " << body.getSpreadCount() << "\n"
              << "master spreads: " << master.getSpreadCount() << "\n"
              << "layers: " << document->getLayerCount() << "\n"
              << "flows: " << body.getFlowManager().size() + master.getFlowManager().size() << "\n"
              << "graphics: " << countGraphics(body) + countGraphics(master) << "\n";
    return 0;
}

int generateBook(int argc, char** argv)
{
    // Held as long long to match the option parser, and narrowed to int only when the book is
    // made.
    long long pages = 200;
    long long graphics = 0;
    std::string out;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--pages" && i + 1 < argc) {
            const std::optional<long long> count =
                parseCountOption("gen-book", "--pages", argv[++i], 1, PageManager::kMaxPages);
            if (!count)
                return 2;
            pages = *count;
        } else if (argument == "--graphics" && i + 1 < argc) {
            // Enough for any benchmark; the count is not bounded by anything in the book itself.
            constexpr long long kMaxGraphics = 1000000;
            // Zero is accepted here, unlike for pages, and equals the default of a book without
            // graphics.
            const std::optional<long long> count =
                parseCountOption("gen-book", "--graphics", argv[++i], 0, kMaxGraphics);
            if (!count)
                return 2;
            graphics = *count;
        } else if (out.empty() && !argument.starts_with("--")) {
            out = argument;
        } else {
            return 2;
        }
    }
    if (out.empty())
        return 2;
    // Reached only once all arguments have been accepted, so the ranges checked above hold for the
    // casts: graphics is at most 1000000, which fits an int.
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(static_cast<int>(pages), static_cast<int>(graphics));
    return saveDocumentFile(*book, out) ? 0 : 1;
}

} // namespace pw_tools
