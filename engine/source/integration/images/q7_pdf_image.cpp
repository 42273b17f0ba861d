#include "integration/images/q7_pdf_image.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/images/q7_cairo_image_utils.h"
#include "integration/images/q7_child_process.h"
#include "integration/images/q7_image_data.h"
#include "integration/images/q7_poppler.h"
#include "integration/q7_sha256.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/render/q7_image_display_quality.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <unistd.h>

namespace Q7_NS {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr unsigned kVectorQuality = kImageQualityFull;
/// The longer side of the trial drawing, in pixels: what a page costs to draw lies in its
/// operators far more than in its pixels.
constexpr double kTrialSide = 256.0;
constexpr const char* kTrialProgramName = "pw_pdf_trial";
/// The trial folders' names: "pw-pdf-<pid>-XXXXXX".
const std::string kTrialFolderPrefix = "pw-pdf-";

std::atomic<long long> gDrawingBudgetMilliseconds{10000};

enum class TrialDrawing { Finished, TooSlow, Crashed, NotTried };

using Digest = std::array<std::uint8_t, 32>;

/// What earlier trials decided, by the digest of the bytes drawn and the budget they had. The
/// same picture placed five times, or opened again, costs one trial: a difficult one would
/// otherwise cost the whole budget each time.
class TrialVerdicts {
public:
    static TrialVerdicts& instance()
    {
        static TrialVerdicts verdicts;
        return verdicts;
    }
    std::optional<TrialDrawing> find(const Digest& digest, long long budget)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_verdicts.find({digest, budget});
        return found == m_verdicts.end() ? std::nullopt : std::optional(found->second);
    }
    void remember(const Digest& digest, long long budget, TrialDrawing verdict)
    {
        const std::lock_guard lock(m_mutex);
        // A digest is a few dozen bytes; the bound only keeps a long session's map in check.
        if (m_verdicts.size() >= kMostVerdicts)
            m_verdicts.clear();
        m_verdicts[{digest, budget}] = verdict;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_verdicts.clear();
    }

private:
    static constexpr std::size_t kMostVerdicts = 4096;
    std::mutex m_mutex;
    std::map<std::pair<Digest, long long>, TrialDrawing> m_verdicts;
};

std::atomic<std::uint64_t> gTrialsRun{0};

/// The trial's helper program: installed in <prefix>/libexec/pagewick beside the program's
/// bin/, else built into the program's own folder, else where this build tree made it (the
/// tests and the driver run from other folders of the tree).
std::string trialProgram()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> candidates;
    if (!error) {
        candidates.push_back(executable.parent_path().parent_path() / "libexec" / "pagewick" / kTrialProgramName);
        candidates.push_back(executable.parent_path() / kTrialProgramName);
    }
    candidates.emplace_back(PW_PDF_TRIAL_BUILD_PATH);
    for (const fs::path& candidate : candidates)
        if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return {};
}

/// Draws page 1 of the bytes once in a helper program of its own, so that a page that never
/// finishes (drawings that call each other in a fan-out) or that brings poppler down costs the
/// budget and no more. The helper is started with exec, never as a fork of this process: the
/// trial runs on a worker thread, and a forked copy of a process with threads may find a
/// lock (of the allocator, of poppler, of fontconfig) held forever by a thread it lacks.
TrialDrawing drawTrial(const std::vector<uint8_t>& bytes, const std::atomic<bool>* cancelled)
{
    const std::string program = trialProgram();
    if (program.empty()) {
        q7Log("PDFImage::open() the trial drawing program %s was not found, line %d", kTrialProgramName, __LINE__);
        return TrialDrawing::NotTried;
    }
    const PrivateTemporaryFolder folder(kTrialFolderPrefix);
    if (!folder.isValid() || !folder.write("page.pdf", bytes))
        return TrialDrawing::NotTried;
    ++gTrialsRun;
    const ChildOutcome outcome =
        runConfinedProgram(program, {folder.file("page.pdf"), std::to_string(int(kTrialSide))},
                           environmentWithTemporaryFolder(folder.path()),
                           ChildLimits{pdfDrawingBudget(), std::nullopt, cancelled});
    switch (outcome) {
    case ChildOutcome::Succeeded:
        return TrialDrawing::Finished;
    case ChildOutcome::TimedOut:
        return TrialDrawing::TooSlow;
    case ChildOutcome::Failed:
        return TrialDrawing::Crashed;
    case ChildOutcome::NotStarted:
    case ChildOutcome::Cancelled:
        return TrialDrawing::NotTried;
    }
    return TrialDrawing::NotTried;
}

/// The verdict on the bytes' page 1: an earlier trial's, or a new trial's, remembered unless
/// it could not be run.
TrialDrawing cachedTrial(const std::vector<uint8_t>& bytes, const std::atomic<bool>* cancelled)
{
    const Digest digest = sha256(bytes.data(), bytes.size());
    const long long budget = pdfDrawingBudget().count();
    if (const std::optional<TrialDrawing> known = TrialVerdicts::instance().find(digest, budget))
        return *known;
    const TrialDrawing verdict = drawTrial(bytes, cancelled);
    if (verdict != TrialDrawing::NotTried)
        TrialVerdicts::instance().remember(digest, budget, verdict);
    return verdict;
}

void unrefObject(gpointer object)
{
    if (object)
        poppler().objectUnref(object);
}

cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                       data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void setPDFDrawingBudget(std::chrono::milliseconds budget)
{
    gDrawingBudgetMilliseconds = std::max<long long>(1, budget.count());
}

std::chrono::milliseconds pdfDrawingBudget()
{
    return std::chrono::milliseconds(gDrawingBudgetMilliseconds.load());
}

std::uint64_t pdfDrawingTrialsRun()
{
    return gTrialsRun.load();
}

