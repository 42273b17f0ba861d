/*
 * Support for the conversion tests, turning engine state into something a test can compare and
 * back again. The fixture restarts the registries before each test, so a style index is good only
 * within the test that registered it. Tests build styles from a plain description, run a
 * conversion, and flatten the resulting stream to one string for comparison.
 */
#include "integration/conversions/conversions_test_support.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/q7_platform_services.h"

#include <filesystem>
#include <random>

namespace pw_test {

using namespace Q7_NS;

void ConversionsTest::SetUp()
{
    // Each test starts from fresh registries, as the program does.
    startPlatformEngine();
}

std::string ConversionsTest::temporaryFolder()
{
    // Null when no test is running, so this may be called only from inside a test.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("pw_conversions_" + std::to_string(std::random_device()()) + "_" + info->name());
    // Should the random number repeat, leftovers of the earlier run go, and the folder starts
    // empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string describe(const ContentStream_IF& stream)
{
    std::string out;
    // Links are tried first, because they print display text and address rather than a code point.
    for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it) {
        const ContentStreamItem_IF& item = **it;
        if (const auto* link = PWHyperlinkCSItem::from(&item))
            out += "[" + link->displayText() + "|" + link->url() + "]";
        else if (item.isParagraphSeparator())
            out += "\xC2\xB6";
        else if (item.getCodePoint() == ContentStreamItem_IF::kPageNumberCodePoint)
            out += "#";
        else
            out += encodeUTF8(CodepointString(1, char32_t(item.getCodePoint())));
    }
    return out;
}

int32_t registerCharacterStyle(const CharacterLook& look)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    // Sizes are given in points and stored in millimetres: 12 points become about 4.23.
    CSItemStyle style(fonts.getDefaultFont(), look.sizePoints * kMillimetresPerPoint);
    if (!look.fontName.empty())
        style.font.setFontByName(look.fontName);
    style.font.sub_super_script = look.script;
    // Follows the font name and script, so the metrics are worked out from the final values.
    style.font.updateDerivedMetrics();
    style.underline = look.underline;
    style.strikethrough = look.strike;
    style.colour = ColourManagerBody::instance().makeRGBColour(look.red, look.green, look.blue);
    return int32_t(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
}

} // namespace pw_test
