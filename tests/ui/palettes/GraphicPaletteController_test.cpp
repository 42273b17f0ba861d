#include "ui/palettes/CornerPaletteController.h"
#include "ui/palettes/FillPaletteController.h"
#include "ui/palettes/ImagePaletteController.h"
#include "ui/palettes/ObjectPaletteController.h"
#include "ui/palettes/ShadowPaletteController.h"
#include "ui/palettes/StrokePaletteController.h"

#include "graphic_palette_fixture.h"

#include "core_engine/document/q7_page_manager.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>

using namespace Q7_NS;

namespace {

struct GraphicPaletteCase {
    const char* name;
    std::function<std::unique_ptr<AppManPaletteController>()> make;
    /// A control that is enabled exactly while the palette shows a selected graphic.
    const char* probe;
};

template <class Palette>
std::unique_ptr<AppManPaletteController> make()
{
    return std::make_unique<Palette>();
}

bool probeEnabled(AppManPaletteController& palette, const char* probe)
{
    auto* control = palette.paletteContents()->findChild<QWidget*>(QString::fromUtf8(probe));
    EXPECT_NE(control, nullptr) << probe;
    return control != nullptr && control->isEnabled();
}

} // namespace

// Every graphic palette follows the window that becomes current: a window without a selection
// leaves nothing to edit, and coming back shows the first window's selection again.
TEST(GraphicPalettes, AnotherWindowsSelectionReplacesTheLastOne)
{
    const GraphicPaletteCase cases[] = {
        {"corner", make<CornerPaletteController>, "m_EnableCorners"},
        {"fill", make<FillPaletteController>, "m_EnableFill"},
        {"image", make<ImagePaletteController>, "m_EnableImage"},
        {"object", make<ObjectPaletteController>, "m_OverallOpacitySliderControl"},
        {"shadow", make<ShadowPaletteController>, "m_HasShadowControl"},
        {"stroke", make<StrokePaletteController>, "m_EnableStroke"},
    };
    for (const GraphicPaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        pw_test::GraphicPaletteFixture world(1);
        world.select({0});
        std::unique_ptr<AppManPaletteController> palette = c.make();
        ASSERT_TRUE(probeEnabled(*palette, c.probe));

        pw_test::RecordingPresentationContext other;
        other.document = world.document.get();
        other.pageManager = &world.document->getBodyPages();
        world.manager->activatePC(other);
        EXPECT_FALSE(probeEnabled(*palette, c.probe));

        world.manager->activatePC(world.context);
        EXPECT_TRUE(probeEnabled(*palette, c.probe));
        EXPECT_EQ(world.undoCount(), 0u);
    }
}
