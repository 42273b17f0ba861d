#include "ui/palettes/QCDocumentImageCache.h"

#include "ui/documents/ConvertingPictures.h"
#include "ui/services/LayoutProgress.h"
#include "ui/services/QtDocumentObserver.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_render_context.h"
#include "integration/images/q7_image_conversion.h"

#include <cairo.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

namespace Q7_NS {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// The shortest a thumbnail's longer side may be, in points.
constexpr double kMinGreaterImageDimension = 50.0;
// The portrayal printing uses, with its first flag set and images at display quality 4.
constexpr uint64_t kThumbnailOptionBits = 0x438000;
constexpr int kThumbnailImageQuality = kImageQualityThumbnail;
const QColor kEmptyHalfColour = QColor::fromRgbF(0.4F, 0.4F, 0.4F, 1.0F);

float clampedScale(float factor) { return std::clamp(factor, 0.0F, 1.0F); }

// A band's clip reaches a pixel beyond its picture, so that rounding never cuts into it; the
// view culls a millimetre beyond that for ink outside its object's bounds.
constexpr double kCullSlack = 1.0;

/// The white pages and the grey empty half of a one-page spread, with drawing clipped to the
/// page; in pixels of the whole thumbnail.
void paintSpreadBackground(cairo_t* cairo, int w, int h, bool first, bool last)
{
    if (!first && !last) {
        cairo_set_source_rgba(cairo, 1.0, 1.0, 1.0, 1.0);
        cairo_rectangle(cairo, 0, 0, w, h);
        cairo_fill(cairo);
        return;
    }
    // The first spread's page is its right half, the last one's its left half.
    const double half = w * 0.5;
    const double pageX = first ? half : 0.0;
    cairo_set_source_rgba(cairo, 0.4, 0.4, 0.4, 1.0);
    cairo_rectangle(cairo, half - pageX, 0, half, h);
    cairo_fill(cairo);
    cairo_set_source_rgba(cairo, 1.0, 1.0, 1.0, 1.0);
    cairo_rectangle(cairo, pageX, 0, half, h);
    cairo_fill_preserve(cairo);
    cairo_clip(cairo);
}

/// The thumbnail's styled view, noting how far from its object the farthest shadow drawn
/// reaches up or down, in millimetres: a band drawn without the shadow's source lacks it.
class ShadowReachView final : public StyledView {
public:
    using StyledView::StyledView;

    void beginShadow(const ShadowAttributes& shadow) override
    {
        note(shadow);
        StyledView::beginShadow(shadow);
    }
    void beginShadowGroup() override
    {
        note(getShadow());
        StyledView::beginShadowGroup();
    }
    double shadowReach() const { return m_reach; }

private:
    void note(const ShadowAttributes& shadow)
    {
        // The canvas blurs over twice the blur value around the offset picture.
        const double reach = std::fabs(shadow.offset.y) + 2.0 * std::fabs(shadow.blur);
        m_reach = std::isfinite(reach) ? std::max(m_reach, reach) : std::numeric_limits<double>::infinity();
    }

    double m_reach = 0.0;
};

PortrayContext thumbnailPortrayContext()
{
    PortrayContext context;
    context.options = kThumbnailOptionBits;
    context.imageDisplayQuality = kThumbnailImageQuality;
    context.linkOutput = true;
    context.simplifiedDrawing = false;
    return context;
}

} // namespace

/// Hands the cache the conversions that end while it observes its document (main thread).
class QCDocumentImageCache::ConversionWatch final : public ImageConversionListener_IF {
public:
    explicit ConversionWatch(QCDocumentImageCache& cache) : m_cache(&cache) { ImageConversions::addListener(this); }
    ~ConversionWatch() override { ImageConversions::removeListener(this); }
    ConversionWatch(const ConversionWatch&) = delete;
    ConversionWatch& operator=(const ConversionWatch&) = delete;

