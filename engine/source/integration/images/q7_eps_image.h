#pragma once

#include "integration/images/q7_pdf_image.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

/// EPS converted to PDF by an external Ghostscript run (`gs -dSAFER -dEPSCrop`), confined to
/// a private temporary folder and 512 MB of address space, and killed when it takes longer
/// than the limit, when `cancelled` is set or when this process dies; none when gs is missing,
/// fails, times out or is cancelled.
std::optional<std::vector<uint8_t>> convertEPSToPDF(const std::vector<uint8_t>& eps,
                                                   std::chrono::milliseconds limit = std::chrono::seconds(30),
                                                   const std::atomic<bool>* cancelled = nullptr);

/// The size in points that gs gives the picture's page (-dEPSCrop): the header's
/// %%HiResBoundingBox, else its %%BoundingBox (of the PostScript section of a DOS EPS
/// file); none without a usable one.
std::optional<std::pair<double, double>> epsBoundingBoxSize(const std::vector<uint8_t>& eps);

/// An EPS picture: converted to PDF once, when made, and from then on a PDFImage in every
/// respect (type 8, written as a PDF). A failed conversion leaves it invalid.
class EPSImage : public RenderImage_IF {
public:
    explicit EPSImage(const std::string& path);
    explicit EPSImage(const std::vector<uint8_t>& bytes);
    EPSImage(const EPSImage& other) = default;
    EPSImage& operator=(const EPSImage&) = delete;
    ~EPSImage() override;

    void persist(Archiver_IF& archiver) const override { m_pdf.persist(archiver); }
    std::unique_ptr<RenderImage_IF> clone() const override;
    bool isValid() const override { return m_pdf.isValid(); }
    const PWExtents& getExtents() const override { return m_pdf.getExtents(); }
    unsigned long getDataWidth() const override { return m_pdf.getDataWidth(); }
    unsigned long getDataHeight() const override { return m_pdf.getDataHeight(); }
    unsigned long getSourceWidthDPI() const override { return m_pdf.getSourceWidthDPI(); }
    unsigned long getSourceHeightDPI() const override { return m_pdf.getSourceHeightDPI(); }
    unsigned long getUserWidthDPI() const override { return m_pdf.getUserWidthDPI(); }
    unsigned long getUserHeightDPI() const override { return m_pdf.getUserHeightDPI(); }
    bool setUserDPI(unsigned long x, unsigned long y) override { return m_pdf.setUserDPI(x, y); }
    const DisplayImage* getDisplayImage(unsigned quality) const override { return m_pdf.getDisplayImage(quality); }
    int getImageType() const override { return m_pdf.getImageType(); }
    void readAttributes(const AttributeList& attributes) override { m_pdf.readAttributes(attributes); }
    void setData(std::vector<uint8_t> bytes) override { m_pdf.setData(std::move(bytes)); }
    void prepareDisplayImages() override { m_pdf.prepareDisplayImages(); }
    bool isPlaceholder() const override { return m_pdf.isPlaceholder(); }

private:
    PDFImage m_pdf;
};

} // namespace Q7_NS
