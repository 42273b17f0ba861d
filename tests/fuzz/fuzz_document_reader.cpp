// Document files, hostile or damaged, through the expat reader and its element handlers, read
// both as fragments and as whole documents. What the reader takes from a file it accepts is
// written back and must read again; a whole document's saves agree from the second on.
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/file/q7_xml_reader.h"
#include "core_engine/foundation/q7_log.h"
#include "integration/q7_platform_services.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace Q7_NS;

namespace {

/// The flows and graphics of a fragment, written as a file's body.
class Parts : public Persist_IF {
public:
    std::vector<const Persist_IF*> parts;
    void persist(Archiver_IF& archiver) const override
    {
        for (const Persist_IF* part : parts)
            part->persist(archiver);
    }
};

std::string written(const Document& document)
{
    std::ostringstream out;
    writeDocument(out, document);
    return out.str();
}

/// A whole document that reads is saved, read and saved again twice; the last two saves agree.
void readWholeDocument(std::string_view data)
{
    DocumentOpenReport report;
    std::unique_ptr<Document> document = readDocumentData(data, report);
    if (!document) {
        if (report.error.empty())
            __builtin_trap(); // a refusal always says why
        return;
    }
    const std::string first = written(*document);
    document.reset();
    std::unique_ptr<Document> second = readDocumentData(first, report);
    if (!second)
        __builtin_trap(); // what the writer makes is always a readable document
    const std::string secondText = written(*second);
    second.reset();
    std::unique_ptr<Document> third = readDocumentData(secondText, report);
    if (!third || written(*third) != secondText)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        setLogSink([](const std::string&) {});
        startPlatformEngine();
        return true;
    }();
    (void)ready;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readWholeDocument(bytes);
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    if (!parseXMLData(bytes, context)) {
        if (context.message.empty() || !context.detachedObjects.empty())
            __builtin_trap(); // a failure always says why and hands nothing out
        return 0;
    }
    Parts body;
    StylesInUse inUse;
    for (auto& [name, object] : context.detachedObjects) {
        if (auto* flow = dynamic_cast<HeldObject<Flow>*>(object.get())) {
            inUse.addContent(*flow->get());
            body.parts.push_back(flow->get());
        } else if (auto* graphic = dynamic_cast<HeldObject<PWGraphic>*>(object.get())) {
            inUse.addGraphicStyle(graphic->get()->getGraphicStyle());
            body.parts.push_back(graphic->get());
        }
    }
    std::ostringstream out;
    writeDocumentFile(out, inUse, body);
    XMLLoadContext again;
    if (!parseXMLData(out.str(), again))
        __builtin_trap(); // what the writer makes is always a readable file
    return 0;
}

// fontconfig keeps a few bytes of its first initialisation until FcFini, which is never
// called; LeakSanitizer would report them when the run ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
