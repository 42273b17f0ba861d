#pragma once

#include "core_engine/render/q7_render_image_if.h"
#include "integration/images/q7_display_image.h"

#include <poppler.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// How long drawing a placed PDF's page may take. Each document is drawn once on trial, in a
/// child process, when it is opened; a page that takes longer (or stops the child) is taken
/// for a hostile one, and its image shows as a placeholder, with a log line, and keeps its
/// bytes. 10 s unless set; for the whole process. The verdict is remembered for the bytes
/// and the budget, so identical bytes are not tried again.
void setPDFDrawingBudget(std::chrono::milliseconds budget);
std::chrono::milliseconds pdfDrawingBudget();
/// How many trial drawings this process has run.
std::uint64_t pdfDrawingTrialsRun();
/// Forgets the remembered verdicts (tests that change what a trial decides).
void forgetPDFDrawingVerdicts();

/// A vector picture: page 1 of a PDF document opened with poppler, drawn as vectors at full
/// quality and from cached bitmaps otherwise. Keeps the bytes it was made from: a one-page
/// document is saved as those very bytes, a longer one as a new one-page PDF of its page 1.
/// Copies share the document and the bitmaps.
class PDFImage : public RenderImage_IF {
public:
    /// The reader's default: no document, invalid.
    PDFImage();
    /// Opens the file; a locked (password-protected) or unreadable file stays invalid.
    explicit PDFImage(const std::string& path);
    /// A document over the bytes, with the small display bitmaps when valid.
    explicit PDFImage(std::vector<uint8_t> bytes);
    /// As above; the trial drawing, and the small bitmaps still to make, stop when `cancelled`
    /// is set (from another thread).
    PDFImage(std::vector<uint8_t> bytes, const std::atomic<bool>* cancelled);
    PDFImage(const PDFImage& other);
    PDFImage& operator=(const PDFImage&) = delete;
    ~PDFImage() override;

    /// "Image" with uti "com.adobe.pdf", and its bytes when there are any.
    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<RenderImage_IF> clone() const override;
    bool isValid() const override { return m_valid; }
    const PWExtents& getExtents() const override { return m_extents; }
    unsigned long getDataWidth() const override { return m_width; }
    unsigned long getDataHeight() const override { return m_height; }
    unsigned long getSourceWidthDPI() const override { return 72; }
    unsigned long getSourceHeightDPI() const override { return 72; }
    unsigned long getUserWidthDPI() const override { return 72; }
    unsigned long getUserHeightDPI() const override { return 72; }
    /// Ignored: a vector picture's size is its page's.
    bool setUserDPI(unsigned long x, unsigned long y) override;
    /// Quality 0: page 1 as vectors; 7: none; any other: a bitmap (qualities outside the
    /// table get the quality-5 bitmap).
    const DisplayImage* getDisplayImage(unsigned quality) const override;
    int getImageType() const override { return kPDFImage; }
    void readAttributes(const AttributeList& attributes) override;
    /// A document over the bytes; no display bitmaps are made here.
    void setData(std::vector<uint8_t> bytes) override;
    void prepareDisplayImages() override;
    bool isPlaceholder() const override { return m_placeholder; }

    /// A document over PDF bytes (the converted EPS); true when it is valid.
    bool setDocumentFromProvider(std::vector<uint8_t> bytes);
    /// Pages in the document (0 without one).
    int pageCount() const;
    /// The bytes an "Image" element holds: the kept bytes of a one-page document, else a
    /// one-page PDF of page 1; empty without a document.
    std::vector<uint8_t> persistedBytes() const;

private:
    void open(std::vector<uint8_t> bytes);
    /// Stops early once `cancelled` (when given) is set.
    void makeSmallBitmaps(const std::atomic<bool>* cancelled = nullptr);

    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    std::shared_ptr<PopplerDocument> m_document;
    std::shared_ptr<PopplerPage> m_page;
    double m_pageWidth = 0.0;
    double m_pageHeight = 0.0;
    unsigned long m_width = 0;
    unsigned long m_height = 0;
    PWExtents m_extents;
    bool m_valid = false;
    bool m_placeholder = false;
    /// Set only while the constructor that was given it opens the document.
    const std::atomic<bool>* m_cancelled = nullptr;
    mutable std::map<unsigned, std::shared_ptr<const DisplayImage>> m_displayImages;
};

} // namespace Q7_NS
