#include "integration/images/q7_image_conversion.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/images/q7_display_image.h"
#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_pdf_image.h"

#include "core_engine/foundation/q7_log.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <glib.h>
#include "integration/images/q7_poppler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
/// The page gs gives an EPS file without a bounding box (US Letter): the picture is drawn into
/// the placeholder's frame whatever size it turns out to have.
constexpr double kDefaultEPSWidth = 612.0;
constexpr double kDefaultEPSHeight = 792.0;
/// The longer side of the placeholder bitmap: it is drawn stretched over the frame.
constexpr double kPlaceholderSide = 256.0;

bool gAsynchronous = false;
std::vector<ImageConversionListener_IF*> gListeners;
std::vector<std::weak_ptr<ImageConversion>> gRunning;

template <class Tell>
void tellListeners(Tell tell)
{
    // A listener may come or go while it is told.
    const std::vector<ImageConversionListener_IF*> listeners = gListeners;
    for (ImageConversionListener_IF* listener : listeners)
        if (std::find(gListeners.begin(), gListeners.end(), listener) != gListeners.end())
            tell(*listener);
}

void forgetEnded()
{
    std::erase_if(gRunning, [](const std::weak_ptr<ImageConversion>& weak) {
        const std::shared_ptr<ImageConversion> conversion = weak.lock();
        return !conversion || conversion->state() != ImageConversion::State::Running;
    });
}

/// The size of page 1 of the PDF bytes, in points, read without drawing anything.
std::optional<std::pair<double, double>> pdfPageSize(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return std::nullopt;
    PopplerDocument* document = openPDFDocument(bytes);
    if (!document)
        return std::nullopt;
    const Poppler& calls = poppler();
    std::optional<std::pair<double, double>> size;
    if (calls.documentGetNPages(document) >= 1) {
        if (PopplerPage* page = calls.documentGetPage(document, 0)) {
            double width = 0, height = 0;
            calls.pageGetSize(page, &width, &height);
            if (std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 && width <= 1e6 &&
                height <= 1e6)
                size = std::pair(width, height);
            calls.objectUnref(page);
        }
    }
    calls.objectUnref(document);
    return size;
}

/// A pale frame with a cross, in the proportions of the picture to come.
std::shared_ptr<const DisplayImage> placeholderBitmap(double width, double height, bool failed)
{
    const double scale = kPlaceholderSide / std::max(width, height);
    const int w = std::max(8, int(std::lround(width * scale)));
    const int h = std::max(8, int(std::lround(height * scale)));
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    {
        CairoContextPtr cr(cairo_create(surface.get()));
        cairo_set_source_rgba(cr.get(), 0.92, 0.92, 0.92, 1.0);
        cairo_paint(cr.get());
        if (failed)
            cairo_set_source_rgba(cr.get(), 0.75, 0.2, 0.2, 1.0);
        else
            cairo_set_source_rgba(cr.get(), 0.6, 0.6, 0.6, 1.0);
        cairo_set_line_width(cr.get(), 2.0);
        cairo_rectangle(cr.get(), 1, 1, w - 2, h - 2);
        cairo_move_to(cr.get(), 1, 1);
        cairo_line_to(cr.get(), w - 1, h - 1);
        cairo_move_to(cr.get(), w - 1, 1);
        cairo_line_to(cr.get(), 1, h - 1);
        cairo_stroke(cr.get());
    }
    cairo_surface_flush(surface.get());
    return DisplayImage::fromSurface(std::move(surface));
}

} // namespace

std::shared_ptr<ImageConversion> ImageConversion::start(Kind kind, std::vector<uint8_t> bytes)
{
    std::shared_ptr<ImageConversion> conversion(new ImageConversion(kind, std::move(bytes)));
    conversion->m_worker = std::thread([raw = conversion.get()] { raw->run(); });
    forgetEnded();
    gRunning.push_back(conversion);
    tellListeners([&conversion](ImageConversionListener_IF& listener) { listener.conversionStarted(conversion); });
    return conversion;
}

std::shared_ptr<ImageConversion> ImageConversion::kept(Kind kind, std::vector<uint8_t> bytes, std::string reason)
{
    std::shared_ptr<ImageConversion> conversion(new ImageConversion(kind, std::move(bytes)));
    conversion->m_state = State::Failed;
    conversion->m_failure = std::move(reason);
    return conversion;
}

