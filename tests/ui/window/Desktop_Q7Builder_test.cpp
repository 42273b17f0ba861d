/*
 * Checks the builder's identifier tables and its image loading from the outside, through the lists
 * it returns and an ApplicationManagerImpl that it fills. The table tests compare fixed lists and
 * need no manager. The adoption test goes through the process-wide toolFactories(), so it takes
 * out again what it put in. The image tests set up the Qt application first, then load into a new
 * manager while a ScopedLogCapture is alive, and compare the returned count, the stored images and
 * the logged lines with one another.
 */
#include "ui/shell/Desktop_Q7Builder.h"

#include "application/q7_application_manager.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "support/qt_test_application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace Q7_NS;

namespace {

// The least a tool must define to be instantiated. Its name is the one part the test reads:
// finding "Named Tool" under 9001 and 9002 shows that the manager took the tools made by the
// factories added here.
class NamedTool : public ToolBase {
public:
    const char* toolName() const override { return "Named Tool"; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>&) override {}
    std::string mouseActionText() const override { return {}; }
    std::vector<PWToolUserAction> keyActionList() const override { return {}; }
    void updateState(int, uint64_t) override {}
};

// Copies the values into a set, which drops repeats, and compares the sizes: {1, 2, 2} gives 2
// against 3 and so false. An empty container gives 0 against 0 and counts as unique.
template <class Container>
bool unique(const Container& values)
{
    return std::set<typename Container::value_type>(values.begin(), values.end()).size() == values.size();
}

} // namespace

TEST(Desktop_Q7BuilderTest, TheManagerAdoptsEveryToolTheRegistryHoldsAndNoOther)
{
    // Identifiers the tables do not know are the registry's to give too, beside the engine's
    // own tools. (Presentation commands are not adopted: the manager sends them from the
    // engine's registry itself.)
    ASSERT_TRUE(toolFactories().add(9002, [] { return std::make_unique<NamedTool>(); }));
    // The test stops if either identifier is refused, as the later checks would then be looking at
    // a tool from some other factory.
    ASSERT_TRUE(toolFactories().add(9001, [] { return std::make_unique<NamedTool>(); }));
    ApplicationManagerImpl manager;
    // Has to come after the two additions, since the tools are expected from what the registry
    // holds at this moment.
    manager.adoptEngineRegistries();
    // A second adoption keeps the tools already made.
    Tool_IF* const first = &manager.getTool(9002);
    manager.adoptEngineRegistries();
    // The factories go before the manager is asked again, so the answers below have to come from
    // tools it already keeps. It also leaves the shared registry as the other tests expect it.
    toolFactories().remove(9002);
    toolFactories().remove(9001);

    // The same address, not merely the same name: a tool made afresh by the second adoption would
    // also be called "Named Tool".
    EXPECT_EQ(&manager.getTool(9002), first);
    EXPECT_STREQ(manager.getTool(9002).toolName(), "Named Tool");
    // After the removals keys() gives the identifiers that were there besides 9001 and 9002, which
    // is why those two are checked on their own.
    for (long id : toolFactories().keys())
        EXPECT_NO_THROW(manager.getTool(id)) << id;
    EXPECT_STREQ(manager.getTool(9001).toolName(), "Named Tool");
    // Identifier 2 is a gap in the tool table. Asking for it throws instead of giving a null tool
    // or some default one.
    EXPECT_THROW(manager.getTool(2), std::out_of_range);
}

TEST(Desktop_Q7BuilderTest, ToolsAreListedInTheOrderTheBuilderRegistersThem)
{
    // By number but for the tool kit's own order up front and the miscellaneous shapes at
    // the end, which the builder takes in an order of their own.
    const std::vector<long> expected = {
        0,   1,   15,  16,  3,   5,   6,   7,   10,  11,  12,  13,  30,  //
        100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,      //
        200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,      //
        300, 301, 302, 303,                                              //
        400, 401, 402, 403, 404, 405, 406, 407,                          //
        500, 501, 502, 503, 504, 505, 506, 507,                          //
        600, 601, 602, 603,                                              //
        701, 702, 704, 703, 709, 706, 707, 708,
    };
    // Comparing vectors checks the order and the length together with the values, so swapping two
    // tools fails just as a missing one does.
    EXPECT_EQ(Desktop_Q7Builder::toolIdentifiers(), expected);
}