    void conversionStarted(const std::shared_ptr<ImageConversion>&) override {}
    void conversionEnded(const std::shared_ptr<ImageConversion>& conversion) override
    {
        if (conversion)
            m_cache->receiveConversionEnded(*conversion);
    }

private:
    QCDocumentImageCache* m_cache;
};

QCDocumentImageCache::QCDocumentImageCache(Document& document, float scaleFactor, bool observesDocument,
                                           QObject* parent)
    : QObject(parent)
    , m_Document(&document)
    , m_observesDocument(observesDocument)
    , m_imageScaleFactor(clampedScale(scaleFactor))
    , m_bodySpreadCache(std::make_unique<QCImageCache>())
{
    m_bodySpreadCache->setCacheName(QString::fromUtf8(kCacheName));
    m_bodySpreadCache->setDataSource(this);
    if (observesDocument) {
        m_DocumentObserver = std::make_unique<QtDocumentObserver>(document, this);
        m_conversionWatch = std::make_unique<ConversionWatch>(*this);
        connect(&LayoutProgress::instance(), &LayoutProgress::sliceLaidOut, this,
                &QCDocumentImageCache::receiveLayoutSlice);
    }
    // A document in memory is complete; a file still loading announces itself when done.
    setupSizesFromDocument();
    m_drawTimer.setSingleShot(true);
    m_drawTimer.setInterval(0);
    connect(&m_drawTimer, &QTimer::timeout, this, &QCDocumentImageCache::drawNextSlice);
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(kStructuralReloadDelay);
    connect(&m_reloadTimer, &QTimer::timeout, this, &QCDocumentImageCache::delayedReloadBodySpreadCache);
}

QCDocumentImageCache::~QCDocumentImageCache()
{
    m_conversionWatch.reset();
    m_DocumentObserver.reset();
    m_bodySpreadCache->setDataSource(nullptr);
}

std::size_t QCDocumentImageCache::spreadCount() const { return m_Document->getBodyPages().getSpreadCount(); }

bool QCDocumentImageCache::isFacing() const { return m_Document->getBodyPages().isFacingPages(); }

std::size_t QCDocumentImageCache::numberOfImagesInCache(QCImageCache& /*cache*/) { return spreadCount(); }

QImage QCDocumentImageCache::imageWithSize(QCImageCache& cache, QSize size, std::size_t index)
{
    if (index >= spreadCount() || size.isEmpty())
        return {};
    if (auto finished = m_finished.find(index); finished != m_finished.end()) {
        QImage image = std::move(finished->second);
        m_finished.erase(finished);
        return image;
    }
    m_pending.insert(index);
    scheduleDrawing();
    if (m_interim == Interim::CurrentItem && index < cache.cacheSize())
        return cache.imageArray()[index]->imageRepresentation();
    if (m_interim == Interim::BeforeReload && index < m_imagesBeforeReload.size() &&
        !m_imagesBeforeReload[index].isNull())
        return m_imagesBeforeReload[index];
    return blankSpreadImage(size, index);
}

QString QCDocumentImageCache::titleForImageAtIndex(QCImageCache& /*cache*/, std::size_t index)
{
    return (isFacing() ? QStringLiteral("Spread %1") : QStringLiteral("Page %1")).arg(index + 1);
}

QString QCDocumentImageCache::subtitleForImageAtIndex(QCImageCache& /*cache*/, std::size_t index)
{
    if (!isFacing())
        return QString();
    if (isFacingAndFirstRightPage(index))
        return QStringLiteral("Page 1");
    if (isFacingAndLastLeftPage(index))
        return QStringLiteral("Page %1").arg(m_Document->getBodyPages().getPageCount());
    return QStringLiteral("Pages %1,%2").arg(2 * index).arg(2 * index + 1);
}

bool QCDocumentImageCache::isFacingAndFirstRightPage(std::size_t index) const { return isFacing() && index == 0; }

