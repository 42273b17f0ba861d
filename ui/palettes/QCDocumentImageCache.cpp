#include "ui/palettes/QCDocumentImageCache.h"

#include "ui/shell/QtDocumentObserver.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_render_context.h"

#include <cairo.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Q7_NS {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// The shortest a thumbnail's longer side may be, in points.
constexpr double kMinGreaterImageDimension = 50.0;
// The portrayal printing uses, with its first flag set and images at display quality 4.
constexpr uint64_t kThumbnailOptionBits = 0x438000;
constexpr int kThumbnailImageQuality = 4;
const QColor kEmptyHalfColour = QColor::fromRgbF(0.4F, 0.4F, 0.4F, 1.0F);

float clampedScale(float factor) { return std::clamp(factor, 0.0F, 1.0F); }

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
    if (observesDocument)
        m_DocumentObserver = std::make_unique<QtDocumentObserver>(document, this);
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
    const int w = size.width();
    const int h = size.height();
    const bool first = isFacingAndFirstRightPage(index);
    const bool last = isFacingAndLastLeftPage(index);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // cairo's ARGB32 is Qt's premultiplied ARGB32 in the machine's byte order: both draw into
    // the same pixels.
    CairoSurfacePtr surface(
        cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, w, h, static_cast<int>(image.bytesPerLine())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return blankSpreadImage(size, index);
    {
        CairoContextPtr cairo(cairo_create(surface.get()));
        const double half = w * 0.5;
        cairo_set_source_rgba(cairo.get(), 0.4, 0.4, 0.4, 1.0);
        if (first)
            cairo_rectangle(cairo.get(), 0, 0, half, h);
        else if (last)
            cairo_rectangle(cairo.get(), half, 0, half, h);
        cairo_fill(cairo.get());
        cairo_set_source_rgba(cairo.get(), 1.0, 1.0, 1.0, 1.0);
        if (first)
            cairo_rectangle(cairo.get(), half, 0, half, h);
        else if (last)
            cairo_rectangle(cairo.get(), 0, 0, half, h);
        else
            cairo_rectangle(cairo.get(), 0, 0, w, h);
        if (first || last) {
            cairo_fill_preserve(cairo.get());
            cairo_clip(cairo.get());
        } else {
            cairo_fill(cairo.get());
        }

        const PWExtents& pageSize = m_Document->getPageSize();
        const double scale = m_documentSpreadSize.width() / static_cast<double>(m_actualCachedImageSize.width());
        CairoRenderContext renderContext(cairo.get(), CairoMapping::Points);
        renderContext.setDeviceExtents(PWExtents(w, h));
        StyledView view(std::make_unique<View2D>(std::make_unique<PWCairoCanvas>(renderContext), ViewScale{scale, scale}));
        if (view.beginDrawing()) {
            view.activate();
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
            view.deactivate();
        }
    }
    if (!first && !last && isFacing()) {
        CairoContextPtr spine(cairo_create(surface.get()));
        const auto x = static_cast<float>(std::floor(w * 0.5) + 0.5);
        cairo_set_source_rgba(spine.get(), 0.0, 0.0, 0.0, 0.8);
        cairo_set_line_width(spine.get(), 1.0);
        cairo_move_to(spine.get(), x, 0.0);
        cairo_line_to(spine.get(), x, h);
        cairo_stroke(spine.get());
    }
    cairo_surface_flush(surface.get());
    return image;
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
        // Each keeps its picture until it is drawn again.
        m_interim = Interim::CurrentItem;
        m_bodySpreadCache->editImagesAtIndexes(indexes, true);
        m_interim = Interim::BlankPage;
        return;
    }
    // Titles, subtitles and one-page halves after the change point shift: everything is drawn
    // again once a burst of changes has settled.
    m_reloadTimer.start();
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

std::size_t QCDocumentImageCache::drawPendingImages(std::chrono::microseconds budget)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::size_t drawn = 0;
    while (!m_pending.empty()) {
        const std::size_t index = nextPendingIndex();
        m_pending.erase(index);
        if (index >= m_bodySpreadCache->cacheSize())
            continue;
        const Clock::time_point before = Clock::now();
        QImage image;
        try {
            image = drawSpreadImage(m_actualCachedImageSize, index);
        } catch (const std::exception& error) {
            // Drawing runs from the event loop, where nothing may escape: the spread keeps
            // what it shows and the others are still drawn.
            q7Log("QCDocumentImageCache::drawPendingImages() - spread %zu not drawn: %s", index, error.what());
        }
        // The estimate of the next drawing: the slowest recent one, forgotten slowly, so that
        // one slow spread makes the next slices careful without holding them back for good.
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before);
        m_longestDrawing = std::max(took, m_longestDrawing * 9 / 10);
        ++drawn;
        if (!image.isNull()) {
            m_finished[index] = std::move(image);
            m_bodySpreadCache->editImageAtIndex(index, false);
            m_finished.erase(index);
        }
        // Stop before a drawing that would likely overrun the budget, with half as much again
        // to spare, since one spread can take longer than the slowest so far.
        const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        if (spent + m_longestDrawing * 3 / 2 > budget)
            break;
    }
    return drawn;
}

void QCDocumentImageCache::scheduleDrawing()
{
    if (!m_drawTimer.isActive())
        m_drawTimer.start();
}

void QCDocumentImageCache::drawNextSlice()
{
    drawPendingImages(kDrawingSliceBudget);
    if (!m_pending.empty())
        scheduleDrawing();
}

} // namespace Q7_NS
