#include "integration/images/q7_image_conversion.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/images/q7_display_image.h"
#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_pdf_image.h"

#include "core_engine/foundation/q7_log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <glib.h>
#include "integration/images/q7_poppler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <list>
#include <optional>
#include <thread>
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

/// The state a run's thread touches. The thread owns it with the conversion, so that it stays
/// whole however long the thread goes on after the conversion has gone or started again: the
/// bytes, the cancelled flag that Ghostscript's and poppler's waits poll, and what the run made.
struct ImageConversion::Job {
    Job(Kind kind, std::shared_ptr<const std::vector<uint8_t>> bytes, std::weak_ptr<ImageConversion> owner)
        : kind(kind), bytes(std::move(bytes)), owner(std::move(owner))
    {
    }

    /// The run itself, on its thread.
    static void run(const std::shared_ptr<Job>& job);
    /// Ends a running job as Cancelled and sets the flag its thread polls; false when it had
    /// already ended.
    bool cancel();
    State state() const
    {
        const std::lock_guard lock(mutex);
        return current;
    }

    const Kind kind;
    const std::shared_ptr<const std::vector<uint8_t>> bytes;
    /// Told of the end, on the main thread; the thread never holds the conversion itself.
    const std::weak_ptr<ImageConversion> owner;
    /// Read on the main thread as the run starts.
    ImageConverter converter;
    std::atomic<bool> cancelled{false};
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    State current = State::Running;
    std::string failure;
    std::unique_ptr<PDFImage> result;
};

/// The threads of the runs. Each is joined on a thread of this class's own once its run has
/// ended, so that nobody who drops or restarts a conversion waits for one; what a run made
/// is let go there too, when it was the last to hold it (a poppler document can take a while
/// to take apart). When the program ends, every run still going is cancelled and joined.
class ImageConversion::Workers {
public:
    /// Made with the first run.
    static Workers& instance();
    /// Whether the program has ended them all for good (the static is gone).
    static bool ended() { return s_ended.load(); }
    /// The workers while they are there to take a job: none before the first run and after
    /// the program's end.
    static Workers* existing() { return s_existing.load(); }
    Workers() { s_existing = this; }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers()
    {
        s_existing = nullptr;
        s_ended = true;
        endAll();
    }

    /// Starts the job's run on a thread of its own.
    void launch(const std::shared_ptr<Job>& job);
    /// Takes a job nobody shows any more; let go of on the reaper's thread.
    void retire(std::shared_ptr<Job> job);
    /// Cancels every run still going and joins every thread (the reaper's too).
    void endAll();

private:
    struct Worker {
        std::uint64_t id = 0;
        std::thread thread;
        std::shared_ptr<Job> job;
    };

    void reap();
    void finished(std::uint64_t id);

    static inline std::atomic<bool> s_ended{false};
    static inline std::atomic<Workers*> s_existing{nullptr};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<Worker> m_workers;
    std::vector<std::uint64_t> m_finished;
    std::vector<std::shared_ptr<Job>> m_retired;
    std::uint64_t m_lastId = 0;
    bool m_stopping = false;
    std::thread m_reaper;
};

namespace {

/// Ends the runs when the application object goes, before main returns: the statics their
/// threads use (poppler's library, the trial verdicts) are still there then.
class EndWorkersWithApplication : public QObject {
public:
    EndWorkersWithApplication(QObject* application, void (*end)()) : QObject(application), m_end(end) {}
    ~EndWorkersWithApplication() override { m_end(); }
    EndWorkersWithApplication(const EndWorkersWithApplication&) = delete;
    EndWorkersWithApplication& operator=(const EndWorkersWithApplication&) = delete;

private:
    void (*const m_end)();
};

/// Ghostscript for EPS, then poppler's trial drawing and small bitmaps of the PDF.
ConvertedPicture convertWithGhostscriptAndPoppler(ImageConversion::Kind kind, const std::vector<uint8_t>& bytes,
                                                  const std::atomic<bool>& cancelled)
{
    ConvertedPicture made;
    if (kind == ImageConversion::Kind::EPS) {
        if (std::optional<std::vector<uint8_t>> pdf = convertEPSToPDF(bytes, std::chrono::seconds(30), &cancelled))
            made.picture = std::make_unique<PDFImage>(std::move(*pdf), &cancelled);
        if (!made.picture || !made.picture->isValid())
            made.failure = "Ghostscript could not convert the PostScript picture: it is damaged, takes longer than "
                           "30 seconds, or Ghostscript is not installed.";
    } else {
        made.picture = std::make_unique<PDFImage>(bytes, &cancelled);
        if (!made.picture->isValid())
            made.failure = "The PDF picture cannot be drawn: its page is damaged or takes longer than " +
                           std::to_string(pdfDrawingBudget().count() / 1000) + " seconds to draw.";
    }
    return made;
}

} // namespace

