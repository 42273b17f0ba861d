#pragma once

#include "core_engine/render/q7_render_image_if.h"

#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// A bitmap of a given pixel size: its natural size follows its resolution (25.4 / dpi ×
/// pixels, each resolution raised to 72) and it is valid while both pixel counts are non-zero.
/// Writes "Image" with its pixel size; draws nothing.
class FakeRenderImage : public Q7_NS::RenderImage_IF {
public:
    FakeRenderImage(unsigned long widthPixels, unsigned long heightPixels, unsigned long dpi = 72);
    /// An image that reports itself valid with exactly these natural extents (millimetres).
    static std::unique_ptr<FakeRenderImage> withExtents(double width, double height);

    void persist(Q7_NS::Archiver_IF& archiver) const override;
    std::unique_ptr<Q7_NS::RenderImage_IF> clone() const override;
    bool isValid() const override { return m_forcedValid || (m_width != 0 && m_height != 0); }
    const Q7_NS::PWExtents& getExtents() const override { return m_extents; }
    unsigned long getDataWidth() const override { return m_width; }
    unsigned long getDataHeight() const override { return m_height; }
    unsigned long getSourceWidthDPI() const override { return m_sourceDPI; }
    unsigned long getSourceHeightDPI() const override { return m_sourceDPI; }
    unsigned long getUserWidthDPI() const override { return m_userWidthDPI; }
    unsigned long getUserHeightDPI() const override { return m_userHeightDPI; }
    bool setUserDPI(unsigned long x, unsigned long y) override;
    const Q7_NS::DisplayImage* getDisplayImage(unsigned) const override { return nullptr; }
    int getImageType() const override { return Q7_NS::kPNGImage; }
    void readAttributes(const Q7_NS::AttributeList&) override {}
    void setData(std::vector<uint8_t>) override {}
    void prepareDisplayImages() override {}
    bool isPlaceholder() const override { return false; }

private:
    void resize();

    unsigned long m_width;
    unsigned long m_height;
    unsigned long m_sourceDPI;
    unsigned long m_userWidthDPI;
    unsigned long m_userHeightDPI;
    bool m_forcedValid = false;
    Q7_NS::PWExtents m_extents;
};

} // namespace pw_test
