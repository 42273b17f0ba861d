// The driver's text commands: import a text file into a new document, export a flow as RTF.

#include "pw_text_commands.h"

#include "pw_command_support.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/file/q7_xml_reader.h"
#include "core_engine/foundation/q7_regular_file.h"
#include "integration/q7_qt_services.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace pw_tools {

namespace {

bool isDocumentFile(const std::string& bytes)
{
    return bytes.find("<q7:File") != std::string::npos;
}

/// The flow with the id (else the first frame's) of a document file.
std::unique_ptr<Flow> takeDocumentFlow(const std::string& bytes, std::optional<long long> id, std::string& error)
{
    DocumentOpenReport report;
    std::unique_ptr<Document> document = readDocumentData(bytes, report);
    if (!document) {
        error = report.error;
        return nullptr;
    }
    for (PageManager* pages : {&document->getBodyPages(), &document->getMasterPages()}) {
        FlowManager& flows = pages->getFlowManager();
        for (std::size_t i = 0; i < flows.size(); ++i) {
            Flow& flow = flows.flowAt(i);
            if (id && flow.id() != *id)
                continue;
            auto copy = std::make_unique<Flow>(flow.id());
            copy->assign(flow);
            return copy;
        }
    }
    return nullptr;
}

/// The flow with the id (else the first) of a "Flow" XML fragment, read by the document
/// reader; style indices name no file table, so the text comes out in the default styles.
std::unique_ptr<Flow> takeFragmentFlow(std::string bytes, std::optional<long long> id, std::string& error)
{
    if (bytes.rfind("<?xml", 0) == 0) {
        const std::size_t end = bytes.find("?>");
        bytes.erase(0, end == std::string::npos ? bytes.size() : end + 2);
    }
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    if (!parseXMLData("<q7:File>" + bytes + "</q7:File>", context)) {
        error = context.message;
        return nullptr;
    }
    for (auto& [name, object] : context.detachedObjects) {
        auto* held = dynamic_cast<HeldObject<Flow>*>(object.get());
        if (held != nullptr && (!id || held->get()->id() == *id))
            return held->release();
    }
    return nullptr;
}

/// The whole of a regular file; false, with the reason, for anything else.
bool readWhole(const std::string& path, std::string& out, std::string& error)
{
    // Larger inputs are refused rather than read into memory whole.
    constexpr std::uint64_t kMaxInputBytes = std::uint64_t(1) << 30;
    const std::optional<std::vector<std::uint8_t>> bytes = readRegularFile(path, kMaxInputBytes, error);
    if (!bytes)
        return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}

bool startsWithXML(const std::string& text)
{
    size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i < text.size() && text[i] == '<';
}

/// The file's text, then one paragraph mark; false (with a message) when it cannot be imported.
bool importFile(const std::string& path, ContentStream& text)
{
    std::string error;
    if (!qtServices().insertTextFile(text, path, &error)) {
        std::cerr << "pw_driver: cannot import " << path << (error.empty() ? ": not a readable text file" : ": " + error)
                  << "\n";
        return false;
    }
    return true;
}

} // namespace

int textToRTF(int argc, char** argv)
{
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--flow") == 0))
        return 2;
    std::optional<long long> id;
    if (argc == 6)
        id = std::atoll(argv[5]);
    const std::string input = argv[2];
    std::string bytes;
    std::string error;
    if (!readWhole(input, bytes, error)) {
        std::cerr << "pw_driver: " << error << "\n";
        return 1;
    }
    std::unique_ptr<ContentStream_IF> flow;
    if (startsWithXML(bytes)) {
        flow = isDocumentFile(bytes) ? takeDocumentFlow(bytes, id, error) : takeFragmentFlow(bytes, id, error);
        if (!flow) {
            std::cerr << "pw_driver: " << input << (error.empty() ? " holds no such Flow" : ": " + error) << "\n";
            return 1;
        }
    } else {
        auto text = std::make_unique<ContentStream>();
        if (!importFile(input, *text))
            return 1;
        flow = std::move(text);
    }
    if (!qtServices().writeRTFFile(*flow, argv[3], error)) {
        std::cerr << "pw_driver: " << error << "\n";
        return 1;
    }
    return 0;
}

int importText(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    ContentStream text;
    if (!importFile(argv[2], text))
        return 1;
    Document document(210.0, 297.0, 1, 1, false);
    if (!document.createDefaultTextFrames(true, 1, 0.0) || document.getBodyPages().getFlowManager().size() == 0) {
        std::cerr << "pw_driver: the default page leaves no room for a text frame\n";
        return 1;
    }
    document.getBodyPages().getFlowManager().flowAt(0).assign(text);
    return saveDocumentFile(document, argv[3]) ? 0 : 1;
}

} // namespace pw_tools