ImageConversion::Workers& ImageConversion::Workers::instance()
{
    static Workers workers;
    return workers;
}

void ImageConversion::Workers::launch(const std::shared_ptr<Job>& job)
{
    // Made on the main thread, where the application object lives.
    if (QCoreApplication* application = QCoreApplication::instance();
        application != nullptr && QThread::currentThread() == application->thread()) {
        static QPointer<QObject> guard;
        if (guard.isNull())
            guard = new EndWorkersWithApplication(application, [] {
                if (Workers* workers = existing())
                    workers->endAll();
            });
    }
    const std::lock_guard lock(m_mutex);
    if (!m_reaper.joinable())
        m_reaper = std::thread([this] { reap(); });
    const std::uint64_t id = ++m_lastId;
    // Made under the lock: the run cannot tell of its end before it is listed.
    std::thread thread([this, id, job] {
        Job::run(job);
        finished(id);
    });
    m_workers.push_back(Worker{id, std::move(thread), job});
}

void ImageConversion::Workers::retire(std::shared_ptr<Job> job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_reaper.joinable()) {
            m_retired.push_back(std::move(job));
            m_wake.notify_all();
            return;
        }
    }
    // No run was ever started, or they have all been ended: nothing of weight to let go of.
    job.reset();
}

void ImageConversion::Workers::finished(std::uint64_t id)
{
    const std::lock_guard lock(m_mutex);
    m_finished.push_back(id);
    m_wake.notify_all();
}

void ImageConversion::Workers::reap()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_finished.empty() || !m_retired.empty(); });
        std::list<Worker> done;
        for (const std::uint64_t id : m_finished) {
            const auto found = std::find_if(m_workers.begin(), m_workers.end(),
                                            [id](const Worker& worker) { return worker.id == id; });
            if (found != m_workers.end())
                done.splice(done.end(), m_workers, found);
        }
        m_finished.clear();
        std::vector<std::shared_ptr<Job>> retired = std::move(m_retired);
        m_retired.clear();
        if (done.empty() && retired.empty() && m_stopping)
            return;
        lock.unlock();
        for (Worker& worker : done)
            worker.thread.join();
        done.clear();
        retired.clear();
        lock.lock();
    }
}

void ImageConversion::Workers::endAll()
{
    std::list<Worker> workers;
    std::thread reaper;
    {
        const std::lock_guard lock(m_mutex);
        for (Worker& worker : m_workers)
            worker.job->cancel();
        workers = std::move(m_workers);
        m_workers.clear();
        m_stopping = true;
        reaper = std::move(m_reaper);
        m_wake.notify_all();
    }
    if (reaper.joinable())
        reaper.join();
    for (Worker& worker : workers)
        worker.thread.join();
    workers.clear();
    const std::lock_guard lock(m_mutex);
    m_finished.clear();
    m_retired.clear();
    m_stopping = false;
}

void ImageConversion::Job::run(const std::shared_ptr<Job>& job)
{
    ConvertedPicture made = job->converter(job->kind, *job->bytes, job->cancelled);
    bool ended = false;
    {
        const std::lock_guard lock(job->mutex);
        if (job->current == State::Running && !job->cancelled) {
            if (made.picture != nullptr && made.failure.empty()) {
                job->result = std::move(made.picture);
                job->current = State::Finished;
            } else {
                job->failure = made.failure.empty() ? "The picture could not be converted." : made.failure;
                job->current = State::Failed;
            }
            ended = true;
        }
    }
    job->ended.notify_all();
    // A cancelled run was told of by its cancel; the listeners live on the main thread and hear
    // of the end from its event loop.
    if (QCoreApplication* application = ended ? QCoreApplication::instance() : nullptr) {
        QMetaObject::invokeMethod(
            application,
            [owner = job->owner] {
                if (const std::shared_ptr<ImageConversion> conversion = owner.lock())
                    conversion->announceEnd();
            },
            Qt::QueuedConnection);
    }
    // A picture made too late for its cancelled run is let go of here, on this thread.
}

