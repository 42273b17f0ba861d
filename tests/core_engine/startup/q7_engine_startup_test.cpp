/*
 * Checks what startEngine leaves installed: the engine's own implementations, the platform
 * services passed in EngineOptions, and font and style registries built from those services. The
 * fixture empties the seams first, so whatever a test finds in them was put there by its own
 * start. Services are mostly checked through the engine's entry points rather than by looking into
 * the seam, with counters in the fakes showing that the call arrived. The later tests swap a seam
 * inside a scope and start the engine a second time.
 */
#include "core_engine/startup/q7_engine_startup.h"

#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/document/q7_document_file_format.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_glyph_node_factory.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_glyph_node_factory_if.h"
#include "core_engine/text/q7_page_context_if.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "support/fake_application_manager.h"
#include "support/engine_start.h"
#include "support/fake_colours.h"
#include "support/fake_render_image.h"
#include "support/fake_screen_resolution.h"
#include "support/recording_text_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace Q7_NS::test {
namespace {

// Does nothing when driven; the test needs a timer object to return and counts how many were asked
// for.
class NullTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

/// Every seam empty before each start, and put back as it was after the test.
class EngineStartup : public ::testing::Test {
protected:
    /// The default character style's font: what the style registry was made from.
    static const Font_IF* defaultStyleFont()
    {
        const ScopedLogCapture quiet; // index 0 is asked for with a warning
        return ContentStyleManagerImpl::instance().getCSItemStyleHandle(0)->font.font;
    }

    // These members are built before a test body runs and destroyed after it, in reverse order, so
    // a start inside the body meets empty seams and the earlier contents return even when an
    // assertion ends the test early. A seam the engine starts to fill needs its own member here,
    // or its contents leak into later tests.
    TextLayoutSeam::Scoped m_textLayout{nullptr};
    ElementLayoutFactorySeam::Scoped m_elements{nullptr};
    GlyphNodeFactorySeam::Scoped m_glyphs{nullptr};
    PageContextSeam::Scoped m_pages{nullptr};
    DocumentFileFormatSeam::Scoped m_fileFormat{{}};
    ColourPlatformSeam::Scoped m_colours{nullptr};
    FontPlatformSeam::Scoped m_fonts{{}};
    RenderImageFactorySeam::Scoped m_images{nullptr};
    ScreenResolutionSeam::Scoped m_screen{nullptr};
    PlatformTimerSeam::Scoped m_timers{nullptr};
    HyphenationResourcesSeam::Scoped m_hyphenation{{}};
    ApplicationManagerSeam::Scoped m_application{nullptr};
};

TEST_F(EngineStartup, InstallsTheEnginesOwnSeamsAndEveryPlatformServiceGiven)
{
    // Kept by the test as well as given to the options, so that the menu build count can be read
    // after the start.
    const InstalledFonts fonts = makeFakeFonts(standardFontTraits());
    EngineOptions options = pw_test::testEngineOptions(fonts);
    // Captured by reference in the factory below: a count of 1 after one request proves that this
    // factory made the image.
    int imagesMade = 0;
    options.renderImages = [&](const std::string&) -> std::unique_ptr<RenderImage_IF> {
        ++imagesMade;
        return std::make_unique<pw_test::FakeRenderImage>(2, 2);
    };
    // 400 points over 100 mm: four pixels to the millimetre.
    options.screenResolution = std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96});
    int timersMade = 0;
    options.timers = [&](TimerMode, Timer_IF*, double) -> std::unique_ptr<Timer_IF> {
        ++timersMade;
        return std::make_unique<NullTimer>();
    };
    // The path is compared and not opened by this test, so the folder need not exist.
    options.hyphenationFolder = "/patterns/of/this/test";
    // Lives on this test's stack and is passed as unowned, so the working units must be asked for
    // before the body ends.
    pw_test::FakeApplicationManager pica(kUnitsPicas);
    options.applicationManager = unowned<ApplicationManager_IF>(pica);
    startEngine(options);

    // The engine's own implementations.
    EXPECT_NE(dynamic_cast<ReflowTextLayout*>(textLayout()), nullptr);
    // The cast checks the concrete class, since a non-null pointer alone would also fit a fake.
    EXPECT_NE(dynamic_cast<PortrayalElementLayoutFactory*>(&elementLayoutFactory()), nullptr);
    EXPECT_NE(dynamic_cast<PortrayalGlyphNodeFactory*>(GlyphNodeFactorySeam::installed().get()), nullptr);
    EXPECT_EQ(PageContextSeam::installed().get(), &PageNumberContext::instance());
    EXPECT_EQ(DocumentFileFormatSeam::installed().reader, documentFileFormat().reader);
    EXPECT_EQ(DocumentFileFormatSeam::installed().writer, documentFileFormat().writer);
    // Without this check, two null writers would satisfy the comparison above.
    EXPECT_NE(DocumentFileFormatSeam::installed().writer, nullptr);
    // The presentation commands, which no static object of the engine library could register.
    EXPECT_TRUE(presentationCommandPrototypes().contains(4001));
    EXPECT_TRUE(presentationCommandPrototypes().contains(5111));

    // The platform's, each one reached through the engine's own entry point.
    EXPECT_NE(dynamic_cast<FakeColourManager*>(&ColourManagerBody::instance().platform()), nullptr);
    EXPECT_EQ(fonts.menus->fontMenuBuilds, 1) << "the fonts were loaded";
    Font_IF* fakeSans = FontManagerImpl::instance().getFontByName("FakeSans");
    ASSERT_NE(fakeSans, nullptr);
    // The same pointer on both sides shows that the default style was made after the fonts were
    // loaded, and from them.
    EXPECT_EQ(defaultStyleFont(), fakeSans);
    EXPECT_NE(makeRenderImageForType("public.png"), nullptr);
    EXPECT_EQ(imagesMade, 1);
    EXPECT_EQ(getScreenPixelsPerMillimetre(), 4.0f);
    EXPECT_NE(createPlatformTimer(TimerMode::OneShot, nullptr, 1.0), nullptr);
    EXPECT_EQ(timersMade, 1);
    // A folder given in the options is installed as it stands, without a search.
    EXPECT_EQ(HyphenationResourcesSeam::installed().folder, std::filesystem::path("/patterns/of/this/test"));
    EXPECT_EQ(currentWorkingUnits(), kUnitsPicas);
}

