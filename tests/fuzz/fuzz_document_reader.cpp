// Document files, hostile or damaged, through the expat reader and its element handlers. What
// the reader takes from a file it accepts is written back and must read again.
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/file/q7_xml_reader.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_font_manager.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        setLogSink([](const std::string&) {});
        registerPlatformServices();
        FontManagerImpl::instance().init();
        return true;
    }();
    (void)ready;
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    if (!parseXMLData(std::string_view(reinterpret_cast<const char*>(data), size), context)) {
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