bool ImageConversion::Job::cancel()
{
    {
        const std::lock_guard lock(mutex);
        cancelled = true;
        if (current != State::Running)
            return false;
        current = State::Cancelled;
    }
    ended.notify_all();
    return true;
}

std::shared_ptr<ImageConversion> ImageConversion::start(Kind kind, std::vector<uint8_t> bytes)
{
    std::shared_ptr<ImageConversion> conversion(new ImageConversion(kind, std::move(bytes)));
    conversion->launch();
    forgetEnded();
    gRunning.push_back(conversion);
    tellListeners([&conversion](ImageConversionListener_IF& listener) { listener.conversionStarted(conversion); });
    return conversion;
}

std::shared_ptr<ImageConversion> ImageConversion::kept(Kind kind, std::vector<uint8_t> bytes, std::string reason)
{
    std::shared_ptr<ImageConversion> conversion(new ImageConversion(kind, std::move(bytes)));
    auto job = std::make_shared<Job>(kind, conversion->m_bytes, conversion);
    job->current = State::Failed;
    job->failure = std::move(reason);
    conversion->m_job = std::move(job);
    return conversion;
}

ImageConversion::ImageConversion(Kind kind, std::vector<uint8_t> bytes)
    : m_kind(kind), m_bytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)))
{
}

ImageConversion::~ImageConversion()
{
    // Nobody shows the picture any more: its child process is killed, and its thread ends with
    // it, joined by the workers' reaper.
    if (m_job == nullptr)
        return;
    m_job->cancel();
    if (Workers* workers = Workers::existing())
        workers->retire(std::move(m_job));
}

std::shared_ptr<ImageConversion::Job> ImageConversion::currentJob() const
{
    const std::lock_guard lock(m_jobMutex);
    return m_job;
}

void ImageConversion::launch()
{
    auto job = std::make_shared<Job>(m_kind, m_bytes, weak_from_this());
    const ImageConverter& installed = ImageConverterSeam::installed();
    job->converter = installed ? installed : ImageConverter(convertWithGhostscriptAndPoppler);
    {
        const std::lock_guard lock(m_jobMutex);
        m_job = job;
    }
    if (Workers::ended()) {
        // The program is past its end: nothing may start a thread now.
        Job::run(job);
        return;
    }
    Workers::instance().launch(job);
}

void ImageConversion::endAllRuns()
{
    if (Workers* workers = Workers::existing())
        workers->endAll();
}

ImageConversion::State ImageConversion::state() const
{
    return currentJob()->state();
}

void ImageConversion::cancel()
{
    if (!currentJob()->cancel())
        return;
    q7Log("ImageConversion::cancel() CONVERSION CANCELLED, line %d", __LINE__);
    announceEnd();
}

void ImageConversion::restart()
{
    std::shared_ptr<Job> cancelled = currentJob();
    if (cancelled->state() != State::Cancelled)
        return;
    // The cancelled run ends on its own: its thread belongs to the workers now.
    launch();
    if (Workers* workers = Workers::existing())
        workers->retire(std::move(cancelled));
    forgetEnded();
    gRunning.push_back(weak_from_this());
    const std::shared_ptr<ImageConversion> self = shared_from_this();
    tellListeners([&self](ImageConversionListener_IF& listener) { listener.conversionStarted(self); });
}

void ImageConversion::wait() const
{
    const std::shared_ptr<Job> job = currentJob();
    std::unique_lock lock(job->mutex);
    job->ended.wait(lock, [&job] { return job->current != State::Running; });
}

const PDFImage* ImageConversion::result() const
{
    const std::shared_ptr<Job> job = currentJob();
    const std::lock_guard lock(job->mutex);
    return job->current == State::Finished ? job->result.get() : nullptr;
}

std::string ImageConversion::failureReason() const
{
    const std::shared_ptr<Job> job = currentJob();
    const std::lock_guard lock(job->mutex);
    return job->current == State::Failed ? job->failure : std::string();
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
