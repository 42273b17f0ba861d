#pragma once

#include "core_engine/render/q7_render_image_if.h"
#include "integration/images/q7_display_image.h"

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// A raster picture (JPEG, PNG, TIFF, GIF, BMP, ICO, ICNS, ...) decoded by Qt's image
/// readers. Keeps the very bytes it was made from and writes them back unchanged; bytes Qt
/// cannot decode (Photoshop, JPEG 2000, unknown) are kept with their type and drawn as a
/// placeholder. Copies share the bytes, the pixels and the display bitmaps.
class RasterImage : public RenderImage_IF {
public:
    /// The reader's default: no data, invalid, PNG type, 72 dpi.
    RasterImage();
    /// The file's bytes; an unreadable file leaves the default, invalid state.
    explicit RasterImage(const std::string& path);
    /// Decodes the bytes, takes the resolution they state and makes the small display
    /// bitmaps.
    explicit RasterImage(std::vector<uint8_t> bytes);
    RasterImage(const RasterImage& other);
    RasterImage& operator=(const RasterImage&) = delete;
    ~RasterImage() override;

    /// "Image" with uti, user_width_dpi, user_height_dpi and the bytes; nothing without data.
    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<RenderImage_IF> clone() const override;
    bool isValid() const override { return m_valid; }
    const PWExtents& getExtents() const override { return m_extents; }
    unsigned long getDataWidth() const override { return m_dataWidth; }
    unsigned long getDataHeight() const override { return m_dataHeight; }
    unsigned long getSourceWidthDPI() const override { return m_sourceDPIX; }
    unsigned long getSourceHeightDPI() const override { return m_sourceDPIY; }
    unsigned long getUserWidthDPI() const override { return m_userDPIX; }
    unsigned long getUserHeightDPI() const override { return m_userDPIY; }
    bool setUserDPI(unsigned long x, unsigned long y) override;
    const DisplayImage* getDisplayImage(unsigned quality) const override;
    int getImageType() const override;
    /// user_width_dpi and user_height_dpi; the uti too, kept for bytes that cannot be decoded.
    void readAttributes(const AttributeList& attributes) override;
    void setData(std::vector<uint8_t> bytes) override;
    void prepareDisplayImages() override;
    bool isPlaceholder() const override { return m_placeholder; }

    const std::string& typeIdentifier() const { return m_uti; }

private:
    void loadFromData(std::vector<uint8_t> bytes);

    std::shared_ptr<const std::vector<uint8_t>> m_data;
    std::string m_uti;
    QImage m_image;
    unsigned long m_dataWidth = 0;
    unsigned long m_dataHeight = 0;
    unsigned long m_sourceDPIX = 72;
    unsigned long m_sourceDPIY = 72;
    unsigned long m_userDPIX = 72;
    unsigned long m_userDPIY = 72;
    PWExtents m_extents;
    bool m_valid = false;
    bool m_placeholder = false;
    bool m_embedsAsJPEG = false; // the bytes are a JPEG a PDF can hold as it stands
    mutable std::map<unsigned, std::shared_ptr<const DisplayImage>> m_displayImages;
};

} // namespace Q7_NS