ImageConversion::ImageConversion(Kind kind, std::vector<uint8_t> bytes) : m_kind(kind), m_bytes(std::move(bytes)) {}

ImageConversion::~ImageConversion()
{
    // Nobody shows the picture any more: its child process is killed, and the thread ends
    // with it.
    m_cancelled = true;
    joinWorker();
}

void ImageConversion::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void ImageConversion::run()
{
    std::unique_ptr<PDFImage> made;
    std::string failure;
    if (m_kind == Kind::EPS) {
        if (std::optional<std::vector<uint8_t>> pdf = convertEPSToPDF(m_bytes, std::chrono::seconds(30), &m_cancelled))
            made = std::make_unique<PDFImage>(std::move(*pdf), &m_cancelled);
        if (!made || !made->isValid())
            failure = "Ghostscript could not convert the PostScript picture: it is damaged, takes longer than "
                      "30 seconds, or Ghostscript is not installed.";
    } else {
        made = std::make_unique<PDFImage>(m_bytes, &m_cancelled);
        if (!made->isValid())
            failure = "The PDF picture cannot be drawn: its page is damaged or takes longer than " +
                      std::to_string(pdfDrawingBudget().count() / 1000) + " seconds to draw.";
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_state == State::Running && !m_cancelled) {
            if (failure.empty()) {
                m_result = std::move(made);
                m_state = State::Finished;
            } else {
                m_failure = failure;
                m_state = State::Failed;
            }
        }
    }
    m_ended.notify_all();
    // The listeners live on the main thread: they hear of the end from its event loop.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        std::weak_ptr<ImageConversion> weak = weak_from_this();
        QMetaObject::invokeMethod(
            application,
            [weak] {
                if (const std::shared_ptr<ImageConversion> conversion = weak.lock())
                    conversion->announceEnd();
            },
            Qt::QueuedConnection);
    }
}

ImageConversion::State ImageConversion::state() const
{
    const std::lock_guard lock(m_mutex);
    return m_state;
}

void ImageConversion::cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_state != State::Running)
            return;
        m_state = State::Cancelled;
        m_cancelled = true;
    }
    m_ended.notify_all();
    q7Log("ImageConversion::cancel() CONVERSION CANCELLED, line %d", __LINE__);
    announceEnd();
}

void ImageConversion::restart()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_state != State::Cancelled)
            return;
    }
    // The cancelled run stops within a few milliseconds of its child process.
    joinWorker();
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::Running;
        m_cancelled = false;
    }
    m_worker = std::thread([this] { run(); });
    forgetEnded();
    gRunning.push_back(weak_from_this());
    const std::shared_ptr<ImageConversion> self = shared_from_this();
    tellListeners([&self](ImageConversionListener_IF& listener) { listener.conversionStarted(self); });
}

void ImageConversion::wait() const
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_state != State::Running; });
}

const PDFImage* ImageConversion::result() const
{
    const std::lock_guard lock(m_mutex);
    return m_state == State::Finished ? m_result.get() : nullptr;
}

std::string ImageConversion::failureReason() const
{
    const std::lock_guard lock(m_mutex);
    return m_state == State::Failed ? m_failure : std::string();
}

void ImageConversion::announceEnd()
{
    if (state() == State::Running)
        return; // a late word from a run that was cancelled and started again
    forgetEnded();
    const std::shared_ptr<ImageConversion> self = shared_from_this();
    tellListeners([&self](ImageConversionListener_IF& listener) { listener.conversionEnded(self); });
}

namespace ImageConversions {

void setAsynchronous(bool asynchronous) { gAsynchronous = asynchronous; }

bool isAsynchronous() { return gAsynchronous; }

void addListener(ImageConversionListener_IF* listener)
{
    if (listener && std::find(gListeners.begin(), gListeners.end(), listener) == gListeners.end())
        gListeners.push_back(listener);
}

void removeListener(ImageConversionListener_IF* listener) { std::erase(gListeners, listener); }

std::vector<std::shared_ptr<ImageConversion>> running()
{
    forgetEnded();
    std::vector<std::shared_ptr<ImageConversion>> result;
    for (const std::weak_ptr<ImageConversion>& weak : gRunning)
        if (std::shared_ptr<ImageConversion> conversion = weak.lock())
            result.push_back(std::move(conversion));
    return result;
}

} // namespace ImageConversions

ConvertingImage::ConvertingImage() = default;

