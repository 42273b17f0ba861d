#pragma once

#include "core_engine/foundation/q7_seam.h"
#include "core_engine/render/q7_render_image_if.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Q7_NS {

class DisplayImage;
class PDFImage;

/// One vector picture made ready on a thread of its own: an EPS file converted by Ghostscript,
/// or a PDF page given its trial drawing and small bitmaps. Either can take tens of seconds,
/// which the window must not wait for. Shared by the images that show it; the last one to go
/// cancels it. Nothing here waits for the thread: a run given up (the conversion gone, or
/// started again) ends on its own, and is joined off the window's thread; every run still
/// going is cancelled and joined as the program ends.
class ImageConversion : public std::enable_shared_from_this<ImageConversion> {
public:
    enum class Kind { EPS, PDF };
    enum class State { Running, Finished, Failed, Cancelled };

    /// Starts converting the bytes, and tells the listeners.
    static std::shared_ptr<ImageConversion> start(Kind kind, std::vector<uint8_t> bytes);
    /// Bytes that give no picture, kept as they are (Failed from the start, nobody told).
    static std::shared_ptr<ImageConversion> kept(Kind kind, std::vector<uint8_t> bytes, std::string reason);
    ~ImageConversion();
    ImageConversion(const ImageConversion&) = delete;
    ImageConversion& operator=(const ImageConversion&) = delete;

    Kind kind() const { return m_kind; }
    State state() const;
    /// The source bytes, as they came.
    const std::vector<uint8_t>& bytes() const { return *m_bytes; }
    /// Stops the work (its child process is killed); the state becomes Cancelled at once. A
    /// finished or failed conversion stays as it is.
    void cancel();
    /// A cancelled conversion runs again (the picture came back, by a redo); others stay.
    void restart();
    /// Waits until the conversion is no longer running.
    void wait() const;
    /// The converted picture once Finished; null before and otherwise. Read on the thread that
    /// draws the document only.
    const PDFImage* result() const;
    /// Why it failed, in the user's words; empty unless Failed.
    std::string failureReason() const;

    /// Tells the listeners that this conversion ended (on the main thread, from its event loop).
    void announceEnd();

    /// Cancels every run still going and joins every conversion thread, here and now. The
    /// program's end calls it before its pictures go: none is then taken apart while a run
    /// still reads it, nor on a thread of its own after the libraries it uses. Runs started
    /// afterwards get threads again.
    static void endAllRuns();

private:
    /// One run: what its thread reads and writes, which it owns with the conversion.
    struct Job;
    /// Owns the runs' threads, and joins them as they end.
    class Workers;

    ImageConversion(Kind kind, std::vector<uint8_t> bytes);
    std::shared_ptr<Job> currentJob() const;
    /// A fresh run of the bytes, on a thread of its own.
    void launch();

    const Kind m_kind;
    const std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    /// Guards which run is the current one (a restart makes another).
    mutable std::mutex m_jobMutex;
    std::shared_ptr<Job> m_job;
};

/// What a conversion's run made of the bytes: the picture, or why there is none.
struct ConvertedPicture {
    std::unique_ptr<PDFImage> picture;
    std::string failure;
};

/// Turns a conversion's bytes into its picture, on the run's own thread; expected to stop soon
/// after `cancelled` is set. Ghostscript's and poppler's unless one is installed; read when a
/// run starts.
using ImageConverter = std::function<ConvertedPicture(ImageConversion::Kind kind, const std::vector<uint8_t>& bytes,
                                                      const std::atomic<bool>& cancelled)>;
using ImageConverterSeam = Seam<ImageConverter>;

/// Who hears of conversions: the windows, which show the progress, offer the cancel, redraw
/// the finished picture and tell of a failed one. Told on the main thread.
class ImageConversionListener_IF {
public:
    virtual ~ImageConversionListener_IF() = default;
    virtual void conversionStarted(const std::shared_ptr<ImageConversion>& conversion) = 0;
    virtual void conversionEnded(const std::shared_ptr<ImageConversion>& conversion) = 0;
};

/// Whether pictures are converted off the main thread, and who is told. Off by default: the
/// driver, the headless mode and the tests convert at once, as before; the desktop program
/// turns it on.
namespace ImageConversions {
void setAsynchronous(bool asynchronous);
bool isAsynchronous();
void addListener(ImageConversionListener_IF* listener);
void removeListener(ImageConversionListener_IF* listener);
/// The conversions now running.
std::vector<std::shared_ptr<ImageConversion>> running();
} // namespace ImageConversions

/// A vector picture whose conversion may still run: until it has finished it shows a
/// placeholder of the size the picture will have (the EPS bounding box, the PDF page), so that
/// the graphic placed with it keeps its frame; afterwards it is the converted picture. Copies
/// share the conversion. Written as the converted PDF (a save waits for the conversion); a
/// failed or cancelled one keeps its source bytes, as any undecodable picture does. The
/// document reader makes it empty and gives it its PDF bytes through setData, as a PDFImage.
class ConvertingImage : public RenderImage_IF {
public:
    /// The reader's default: no picture, invalid, until setData.
    ConvertingImage();
    ConvertingImage(std::shared_ptr<ImageConversion> conversion, double widthPoints, double heightPoints);
    ConvertingImage(const ConvertingImage& other) = default;
    ConvertingImage& operator=(const ConvertingImage&) = delete;
    ~ConvertingImage() override;

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<RenderImage_IF> clone() const override;
    /// Once it has a picture size: a placeholder, then the picture.
    bool isValid() const override { return m_sized; }
    const PWExtents& getExtents() const override { return m_extents; }
    unsigned long getDataWidth() const override { return m_width; }
    unsigned long getDataHeight() const override { return m_height; }
    unsigned long getSourceWidthDPI() const override { return 72; }
    unsigned long getSourceHeightDPI() const override { return 72; }
    unsigned long getUserWidthDPI() const override { return 72; }
    unsigned long getUserHeightDPI() const override { return 72; }
    bool setUserDPI(unsigned long, unsigned long) override { return true; }
    /// The converted picture's, or the placeholder bitmap (none for quality 7).
    const DisplayImage* getDisplayImage(unsigned quality) const override;
    int getImageType() const override { return kPDFImage; }
    void readAttributes(const AttributeList&) override {}
    /// PDF bytes read from a document: their page's size at once, the picture from its
    /// conversion; bytes without a page are kept, invalid, as a PDFImage keeps them.
    void setData(std::vector<uint8_t> bytes) override;
    void prepareDisplayImages() override;
    /// Until the conversion has finished.
    bool isPlaceholder() const override;

    const std::shared_ptr<ImageConversion>& conversion() const { return m_conversion; }

private:
    std::shared_ptr<ImageConversion> m_conversion;
    PWExtents m_extents;
    unsigned long m_width = 0;
    unsigned long m_height = 0;
    bool m_sized = false;
    mutable std::shared_ptr<const DisplayImage> m_placeholder;
};

/// The picture of EPS or PDF bytes: with asynchronous conversions, a ConvertingImage whose
/// conversion has started (null for bytes that give no picture size: no PDF page, no EPS at
/// all); otherwise an EPSImage or PDFImage converted at once.
std::unique_ptr<RenderImage_IF> makeVectorImage(ImageConversion::Kind kind, std::vector<uint8_t> bytes);

/// The picture the document reader makes for a PDF "Image" element: with asynchronous
/// conversions an empty ConvertingImage, else an empty PDFImage.
std::unique_ptr<RenderImage_IF> makeReadVectorImage();

} // namespace Q7_NS