TEST_F(EngineStartup, WithoutAFolderTheRunningProgramsHyphenationResourcesAreFound)
{
    const char* buildDir = std::getenv("PW_BUILD_DIR");
    // The expected folder can't be worked out without this variable, so the test is skipped rather
    // than failed.
    if (!buildDir)
        GTEST_SKIP() << "PW_BUILD_DIR names the build tree with the generated patterns";
    // Default options name no hyphenation folder, which makes the start look for one itself.
    startEngine(EngineOptions());
    // The suite's program lives in the build tree, as pw_driver and the benchmarks do.
    std::error_code error;
    // equivalent compares the files themselves, so two spellings of one folder match. With the
    // error_code argument a missing folder gives false instead of an exception.
    EXPECT_TRUE(std::filesystem::equivalent(HyphenationResourcesSeam::installed().folder,
                                            std::filesystem::path(buildDir) / "resources" / "hyphenation", error))
        << HyphenationResourcesSeam::installed().folder;
}

TEST_F(EngineStartup, ATestSwapsOneSeamAndGetsTheStartedOneBack)
{
    pw_test::startTestEngine();
    // Taken before the swap, so that the later checks compare identity: the same object has to
    // come back, not a new one of the same class.
    TextLayout_IF* started = textLayout();
    ElementLayoutFactory_IF* elements = &elementLayoutFactory();
    {
        // Constructing the fake is enough to put it in the seam, and its destruction puts the
        // started layout back.
        pw_test::RecordingTextLayout fake;
        EXPECT_EQ(textLayout(), &fake);
        {
            // Scopes nest and unwind from the inside: null gives way to the fake, and the fake to
            // the started layout. A null override counts as a real value and doesn't fall through
            // to the one beneath it.
            const TextLayoutSeam::Scoped none(nullptr);
            EXPECT_EQ(textLayout(), nullptr);
        }
        EXPECT_EQ(textLayout(), &fake);
        EXPECT_EQ(&elementLayoutFactory(), elements) << "the other seams stay as started";
    }
    EXPECT_EQ(textLayout(), started);
}

TEST_F(EngineStartup, StartingAgainStartsTheRegistriesFromTheNewPlatform)
{
    pw_test::startTestEngine();
    // Pools a style that holds a font of the first platform; its index is tried again after the
    // second start.
    const uint32_t pooled = ContentStyleManagerImpl::instance().registerCSItemStyle(
        CSItemStyle(FontManagerImpl::instance().getFontByName("FakeSans"), 5.0));

    // Naming FakeSerif in both font arguments makes it this start's default, which is then read
    // back through the font manager and through the default style.
    const InstalledFonts serif = makeFakeFonts(standardFontTraits(), {}, "FakeSerif", "FakeSerif");
    startEngine(pw_test::testEngineOptions(serif));
    Font_IF* fakeSerif = FontManagerImpl::instance().getFontByName("FakeSerif");
    ASSERT_NE(fakeSerif, nullptr);
    EXPECT_EQ(FontManagerImpl::instance().getDefaultFont(), fakeSerif);
    EXPECT_EQ(defaultStyleFont(), fakeSerif);
    // An index issued before the restart has to fail. If it still resolved, its style would carry
    // a font of the earlier platform.
    EXPECT_THROW(ContentStyleManagerImpl::instance().getCSItemStyleHandle(pooled), std::out_of_range)
        << "styles made from the earlier fonts are gone";
    EXPECT_EQ(serif.menus->fontMenuBuilds, 1);
}

} // namespace
} // namespace Q7_NS::test