ConvertingImage::ConvertingImage(std::shared_ptr<ImageConversion> conversion, double widthPoints, double heightPoints)
    : m_conversion(std::move(conversion)),
      m_extents(widthPoints / kPointsPerMillimetre, heightPoints / kPointsPerMillimetre),
      m_width(static_cast<unsigned long>(widthPoints)),
      m_height(static_cast<unsigned long>(heightPoints)),
      m_sized(true)
{
}

void ConvertingImage::setData(std::vector<uint8_t> bytes)
{
    m_placeholder.reset();
    if (const std::optional<std::pair<double, double>> size = pdfPageSize(bytes)) {
        m_extents = PWExtents(size->first / kPointsPerMillimetre, size->second / kPointsPerMillimetre);
        m_width = static_cast<unsigned long>(size->first);
        m_height = static_cast<unsigned long>(size->second);
        m_sized = true;
        m_conversion = ImageConversion::start(ImageConversion::Kind::PDF, std::move(bytes));
        return;
    }
    m_extents = PWExtents();
    m_width = m_height = 0;
    m_sized = false;
    m_conversion = ImageConversion::kept(ImageConversion::Kind::PDF, std::move(bytes), "The PDF picture has no page.");
}

ConvertingImage::~ConvertingImage() = default;

std::unique_ptr<RenderImage_IF> ConvertingImage::clone() const
{
    return std::make_unique<ConvertingImage>(*this);
}

const DisplayImage* ConvertingImage::getDisplayImage(unsigned quality) const
{
    if (quality == kNoImageQuality || !m_sized)
        return nullptr;
    if (const PDFImage* picture = m_conversion->result())
        return picture->getDisplayImage(quality);
    const bool failed = m_conversion->state() != ImageConversion::State::Running;
    // Made again when the conversion ends without a picture, to show that it did.
    if (!m_placeholder || failed)
        m_placeholder = placeholderBitmap(double(std::max(1UL, m_width)), double(std::max(1UL, m_height)), failed);
    return m_placeholder.get();
}

void ConvertingImage::prepareDisplayImages()
{
    // The conversion makes the picture's small bitmaps on its own thread.
}

bool ConvertingImage::isPlaceholder() const
{
    return m_conversion != nullptr && m_conversion->result() == nullptr;
}

void ConvertingImage::persist(Archiver_IF& archiver) const
{
    // A saved file holds the picture, never the placeholder of a conversion under way.
    if (m_conversion != nullptr)
        m_conversion->wait();
    if (const PDFImage* picture = m_conversion != nullptr ? m_conversion->result() : nullptr) {
        picture->persist(archiver);
        return;
    }
    // As any picture that cannot be decoded here: its bytes are kept for a later reading.
    ArchiverElement element = archiver.beginElement("Image", {{"uti", kPDFTypeIdentifier}});
    static const std::vector<uint8_t> kNoBytes;
    const std::vector<uint8_t>& bytes = m_conversion != nullptr ? m_conversion->bytes() : kNoBytes;
    if (!bytes.empty() && bytes.size() <= std::numeric_limits<uint32_t>::max())
        archiver.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::unique_ptr<RenderImage_IF> makeVectorImage(ImageConversion::Kind kind, std::vector<uint8_t> bytes)
{
    if (!ImageConversions::isAsynchronous()) {
        if (kind == ImageConversion::Kind::EPS)
            return std::make_unique<EPSImage>(bytes);
        return std::make_unique<PDFImage>(std::move(bytes));
    }
    if (bytes.empty())
        return nullptr;
    std::optional<std::pair<double, double>> size;
    if (kind == ImageConversion::Kind::PDF) {
        size = pdfPageSize(bytes);
        if (!size)
            return nullptr; // no PDF page: nothing to convert
    } else {
        size = epsBoundingBoxSize(bytes).value_or(std::pair(kDefaultEPSWidth, kDefaultEPSHeight));
    }
    return std::make_unique<ConvertingImage>(ImageConversion::start(kind, std::move(bytes)), size->first,
                                             size->second);
}

} // namespace Q7_NS

namespace Q7_NS {

std::unique_ptr<RenderImage_IF> makeReadVectorImage()
{
    if (ImageConversions::isAsynchronous())
        return std::make_unique<ConvertingImage>();
    return std::make_unique<PDFImage>();
}

} // namespace Q7_NS
