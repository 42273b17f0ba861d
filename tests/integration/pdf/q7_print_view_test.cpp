/*
 * Drives a Cairo print view through its PDF page cycle: begin drawing, set a size in millimetres,
 * begin and end pages, then finish the render context. Page sizes are checked both in memory and
 * in the written file as pdfinfo reads it. The failure cases expect a refused step to return
 * false, while a missing render context throws.
 */
#include "integration/canvas/q7_cairo_print_view.h"

#include "core_engine/foundation/q7_exception.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/render_test_support.h"
#include "integration/pdf/pdf_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace Q7_NS;

namespace {

class PrintViewTest : public pw_test::OutputTest {};

} // namespace

TEST_F(PrintViewTest, PageSizeUsesTheSinglePrecisionPointFactorAndTheMappingFollows)
{
    auto view = makeCairoPrintView(pw_test::temporaryPath("size.pdf"));
    ASSERT_TRUE(view->beginDrawing());
    // For 210 mm this factor gives about 595.275607 points, where the exact ratio gives about
    // 595.275591, so the exact comparison tells the two apart.
    view->setPageSize(210.0f, 297.0f);
    // 72/25.4 held in single precision, not the exact ratio.
    EXPECT_EQ(view->renderContext().deviceExtents().width, 210 * 2.8346457481384277);
    EXPECT_EQ(view->renderContext().deviceExtents().height, 297 * 2.8346457481384277);
    // The canvas and the view measure the new page in millimetres at once.
    EXPECT_NEAR(view->getCanvasExtents().width, 210.0, 1e-4);
    EXPECT_NEAR(view->getCanvasExtents().height, 297.0, 1e-4);
    EXPECT_NEAR(view->getExtents().width, 210.0, 1e-4);
    view->setPageSize(100.0f, 50.0f);
    EXPECT_NEAR(view->getExtents().height, 50.0, 1e-4);
}

TEST_F(PrintViewTest, EveryPageCarriesTheMediaBoxSetBeforeIt)
{
    PW_REQUIRE_TOOL("pdfinfo");
    const std::string pdf = pw_test::temporaryPath("two-sizes.pdf");
    auto view = makeCairoPrintView(pdf);
    ASSERT_TRUE(view->beginDrawing());
    for (const auto& [w, h] : {std::pair{210.0f, 297.0f}, std::pair{100.0f, 50.0f}}) {
        view->setPageSize(w, h);
        ASSERT_TRUE(view->beginPage());
        // Nothing is drawn between these calls, so the page size can come only from setPageSize.
        view->activate();
        view->deactivate();
        view->endPage();
    }
    // The document must be finished before pdfinfo can read a complete file.
    ASSERT_TRUE(view->renderContext().finish());
    EXPECT_EQ(pw_test::pdfPageSizes(pdf),
              (std::vector<std::string>{"595.276 x 841.89 pts", "283.465 x 141.732 pts"}));
}

TEST_F(PrintViewTest, WithoutAFileNoPageBeginsAndNothingIsWritten)
{
    const std::string pdf = "/nonexistent-folder/view.pdf";
    auto view = makeCairoPrintView(pdf);
    EXPECT_FALSE(view->beginDrawing());
    // Sizing and ending a page must stay harmless even though drawing never began.
    view->setPageSize(210.0f, 297.0f);
    EXPECT_FALSE(view->beginPage());
    view->endPage();
    EXPECT_FALSE(view->renderContext().finish());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintViewTest, UnusablePageSizesBeginNoPage)
{
    auto view = makeCairoPrintView(pw_test::temporaryPath("bad.pdf"));
    ASSERT_TRUE(view->beginDrawing());
    // NaN needs its own case because it compares false with everything, so a plain "<= 0" test
    // would let it through.
    for (const auto& [w, h] : {std::pair{0.0f, 297.0f}, std::pair{210.0f, -1.0f}, std::pair{std::numeric_limits<float>::quiet_NaN(), 10.0f}}) {
        view->setPageSize(w, h);
        EXPECT_FALSE(view->beginPage()) << w << " x " << h;
    }
}

TEST(PrintViewConstruction, ARenderContextIsRequired)
{
    auto context = std::make_unique<CairoPDFFileRenderContext>("unused.pdf");
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    EXPECT_THROW(CairoPrintView(std::move(canvas), nullptr), Q7ProgramError);
}
