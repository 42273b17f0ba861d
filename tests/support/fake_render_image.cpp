/*
 * Provides an image without pixel data whose size in millimetres follows from its pixel counts and
 * user resolution. The constructor and setUserDPI both go through resize, except that images from
 * withExtents keep the size they were given.
 */
#include "support/fake_render_image.h"

#include <algorithm>

namespace pw_test {

using namespace Q7_NS;

namespace {

/// Bitmaps are never sized below 72 dots per inch.
constexpr unsigned long kMinimumDPI = 72;

} // namespace

FakeRenderImage::FakeRenderImage(unsigned long widthPixels, unsigned long heightPixels, unsigned long dpi)
    : m_width(widthPixels),
      m_height(heightPixels),
      m_sourceDPI(dpi),
      m_userWidthDPI(std::max(dpi, kMinimumDPI)),
      m_userHeightDPI(std::max(dpi, kMinimumDPI))
{
    resize();
}

std::unique_ptr<FakeRenderImage> FakeRenderImage::withExtents(double width, double height)
{
    // Zero pixels would make the image invalid and of zero size, so validity is forced and the
    // extents are set after the constructor has computed them.
    auto image = std::make_unique<FakeRenderImage>(0, 0);
    image->m_forcedValid = true;
    image->m_extents = PWExtents(width, height);
    return image;
}

void FakeRenderImage::resize()
{
    // An inch is 25.4 mm, so 144 pixels at 72 dpi measure 50.8 mm.
    m_extents = PWExtents(25.4 / static_cast<double>(m_userWidthDPI) * static_cast<double>(m_width),
                          25.4 / static_cast<double>(m_userHeightDPI) * static_cast<double>(m_height));
}

void FakeRenderImage::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("Image", {makeIntAttribute("width", static_cast<uint32_t>(m_width)),
                                    makeIntAttribute("height", static_cast<uint32_t>(m_height))});
}

std::unique_ptr<RenderImage_IF> FakeRenderImage::clone() const
{
    return std::make_unique<FakeRenderImage>(*this);
}

bool FakeRenderImage::setUserDPI(unsigned long x, unsigned long y)
{
    m_userWidthDPI = std::max(x, kMinimumDPI);
    m_userHeightDPI = std::max(y, kMinimumDPI);
    // Recomputing forced extents from zero pixels would wipe them out.
    if (!m_forcedValid)
        resize();
    return isValid();
}

} // namespace pw_test
