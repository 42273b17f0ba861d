/*
 * Checks behaviour that several graphic palettes share, by running one test body over a table of
 * palettes. Each row carries a factory and a way to look at the palette, either the name of a
 * control or a function that reads an opacity field. For every row a fresh fixture supplies a
 * document and a selection, the palette is made, and its controls are compared with what the
 * selection should show. One test switches between two windows, the other stores opacities outside
 * the valid range.
 */
#include "ui/palettes/CornerPaletteController.h"
#include "ui/palettes/FillPaletteController.h"
#include "ui/palettes/ImagePaletteController.h"
#include "ui/palettes/ObjectPaletteController.h"
#include "ui/palettes/ShadowPaletteController.h"
#include "ui/palettes/StrokePaletteController.h"

#include "graphic_palette_fixture.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_page_manager.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace Q7_NS;

namespace {

struct GraphicPaletteCase {
    const char* name;
    // Builds a new palette on each call, so no state passes from one row to the next.
    std::function<std::unique_ptr<AppManPaletteController>()> make;
    /// A control that is enabled exactly while the palette shows a selected graphic.
    const char* probe;
};

// Gives every palette a factory with the same signature, returning the base type, so that
// different palettes fit in one table.
template <class Palette>
std::unique_ptr<AppManPaletteController> make()
{
    return std::make_unique<Palette>();
}

// The probe is matched against the widget's object name, so renaming a control breaks its row. A
// missing control is recorded as a failure here and then counts as disabled, which avoids using a
// null pointer.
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
        // Selected before the palette exists, so the palette must read the current selection when
        // it is made.
        world.select({0});
        std::unique_ptr<AppManPaletteController> palette = c.make();
        ASSERT_TRUE(probeEnabled(*palette, c.probe));

        // Shares the document and pages with the first window and differs in having no selection,
        // so only the selection can account for the probe going off.
        pw_test::RecordingPresentationContext other;
        other.document = world.document.get();
        other.pageManager = &world.document->getBodyPages();
        world.manager->activatePC(other);
        EXPECT_FALSE(probeEnabled(*palette, c.probe));

        // The first window is active again before other goes out of scope at the end of this pass.
        world.manager->activatePC(world.context);
        EXPECT_TRUE(probeEnabled(*palette, c.probe));
        // Loading values into the controls must not be taken for an edit: two switches of window
        // leave no command behind.
        EXPECT_EQ(world.undoCount(), 0u);
    }
}

// Opacities outside 0 to 1 only come from damaged files; the fields and sliders show them at
// the nearest end of their range, and a value that is not a number as none.
TEST(GraphicPalettes, AStoredOpacityOutsideTheRangeShowsAtItsNearestEnd)
{
    struct OpacityCase {
        const char* name;
        std::function<void(DE_IF&, double)> store;
        // The casts in these functions are unchecked, so the factory in the same row must make
        // exactly the palette that is cast to.
        std::function<int(AppManPaletteController&)> shown;
        std::function<std::unique_ptr<AppManPaletteController>()> make;
    };
    const OpacityCase cases[] = {
        {"stroke", [](DE_IF& g, double alpha) { g.setStrokeAlpha(alpha); },
         [](AppManPaletteController& p) {
             return static_cast<StrokePaletteController&>(p).opacityTextControl().intValue();
         },
         make<StrokePaletteController>},
        {"shadow",
         [](DE_IF& g, double alpha) {
             // The shadow is switched on as well, so that there is one whose opacity the palette
             // can show.
             g.setHasShadow(true);
             g.setShadowAlpha(alpha);
         },
         [](AppManPaletteController& p) {
             return static_cast<ShadowPaletteController&>(p).shadowOpacityTextControl().intValue();
         },
         make<ShadowPaletteController>},
        {"object", [](DE_IF& g, double alpha) { g.setOverallAlpha(alpha); },
         [](AppManPaletteController& p) {
             return static_cast<ObjectPaletteController&>(p).overallOpacityText().intValue();
         },
         make<ObjectPaletteController>},
    };
    // 0.42 is the ordinary case, shown as 42. NaN needs a row of its own because it compares false
    // with both ends of the range, so a plain comparison with the limits can let it through.
    const std::pair<double, int> stored[] = {{1.5, 100}, {-0.5, 0}, {std::nan(""), 0}, {0.42, 42}};
    for (const OpacityCase& c : cases)
        for (const auto& [alpha, percent] : stored) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(alpha));
            pw_test::GraphicPaletteFixture world(1);
            // Written straight into the graphic, without a command, and before the selection that
            // makes the palette load it.
            c.store(world.graphic(0), alpha);
            std::unique_ptr<AppManPaletteController> palette = c.make();
            world.select({0});
            EXPECT_EQ(c.shown(*palette), percent);
        }
}
