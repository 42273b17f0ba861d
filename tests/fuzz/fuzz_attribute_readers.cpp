// The attribute readers of the value types, colour spaces, text styles and corner settings,
// fed attribute lists as a document's elements would hand them over. Input: a first byte
// choosing the reader, then lines "name=value".
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_markup_font.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"
#include "integration/q7_platform_services.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace Q7_NS;

namespace {

AttributeList attributesFrom(std::string_view text)
{
    AttributeList attributes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            attributes.emplace_back(std::string(line), std::string());
        else
            attributes.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return attributes;
}

void readWith(std::uint8_t reader, const AttributeList& attributes)
{
    switch (reader % 9) {
    case 0: PWPosition().restore(attributes); break;
    case 1: PWContourDef().readAttributes(attributes); break;
    case 2: ColourspaceDef().readAttributes(attributes); break;
    case 3: {
        MarkupFont font(nullptr, 4.0);
        font.readAttributes(attributes);
        font.updateDerivedMetrics();
        font.getAutoLineHeight();
        break;
    }
    case 4: {
        CSItemStyle style(nullptr, 4.0);
        style.readAttributes(attributes);
        break;
    }
    case 5: {
        // A colour element of a style: the space index is one of the attributes.
        CSItemStyle style(nullptr, 4.0);
        int64_t index = 0;
        for (const Attribute& attribute : attributes) {
            if (attribute.first == "space")
                index = static_cast<int64_t>(std::strtoll(attribute.second.c_str(), nullptr, 10));
        }
        style.readColour("Colour", attributes, index);
        style.readColour("ShadowColour", attributes, -1);
        break;
    }
    case 6: ParagraphLayoutAttributes().readAttributes(attributes); break;
    case 7: PWFilletSpecification().restore(attributes); break;
    case 8: PWContourFilletSpecification().restore(attributes); break;
    }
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
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        readWith(data[0], attributesFrom(text));
    } catch (const Q7Exception&) {
        // Readers may refuse what they cannot use; they must not crash or corrupt memory.
    }
    return 0;
}

// fontconfig keeps a few bytes of its first initialisation until FcFini, which is never
// called; LeakSanitizer would report them when the run ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