void forgetPDFDrawingVerdicts()
{
    TrialVerdicts::instance().clear();
}

PDFImage::PDFImage() = default;

PDFImage::PDFImage(const std::string& path) : PDFImage(readFileBytes(path).value_or(std::vector<uint8_t>())) {}

PDFImage::PDFImage(std::vector<uint8_t> bytes)
{
    open(std::move(bytes));
    makeSmallBitmaps();
}

PDFImage::PDFImage(std::vector<uint8_t> bytes, const std::atomic<bool>* cancelled) : m_cancelled(cancelled)
{
    open(std::move(bytes));
    // The flag belongs to the conversion that made this image, which may end before it.
    m_cancelled = nullptr;
    makeSmallBitmaps(cancelled);
}

PDFImage::PDFImage(const PDFImage& other) = default;

PDFImage::~PDFImage() = default;

void PDFImage::open(std::vector<uint8_t> bytes)
{
    if (bytes.empty())
        return;
    m_displayImages.clear();
    m_document.reset();
    m_page.reset();
    m_valid = false;
    m_extents = PWExtents();
    m_width = m_height = 0;
    m_bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    // Undecodable bytes stay, so that a save writes them back.
    m_placeholder = true;
    PopplerDocument* document = openPDFDocument(*m_bytes);
    if (!document)
        return;
    m_document.reset(document, unrefObject);
    if (poppler().documentGetNPages(document) < 1)
        return;
    m_page.reset(poppler().documentGetPage(document, 0), unrefObject);
    if (!m_page)
        return;
    poppler().pageGetSize(m_page.get(), &m_pageWidth, &m_pageHeight);
    if (!std::isfinite(m_pageWidth) || !std::isfinite(m_pageHeight) || m_pageWidth < 1 || m_pageHeight < 1
        || m_pageWidth > 1e6 || m_pageHeight > 1e6)
        return;
    switch (cachedTrial(*m_bytes, m_cancelled)) {
    case TrialDrawing::Finished:
    case TrialDrawing::NotTried:
        break;
    case TrialDrawing::TooSlow:
        q7Log("PDFImage::open() drawing the page took longer than %lld ms; the image shows as a placeholder, line %d",
              static_cast<long long>(pdfDrawingBudget().count()), __LINE__);
        return;
    case TrialDrawing::Crashed:
        q7Log("PDFImage::open() drawing the page failed; the image shows as a placeholder, line %d", __LINE__);
        return;
    }
    m_width = static_cast<unsigned long>(m_pageWidth);
    m_height = static_cast<unsigned long>(m_pageHeight);
    m_extents = PWExtents(m_pageWidth / kPointsPerMillimetre, m_pageHeight / kPointsPerMillimetre);
    m_valid = true;
    m_placeholder = false;
}

void PDFImage::makeSmallBitmaps(const std::atomic<bool>* cancelled)
{
    if (!m_valid)
        return;
    // Each drawing can take a good part of the budget: a cancel stops between them.
    for (const unsigned quality : {4u, 9u, 8u}) {
        if (cancelled != nullptr && cancelled->load())
            return;
        getDisplayImage(quality);
    }
}

bool PDFImage::setUserDPI(unsigned long, unsigned long)
{
    return m_valid;
}

const DisplayImage* PDFImage::getDisplayImage(unsigned quality) const
{
    if (!m_valid || quality == kNoImageQuality)
        return nullptr;
    const unsigned key = quality == kVectorQuality || hasDisplayBitmap(quality) ? quality : kDefaultDisplayQuality;
    auto found = m_displayImages.find(key);
    if (found != m_displayImages.end() && found->second)
        return found->second.get();
    std::shared_ptr<const DisplayImage> made = key == kVectorQuality
        ? DisplayImage::fromPDFPage(m_page.get(), m_pageWidth, m_pageHeight)
        : CairoImageUtils::createScaledImageFromPDF_ForDisplay(m_page.get(), m_width, m_height, key);
    if (!made)
        return nullptr;
    m_displayImages[key] = made;
    return made.get();
}

void PDFImage::readAttributes(const AttributeList&) {}

void PDFImage::setData(std::vector<uint8_t> bytes)
{
    open(std::move(bytes));
}

bool PDFImage::setDocumentFromProvider(std::vector<uint8_t> bytes)
{
    open(std::move(bytes));
    return m_valid;
}

void PDFImage::prepareDisplayImages()
{
    getDisplayImage(8);
    getDisplayImage(4);
    getDisplayImage(9);
}

int PDFImage::pageCount() const
{
    return m_document ? poppler().documentGetNPages(m_document.get()) : 0;
}

std::vector<uint8_t> PDFImage::persistedBytes() const
{
    if (!m_bytes)
        return {};
    if (!m_valid || pageCount() == 1)
        return *m_bytes;
    // Page 1 alone, drawn for printing into a PDF of its integer point size.
    std::vector<uint8_t> out;
    {
        CairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(&appendToVector, &out, double(m_width),
                                                                    double(m_height)));
        CairoContextPtr cr(cairo_create(surface.get()));
        cairo_rectangle(cr.get(), 0, 0, m_pageWidth, m_pageHeight);
        cairo_clip(cr.get());
        poppler().pageRenderForPrinting(m_page.get(), cr.get());
        cairo_show_page(cr.get());
        cr.reset();
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return *m_bytes;
    }
    return out;
}

std::unique_ptr<RenderImage_IF> PDFImage::clone() const
{
    return std::make_unique<PDFImage>(*this);
}

void PDFImage::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement("Image", {{"uti", kPDFTypeIdentifier}});
    const std::vector<uint8_t> bytes = persistedBytes();
    if (!bytes.empty() && bytes.size() <= std::numeric_limits<uint32_t>::max())
        archiver.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace Q7_NS
