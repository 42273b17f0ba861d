/*
 * Gives the rendering tests colours, shapes, an in-memory canvas, a font and per-test file paths.
 * ImageCanvas draws in points with y up, while pixelAt reads cairo's rows from the top, so
 * ImageCanvas::at maps millimetres to device points and flips them before it reads. The font and
 * the folder listener are static and shared by all callers in the process; the listener ties the
 * life of a test's files to its outcome.
 */
#include "integration/render_test_support.h"

#include "integration/fonts/q7_fontconfig_font_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace Q7_NS;

namespace pw_test {

ColourVal rgb(double red, double green, double blue)
{
    return ColourManagerBody::instance().makeRGBColour(red, green, blue);
}

PWRegionDef rectangleRegion(const PWBounds& bounds)
{
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    return region;
}

PWPolyLineDef frameOf(const PWBounds& bounds)
{
    PWPolyLineDef frame(bounds);
    frame.update();
    return frame;
}

PWBounds box(double x0, double y0, double x1, double y1)
{
    return PWBounds(PWPosition(x0, y0), PWPosition(x1, y1));
}

Pixel pixelAt(cairo_surface_t* surface, int column, int row)
{
    // Cairo may hold drawing back, so the surface must be flushed before its bytes are read
    // directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (column < 0 || row < 0 || column >= width || row >= height)
        return {};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are stride bytes apart, which may exceed width * 4.
    const uint32_t argb = *reinterpret_cast<const uint32_t*>(data + row * stride + column * 4);
    Pixel p;
    p.alpha = static_cast<int>(argb >> 24);
    // Adding half of alpha rounds to nearest: 64 stored at alpha 128 gives (16320 + 64) / 128 =
    // 128. Alpha 0 would divide by zero, so it gives 0.
    auto unpremultiply = [&](uint32_t c) { return p.alpha == 0 ? 0 : static_cast<int>((c * 255 + p.alpha / 2) / p.alpha); };
    p.red = unpremultiply((argb >> 16) & 0xFF);
    p.green = unpremultiply((argb >> 8) & 0xFF);
    p.blue = unpremultiply(argb & 0xFF);
    return p;
}

ImageCanvas::ImageCanvas(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cairo(cairo_create(m_surface.get())),
      m_height(height)
{
    m_context = std::make_unique<CairoRenderContext>(m_cairo.get(), CairoMapping::Points);
    m_context->setDeviceExtents(PWExtents(width, height));
    m_canvas = std::make_unique<PWCairoCanvas>(*m_context);
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failure here is
    // recorded and construction goes on.
    EXPECT_TRUE(m_canvas->prepare());
    m_canvas->activate();
}

Pixel ImageCanvas::at(double xMm, double yMm)
{
    const PWPosition device = m_context->state().toDevice(PWPosition(xMm, yMm));
    // With a height of 100, a device y of 10.5 lands in row floor(89.5) = 89.
    return pixelAt(m_surface.get(), static_cast<int>(std::floor(device.x)),
                   static_cast<int>(std::floor(m_height - device.y)));
}

void ImageCanvas::fillRectangle(const PWBounds& bounds, const ColourVal& colour)
{
    m_canvas->setFillAttributes(FillAttributes());
    m_canvas->setFillColour(colour);
    m_canvas->portray(rectangleRegion(bounds), frameOf(bounds));
}

const Font_IF& dejaVuSans()
{
    // Declared before the font, so it is destroyed after it.
    static FontconfigFontPlatform fonts;
    static std::unique_ptr<Font_IF> font = fonts.createFont("DejaVuSans");
    if (!font)
        throw std::runtime_error("fonts-dejavu-core is not installed");
    return *font;
}

namespace {

/// Removes a passing test's folder when the test ends; a failing test's stays to be looked at.
class TemporaryFolderRemover : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (m_folder.empty())
            return;
        if (!test.result()->Failed()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
        // Cleared after a failure too, or the end of the next test could delete the folder that
        // was kept.
        m_folder.clear();
    }

    std::filesystem::path m_folder;
};

} // namespace

std::string temporaryPath(const std::string& name)
{
    // Must be called while a test runs; outside one there is no test to name the folder after.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("pw-render-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    std::filesystem::create_directories(folder);
    // The listeners own what is appended to them and outlive every test.
    static TemporaryFolderRemover* remover = [] {
        auto* listener = new TemporaryFolderRemover;
        ::testing::UnitTest::GetInstance()->listeners().Append(listener);
        return listener;
    }();
    remover->m_folder = folder;
    std::filesystem::path path = folder / name;
    std::filesystem::remove(path);
    return path.string();
}

} // namespace pw_test