TEST(Desktop_Q7BuilderTest, IdentifierTablesNameEachToolCommandAndCursorOnce)
{
    const std::vector<long>& tools = Desktop_Q7Builder::toolIdentifiers();
    // The 13 are the first row of the list in the test above; the 56 are its other rows: 12 + 12 +
    // 4 + 8 + 8 + 4 + 8.
    EXPECT_EQ(tools.size(), 13u + 56u);
    EXPECT_TRUE(unique(tools));
    // Numbers that lie in or beside the gaps of the table: 2, 4, 8, 9 and 14 between tools of the
    // first row, 17 and 29 at the ends of the gap from 16 to 30, 700 and 705 around the last row.
    for (long unused : {2L, 4L, 8L, 9L, 14L, 17L, 29L, 700L, 705L})
        EXPECT_EQ(std::count(tools.begin(), tools.end(), unused), 0) << unused;
    EXPECT_EQ(tools.front(), 0) << "the pointer tool comes first";

    const std::vector<long>& commands = Desktop_Q7Builder::presentationCommandIdentifiers();
    EXPECT_EQ(commands.size(), 74u);
    EXPECT_TRUE(unique(commands));
    // The count and the uniqueness above would still hold if 5032 had taken another command's
    // place, so its absence is checked separately.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 5032L), 0);

    const std::vector<std::string>& cursors = Desktop_Q7Builder::cursorIdentifierNames();
    // Fatal on failure, because the loop below indexes the list up to 37, the last position of 38.
    ASSERT_EQ(cursors.size(), 38u);
    // A name's position is what counts here, so samples are checked by index. "NONE" stands at
    // both 8 and 25, which is why this list, unlike the other two, is not tested for uniqueness.
    const std::pair<std::size_t, const char*> named[] = {
        {0, "MCID_UNSET"},          {7, "MCID_CROSS HAND"}, {8, "NONE"},
        {13, "MCID_TEXT_CURSOR_PATH_PLUS"}, {25, "NONE"},  {31, "MCID_ZOOMOUT"},
        {32, "MCID_BOUNDED_FLOW_IN_CURSOR"}, {37, "MCID_DISAPPEARING_CURSOR"},
    };
    for (const auto& [index, name] : named)
        EXPECT_EQ(cursors[index], name) << index;
}

TEST(Desktop_Q7BuilderTest, TheFiveApplicationImagesLoadAtTheirPixelSizes)
{
    pw_test::qtTestApplication();
    ApplicationManagerImpl manager;
    ScopedLogCapture log;
    EXPECT_EQ(Desktop_Q7Builder::loadImageResources(manager), 5u);
    // The expected sizes in pixels. The second caret is the first at double resolution, 4 by 20
    // against 2 by 10, so mixing up the two files would show here.
    const struct {
        int id;
        unsigned long width, height;
    } images[] = {{kImageToolIconImage, 20, 16}, {kPointerIconImage, 20, 16}, {kBrokenImagePlaceholderImage, 150, 150},
                  {kCaretImage, 2, 10}, {kCaretImage2x, 4, 20}};
    for (const auto& image : images) {
        const std::string name = applicationImageName(image.id);
        const RenderImage_IF* loaded = manager.getImage(image.id);
        // Fatal, since the checks that follow read through the pointer.
        ASSERT_NE(loaded, nullptr) << name;
        EXPECT_TRUE(loaded->isValid()) << name;
        EXPECT_EQ(loaded->getDataWidth(), image.width) << name;
        EXPECT_EQ(loaded->getDataHeight(), image.height) << name;
        EXPECT_FALSE(log.contains("FAILED to load image: " + name)) << name;
    }
}

TEST(Desktop_Q7BuilderTest, MissingImageResourcesAreLoggedAndLeftEmpty)
{
    pw_test::qtTestApplication();
    // A folder holding two of the five, one of them no SVG at all.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The copy keeps its file name, by which the loader is to find it in the folder given. This is
    // the one image of the five that can load.
    QFile::copy(QStringLiteral(":/pagewick/images/caret_2x10.svg"), folder.filePath(QStringLiteral("caret_2x10.svg")));
    // This file exists but cannot be read as an image. It must end like the three that are absent:
    // one logged line and no image.
    QFile broken(folder.filePath(QStringLiteral("pointer_icon_20x16.svg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    // Closing writes out what QFile has buffered, so the loader finds the text in the file and not
    // an empty one.
    broken.close();
    ApplicationManagerImpl manager;
    ScopedLogCapture log;
    // The return value counts the images that loaded, not the files found: two files are in the
    // folder, one of them loads.
    EXPECT_EQ(Desktop_Q7Builder::loadImageResources(manager, folder.path()), 1u);
    for (int id : {kImageToolIconImage, kPointerIconImage, kBrokenImagePlaceholderImage, kCaretImage, kCaretImage2x}) {
        const std::string name = applicationImageName(id);
        const bool present = id == kCaretImage;
        // The caret's name begins the double-resolution caret's: the whole line is compared.
        const std::string line = "Desktop_Q7Builder::loadImageResources(): FAILED to load image: " + name;
        // An exact count also catches a failure logged twice. Over the loop that makes four lines,
        // and none for the caret.
        EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), line), present ? 0 : 1) << name;
        EXPECT_EQ(manager.getImage(id) != nullptr, present) << name;
    }
}