bool QCDocumentImageCache::isFacingAndLastLeftPage(std::size_t index) const
{
    return isFacing() && index + 1 == spreadCount() && m_Document->getBodyPages().getPageCount() % 2 == 0;
}

QImage QCDocumentImageCache::blankSpreadImage(QSize size, std::size_t index) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int w = size.width();
    const int h = size.height();
    QPainter painter(&image);
    const double half = w / 2.0;
    if (isFacingAndFirstRightPage(index))
        painter.fillRect(QRectF(0, 0, half, h), kEmptyHalfColour);
    else if (isFacingAndLastLeftPage(index))
        painter.fillRect(QRectF(half, 0, w - half, h), kEmptyHalfColour);
    return image;
}

QImage QCDocumentImageCache::drawSpreadImage(QSize size, std::size_t index)
{
    if (index >= spreadCount() || size.isEmpty())
        return {};
    ++m_spreadsDrawn;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    drawSpreadBand(image, index, 0, size.height(), size.height());
    drawSpine(image, index);
    return image;
}

int QCDocumentImageCache::drawSpreadBand(QImage& image, std::size_t index, int top, int bottom, int margin)
{
    const int w = image.width();
    const int h = image.height();
    top = std::clamp(top, 0, h);
    bottom = std::clamp(bottom, top, h);
    margin = std::max(margin, 0);
    if (index >= spreadCount() || top == bottom || w <= 0)
        return 0;
    const int from = std::max(0, top - margin);
    const int to = std::min(h, bottom + margin);
    const bool whole = from == 0 && to == h;
    // A band is drawn into a picture of its own rows and margins, so that nothing drawn for
    // the margins lands on rows already finished; only the band's rows are copied over.
    QImage band;
    QImage& target = whole ? image : band;
    if (!whole)
        band = QImage(w, to - from, QImage::Format_ARGB32_Premultiplied);
    if (target.isNull())
        throw std::runtime_error("no memory for the thumbnail");
    target.fill(Qt::transparent);
    // cairo's ARGB32 is Qt's premultiplied ARGB32 in the machine's byte order: both draw into
    // the same pixels.
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(target.bits(), CAIRO_FORMAT_ARGB32, w, target.height(),
                                                                static_cast<int>(target.bytesPerLine())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo cannot draw into the thumbnail");
    const double scale = m_documentSpreadSize.width() / static_cast<double>(w);
    double reach = 0.0;
    {
        CairoContextPtr cairo(cairo_create(surface.get()));
        // Whole rows shift the picture by whole pixels: every pixel comes out as it does when
        // the spread is drawn whole.
        cairo_translate(cairo.get(), 0.0, -from);
        const bool first = isFacingAndFirstRightPage(index);
        const bool last = isFacingAndLastLeftPage(index);
        paintSpreadBackground(cairo.get(), w, h, first, last);

        const PWExtents& pageSize = m_Document->getPageSize();
        CairoRenderContext renderContext(cairo.get(), CairoMapping::Points);
        renderContext.setDeviceExtents(PWExtents(w, h));
        ShadowReachView view(std::make_unique<View2D>(std::make_unique<PWCairoCanvas>(renderContext), ViewScale{scale, scale}));
        if (view.beginDrawing()) {
            view.activate();
            bool culling = false;
            if (!whole) {
                // Only what can show in the band's picture is portrayed: the cost of a band
                // follows its share of the spread. Device units are pixels, y up.
                const PWPosition low = view.deviceToWorld(PWPosition(-kCullSlack, h - to - kCullSlack));
                const PWPosition high = view.deviceToWorld(PWPosition(w + kCullSlack, h - from + kCullSlack));
                culling = view.setClipBounds(PWBounds(low, high));
            }
            const PWLocation location(PWPosition(first ? pageSize.width : 0.0, 0.0), PWOrientation(0.0));
            const PortrayContext context = thumbnailPortrayContext();
            PageManager& body = m_Document->getBodyPages();
            Spread& spread = body.getSpread(index);
            const auto spreadIndex = static_cast<int64_t>(index);
            // Master content such as page numbers is drawn for this spread.
            m_Document->getMasterBodyCache() = MasterBodyCacheManager{0, spreadIndex, &spread};
            const int64_t masterIndex = m_Document->getMasterSpreadIdxForBodySpreadIdx(spreadIndex);
            PageManager& master = m_Document->getMasterPages();
            if (masterIndex >= 0 && static_cast<std::size_t>(masterIndex) < master.getSpreadCount())
                master.getSpread(static_cast<std::size_t>(masterIndex)).getWorkspace().portray(view, location, context, true);
            spread.getWorkspace().portray(view, location, context, true);
            if (culling)
                view.clearClipBounds();
            view.deactivate();
        }
        reach = view.shadowReach();
    }
    cairo_surface_flush(surface.get());
    if (!whole) {
        const auto rowBytes = static_cast<std::size_t>(w) * 4U;
        for (int row = top; row < bottom; ++row)
            std::memcpy(image.scanLine(row), band.constScanLine(row - from), rowBytes);
    }
    // In rows: the picture's scale is the same across and down.
    const double rows = std::ceil(reach * kPointsPerMillimetre / scale);
    return std::isfinite(rows) ? static_cast<int>(std::min(rows, static_cast<double>(h))) : h;
}

void QCDocumentImageCache::drawSpine(QImage& image, std::size_t index) const
{
    if (!isFacing() || isFacingAndFirstRightPage(index) || isFacingAndLastLeftPage(index) || image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    CairoSurfacePtr surface(
        cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, w, h, static_cast<int>(image.bytesPerLine())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;
    {
        CairoContextPtr spine(cairo_create(surface.get()));
        const auto x = static_cast<float>(std::floor(w * 0.5) + 0.5);
        cairo_set_source_rgba(spine.get(), 0.0, 0.0, 0.0, 0.8);
        cairo_set_line_width(spine.get(), 1.0);
        cairo_move_to(spine.get(), x, 0.0);
        cairo_line_to(spine.get(), x, h);
        cairo_stroke(spine.get());
    }
    cairo_surface_flush(surface.get());
}

int32_t QCDocumentImageCache::calculateMaxPermittedGreaterImageDimension() const
{
    const std::size_t n = spreadCount();
    if (n < 51)
        return 400;
    if (n < 101)
        return 300;
    if (n < 201)
        return 200;
    if (n < 401)
        return 150;
    return 100;
}

void QCDocumentImageCache::setupSizesFromDocument()
{
    const PWExtents& page = m_Document->getPageSize();
    const double width = page.width * kPointsPerMillimetre * (isFacing() ? 2.0 : 1.0);
    const double height = page.height * kPointsPerMillimetre;
    m_documentSpreadSize = QSizeF(width, height);
    m_maxPermittedGreaterImageDimension = calculateMaxPermittedGreaterImageDimension();
    const double longer = std::max(width, height);
    if (!(longer > 0.0) || !std::isfinite(longer))
        return;
    const auto maxFactor = static_cast<float>(m_maxPermittedGreaterImageDimension / longer);
    const auto minFactor = static_cast<float>(kMinGreaterImageDimension / longer);
    m_maxCachedImageSize = m_documentSpreadSize * static_cast<double>(maxFactor);
    m_minCachedImageSize = m_documentSpreadSize * static_cast<double>(minFactor);
    setupActualCacheImageSize();
}

void QCDocumentImageCache::setupActualCacheImageSize()
{
    const QSizeF size = getImageSizeForScaleFactor(m_imageScaleFactor);
    m_actualCachedImageSize = QSize(static_cast<int>(size.width() + 0.5), static_cast<int>(size.height() + 0.5));
    m_bodySpreadCache->setImageSize(m_actualCachedImageSize);
}

void QCDocumentImageCache::setImageScaleFactor(float factor)
{
    m_imageScaleFactor = clampedScale(factor);
    setupActualCacheImageSize();
}

QSizeF QCDocumentImageCache::getImageSizeForScaleFactor(float factor) const
{
    const double f = factor;
    return QSizeF(m_minCachedImageSize.width() + f * (m_maxCachedImageSize.width() - m_minCachedImageSize.width()),
                  m_minCachedImageSize.height() + f * (m_maxCachedImageSize.height() - m_minCachedImageSize.height()));
}

float QCDocumentImageCache::getScaleFactorForImageWidth(float width) const
{
    const double range = m_maxCachedImageSize.width() - m_minCachedImageSize.width();
    return static_cast<float>((width - m_minCachedImageSize.width()) / range);
}

void QCDocumentImageCache::reload()
{
    // The images shown so far stay until their spreads are drawn again.
    m_imagesBeforeReload.clear();
    for (const auto& item : m_bodySpreadCache->imageArray())
        m_imagesBeforeReload.push_back(item->imageRepresentation());
    m_finished.clear();
    m_pending.clear();
    m_inProgress.reset();
    m_interim = Interim::BeforeReload;
    m_bodySpreadCache->reload();
    m_interim = Interim::BlankPage;
    m_imagesBeforeReload.clear();
}

void QCDocumentImageCache::delayedReloadBodySpreadCache() { reload(); }

void QCDocumentImageCache::receiveDocumentLoaded()
{
    setupSizesFromDocument();
    reload();
}

void QCDocumentImageCache::receivePageSizeChange()
{
    setupSizesFromDocument();
    reload();
}

void QCDocumentImageCache::shiftPending(std::size_t from, std::ptrdiff_t by)
{
    std::set<std::size_t> shifted;
    for (std::size_t index : m_pending) {
        if (index < from)
            shifted.insert(index);
        else if (by >= 0 || index >= from + static_cast<std::size_t>(-by))
            shifted.insert(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + by));
    }
    m_pending = std::move(shifted);
}

void QCDocumentImageCache::repairImageCaches()
{
    // The command may have changed what the half-drawn thumbnail shows, or moved its spread:
    // it waits with the others, its index shifted with theirs, and is drawn afresh.
    abandonSpreadInProgress();
    const int32_t permitted = calculateMaxPermittedGreaterImageDimension();
    if (permitted != m_maxPermittedGreaterImageDimension) {
        m_maxPermittedGreaterImageDimension = permitted;
        setupSizesFromDocument();
        reload();
        return;
    }
    const PWLastChangeInfo& change = m_Document->getLastChange();
    if (!change.hasChanges())
        return;
    const auto source = static_cast<std::size_t>(change.sourceIndexForOperation());
    const auto destination = static_cast<std::size_t>(change.destinationIndexForOperation());
    const auto quantity = static_cast<std::size_t>(change.quantityForOperation());
    if (change.didInsertBodySpreads()) {
        shiftPending(destination, static_cast<std::ptrdiff_t>(quantity));
        m_bodySpreadCache->insertImagesAtIndex(destination, quantity, true);
    } else if (change.didDeleteBodySpreads()) {
        shiftPending(source, -static_cast<std::ptrdiff_t>(quantity));
        std::set<std::size_t> removed;
        for (std::size_t k = 0; k < quantity; ++k)
            removed.insert(source + k);
        m_bodySpreadCache->removeImagesAtIndexes(removed, true);
    } else if (change.didMoveBodySpreads()) {
        std::set<std::size_t> moved;
        for (std::size_t index : m_pending) {
            std::size_t to = index;
            if (index == source)
                to = destination;
            else if (source < destination && index > source && index <= destination)
                to = index - 1;
            else if (destination < source && index >= destination && index < source)
                to = index + 1;
            moved.insert(to);
        }
        m_pending = std::move(moved);
        m_bodySpreadCache->moveImageAtIndex(source, destination, true);
    } else {
        if (!change.hasEditedSpreads())
            return;
        if (change.hasEditedAllMasterSpreads() || change.hasEditedMiddleMasterSpread()) {
            reload();
            return;
        }
        std::set<std::size_t> indexes;
        if (change.hasEditedBodySpreads())
            for (uint64_t index : change.editedBodySpreadIndices())
                indexes.insert(static_cast<std::size_t>(index));
        if (change.hasEditedFirstMasterSpread())
            indexes.insert(0);
        if (change.hasEditedLastMasterSpread() && spreadCount() > 0)
            indexes.insert(spreadCount() - 1);
        redrawSpreads(indexes);
        return;
    }
    // Titles, subtitles and one-page halves after the change point shift: everything is drawn
    // again once a burst of changes has settled.
    m_reloadTimer.start();
}

void QCDocumentImageCache::redrawSpreads(const std::set<std::size_t>& indexes)
{
    if (indexes.empty())
        return;
    m_interim = Interim::CurrentItem;
    m_bodySpreadCache->editImagesAtIndexes(indexes, true);
    m_interim = Interim::BlankPage;
}

void QCDocumentImageCache::receiveLayoutSlice(Flow* flow)
{
    if (!flow)
        return;
    PageManager& body = m_Document->getBodyPages();
    FlowManager& flows = body.getFlowManager();
    bool ours = false;
    for (std::size_t i = 0; i < flows.size() && !ours; ++i)
        ours = &flows.flowAt(i) == flow;
    if (!ours || !body.hasChangeBounds())
        return;
    std::set<std::size_t> changed;
    for (std::size_t i = 0; i < body.getSpreadCount(); ++i)
        if (!body.getSpread(i).getWorkspace().getRoot().getChangeBounds().empty())
            changed.insert(i);
    // A thumbnail half drawn from the text before the slice is begun again.
    if (m_inProgress && changed.count(m_inProgress->index) != 0)
        abandonSpreadInProgress();
    redrawSpreads(changed);
}

void QCDocumentImageCache::receiveConversionEnded(const ImageConversion& conversion)
{
    // A failed or cancelled picture keeps its placeholder; the undo that may take it back
    // repairs the thumbnails as any command does.
    if (conversion.state() != ImageConversion::State::Finished)
        return;
    const std::set<std::size_t> showing = ConvertingPictures::bodySpreadsShowing(*m_Document, conversion);
    // A thumbnail half drawn with the placeholder is begun again.
    if (m_inProgress && showing.count(m_inProgress->index) != 0)
        abandonSpreadInProgress();
    redrawSpreads(showing);
}

void QCDocumentImageCache::setVisibleRange(std::size_t first, std::size_t last)
{
    m_visibleFirst = std::min(first, last);
    m_visibleLast = std::max(first, last);
}

std::size_t QCDocumentImageCache::nextPendingIndex() const
{
    const auto visible = m_pending.lower_bound(m_visibleFirst);
    if (visible != m_pending.end() && *visible <= m_visibleLast)
        return *visible;
    return *m_pending.begin();
}

std::optional<std::size_t> QCDocumentImageCache::spreadInProgress() const
{
    if (!m_inProgress)
        return std::nullopt;
    return m_inProgress->index;
}

void QCDocumentImageCache::abandonSpreadInProgress()
{
    if (!m_inProgress)
        return;
    m_pending.insert(m_inProgress->index);
    m_inProgress.reset();
    scheduleDrawing();
}

bool QCDocumentImageCache::drawNextBand(std::chrono::microseconds target)
{
    using Clock = std::chrono::steady_clock;
    SpreadInProgress& spread = *m_inProgress;
    if (spread.index >= m_bodySpreadCache->cacheSize() || spread.index >= spreadCount()) {
        m_inProgress.reset();
        return false;
    }
    if (spread.image.size() != m_actualCachedImageSize) {
        // The first band, or the thumbnails were resized meanwhile: the rows drawn so far are
        // of the old size.
        spread.image = QImage(m_actualCachedImageSize, QImage::Format_ARGB32_Premultiplied);
        spread.nextRow = 0;
        spread.margin = 0;
    }
    if (spread.image.isNull()) {
        m_inProgress.reset();
        return false;
    }
    const int h = spread.image.height();
    if (!(m_rowCost > 0.0))
        m_rowCost = 4.0 * static_cast<double>(std::chrono::microseconds(kDrawingSliceBudget).count()) / h;
    // As many rows as the target allows, the margins drawn with them counted.
    const double fitting = static_cast<double>(target.count()) / m_rowCost - 2.0 * spread.margin;
    const int rows = std::min(std::max(static_cast<int>(std::clamp(fitting, 0.0, double(h))), kMinimumBandRows),
                              h - spread.nextRow);
    const int top = spread.nextRow;
    // A picture that reaches the last row holds every row below the band finished, margin
    // and all: they are kept rather than drawn again.
    const int bottom = top + rows + spread.margin >= h ? h : top + rows;
    const Clock::time_point before = Clock::now();
    const int reach = drawSpreadBand(spread.image, spread.index, top, bottom, spread.margin);
    const double took = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
    // The estimate of the next band: the costliest row of late, forgotten slowly, so that one
    // dense band makes the next ones careful without holding them back for good.
    const int drawnRows = std::min(h, bottom + spread.margin) - std::max(0, top - spread.margin);
    m_rowCost = std::max(took / std::max(drawnRows, 1), m_rowCost * 0.8);
    if (reach > spread.margin) {
        // A shadow reaches further than the bands so far were drawn around: rows above may
        // lack shadows cast from below them, so the spread starts again with wider margins.
        spread.margin = reach + 1;
        spread.nextRow = 0;
        return false;
    }
    spread.nextRow = bottom;
    if (bottom < h)
        return false;
    drawSpine(spread.image, spread.index);
    ++m_spreadsDrawn;
    const std::size_t index = spread.index;
    m_finished[index] = std::move(spread.image);
    m_inProgress.reset();
    m_bodySpreadCache->editImageAtIndex(index, false);
    m_finished.erase(index);
    return true;
}

std::size_t QCDocumentImageCache::drawPendingImages(std::chrono::microseconds budget)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::size_t completed = 0;
    bool drewBand = false;
    while (hasPendingImages()) {
        const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // Bands of at most a quarter of the budget, planned to fill its share of the budget:
        // a band may take twice its estimate and the slice still keeps to the budget.
        const auto target = std::min(budget / 4, budget * kDrawingSliceFillEighths / 8 - spent);
        const int margin = m_inProgress ? m_inProgress->margin : 0;
        const double smallest = m_rowCost * (kMinimumBandRows + 2 * margin);
        if (drewBand && static_cast<double>(target.count()) < smallest)
            break;
        if (!m_inProgress) {
            const std::size_t index = nextPendingIndex();
            m_pending.erase(index);
            if (index >= m_bodySpreadCache->cacheSize())
                continue;
            m_inProgress = SpreadInProgress{index, QImage()};
        }
        drewBand = true;
        const std::size_t index = m_inProgress->index;
        try {
            if (drawNextBand(target))
                ++completed;
        } catch (const std::exception& error) {
            // Drawing runs from the event loop, where nothing may escape: the spread keeps
            // what it shows and the others are still drawn.
            q7Log("QCDocumentImageCache::drawPendingImages() - spread %zu not drawn: %s", index, error.what());
            m_inProgress.reset();
        }
    }
    return completed;
}

void QCDocumentImageCache::scheduleDrawing()
{
    if (!m_drawTimer.isActive())
        m_drawTimer.start();
}

void QCDocumentImageCache::drawNextSlice()
{
    drawPendingImages(kDrawingSliceBudget);
    if (hasPendingImages())
        scheduleDrawing();
}

} // namespace Q7_NS
