#include "integration/canvas/q7_cairo_targets.h"

#include "integration/pdf/q7_pdf_xref_repair.h"

#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/styles/q7_colour.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

constexpr double kDefaultPageWidth = 612.0;
constexpr double kDefaultPageHeight = 792.0;
constexpr int kStockWhite = 0;
// How far from a whole buffer pixel a scroll may be and still move the picture.
constexpr double kWholePixelTolerance = 1e-4;
constexpr const char* kCreator = "Pagewick Vuzuzuzaz";

// Marks a window context that has been given the engine's device space and the state.
cairo_user_data_key_t gWindowContextMark;

// cairo's tag attribute strings quote with ' and escape ' and \ with a backslash.
std::string quotedTagValue(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

// mkstemp makes files only their owner may read; the export gets the permissions of the
// file it replaces, or those a new file would get.
mode_t permissionsFor(const std::string& path)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A new temporary file beside the target, hidden, with the permissions the target will have;
// null, with the path left empty, when it cannot be made.
std::FILE* createTemporaryBeside(const std::string& target, std::string& temporaryPath)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string pattern = target.substr(0, nameStart) + "." + target.substr(nameStart) + ".boxes.XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        return nullptr;
    fchmod(descriptor, permissionsFor(target));
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        std::remove(pattern.c_str());
        return nullptr;
    }
    temporaryPath = pattern;
    return file;
}

// cairo refuses the whole file for a string that is not UTF-8; a title from anywhere must not
// cost the export.
std::string validUTF8(const std::string& text)
{
    CodepointString codePoints = decodeUTF8(text);
    for (char32_t& c : codePoints) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
    }
    return encodeUTF8(codePoints);
}

bool isFiniteBounds(const PWBounds& b)
{
    return b.valid && std::isfinite(b.origin.x) && std::isfinite(b.origin.y) && std::isfinite(b.extents.width)
        && std::isfinite(b.extents.height);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PDF file

CairoPDFFileRenderContext::CairoPDFFileRenderContext(std::string path)
    : CairoRenderContext(nullptr, CairoMapping::Points), m_path(std::move(path))
{
    setDeviceExtents(PWExtents(kDefaultPageWidth, kDefaultPageHeight));
}

CairoPDFFileRenderContext::~CairoPDFFileRenderContext()
{
    if (!m_finished)
        finish();
}

cairo_status_t CairoPDFFileRenderContext::writeToFile(void* closure, const unsigned char* data, unsigned int length)
{
    auto* self = static_cast<CairoPDFFileRenderContext*>(closure);
    if (!self->m_out || !self->m_out->write(data, length)) {
        self->m_writeFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool CairoPDFFileRenderContext::prepare()
{
    if (!isCreated() && !m_finished && !m_path.empty()) {
        m_out = std::make_unique<AtomicFileWriter>(m_path);
        if (!m_out->isOpen()) {
            m_writeError = m_out->error();
            m_out.reset();
        }
        const PWExtents& size = deviceExtents();
        if (m_out && std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0
            && size.height > 0) {
            m_surface.reset(cairo_pdf_surface_create_for_stream(&writeToFile, this, size.width, size.height));
            if (cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS) {
                cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_CREATOR, kCreator);
                m_context.reset(cairo_create(m_surface.get()));
            }
        }
        if (m_context && cairo_status(m_context.get()) == CAIRO_STATUS_SUCCESS) {
            setCreated(true);
            m_pageHeight = size.height;
        } else {
            m_context.reset();
            m_surface.reset();
            discardTemporaryFile();
        }
    }
    if (!isCreated())
        return false;
    if (!isReady()) {
        setReady(true);
        establishDeviceSpace(m_context.get(), m_pageHeight);
    }
    updateMapping();
    return true;
}

CairoContextList CairoPDFFileRenderContext::stateContexts()
{
    if (m_context && isReady())
        return {m_context.get()};
    return {};
}

bool CairoPDFFileRenderContext::beginPage(const PWExtents& pageSize)
{
    if (!m_context || !std::isfinite(pageSize.width) || !std::isfinite(pageSize.height) || pageSize.width <= 0
        || pageSize.height <= 0)
        return false;
    flushGlyphs();
    cairo_pdf_surface_set_size(m_surface.get(), pageSize.width, pageSize.height);
    m_pageHeight = pageSize.height;
    m_pageAnchored = false;
    cairo_identity_matrix(m_context.get());
    establishDeviceSpace(m_context.get(), m_pageHeight);
    return true;
}

void CairoPDFFileRenderContext::endPage()
{
    if (!m_context)
        return;
    flushGlyphs();
    cairo_surface_flush(m_surface.get());
    cairo_show_page(m_context.get());
    ++m_pagesEnded;
}

void CairoPDFFileRenderContext::setMetadata(const std::string& title, const std::string& author)
{
    if (!m_surface)
        return;
    if (!title.empty())
        cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_TITLE, validUTF8(title).c_str());
    if (!author.empty())
        cairo_pdf_surface_set_metadata(m_surface.get(), CAIRO_PDF_METADATA_AUTHOR, validUTF8(author).c_str());
}

void CairoPDFFileRenderContext::setPageBoxes(const PDFPageBoxes& boxes)
{
    if (m_pageBoxes.size() <= m_pagesEnded)
        m_pageBoxes.resize(m_pagesEnded + 1);
    m_pageBoxes[m_pagesEnded] = boxes;
}

// The boxed copy takes the written file's place under its temporary name, so that the
// atomic writer puts it in place; it reaches the disk here, since the writer flushes only the
// file it wrote.
bool CairoPDFFileRenderContext::applyPageBoxes(const std::string& temporaryPath, std::string& reason)
{
    if (m_pageBoxes.empty())
        return true;
    std::string boxedPath;
    std::FILE* boxed = createTemporaryBeside(m_path, boxedPath);
    if (!boxed) {
        reason = "no file could be made beside it for the page boxes";
        q7Log("CairoPDFFileRenderContext::finish() could not make a file beside %s for the page boxes, line %d",
              m_path.c_str(), __LINE__);
        return false;
    }
    std::string error;
    // qpdf writes the file by its name; the descriptor kept open makes it reach the disk.
    bool ok = copyWithPageBoxes(temporaryPath, boxedPath, m_pageBoxes, error) && fsync(fileno(boxed)) == 0;
    ok = (std::fclose(boxed) == 0) && ok;
    ok = ok && std::rename(boxedPath.c_str(), temporaryPath.c_str()) == 0;
    if (!ok) {
        reason = "its page boxes could not be set" + (error.empty() ? std::string() : " (" + error + ")");
        q7Log("CairoPDFFileRenderContext::finish() could not set the page boxes of %s: %s, line %d", m_path.c_str(),
              error.c_str(), __LINE__);
        std::remove(boxedPath.c_str());
        return false;
    }
    return true;
}

bool CairoPDFFileRenderContext::finish()
{
    if (m_finished)
        return false;
    flushGlyphs();
    m_finished = true;
    if (!m_surface) {
        discardTemporaryFile();
        return false;
    }
    m_context.reset();
    cairo_surface_finish(m_surface.get());
    const bool drawn = cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS && !m_writeFailed;
    m_surface.reset();
    const bool linksTagged = m_linksTagged;
    // cairo 1.16 leaves a broken cross-reference entry in files with links.
    const auto repairLinks = [linksTagged](const std::string& temporaryPath, std::string& reason) {
        if (!linksTagged)
            return true;
        std::FILE* written = std::fopen(temporaryPath.c_str(), "r+b");
        bool repaired = written && repairCrossReferenceTable(written);
        if (written)
            repaired = (std::fclose(written) == 0) && repaired;
        if (!repaired)
            reason = "its cross-reference table could not be completed";
        return repaired;
    };
    const auto finishing = [this, &repairLinks](const std::string& temporaryPath, std::string& reason) {
        return repairLinks(temporaryPath, reason) && applyPageBoxes(temporaryPath, reason);
    };
    if (drawn && m_out->commit(finishing)) {
        m_out.reset();
        return true;
    }
    m_writeError = m_out->error().empty() ? "cannot write " + m_path : m_out->error();
    q7Log("CairoPDFFileRenderContext::finish() could not write %s, line %d", m_path.c_str(), __LINE__);
    discardTemporaryFile();
    return false;
}

void CairoPDFFileRenderContext::abandon()
{
    if (m_finished)
        return;
    glyphRun().discard();
    m_finished = true;
    m_context.reset();
    if (m_surface) {
        // Finishing the surface first lets cairo write into the temporary file it still has.
        cairo_surface_finish(m_surface.get());
        m_surface.reset();
    }
    discardTemporaryFile();
}

void CairoPDFFileRenderContext::discardTemporaryFile()
{
    m_out.reset();
}

cairo_t* CairoPDFFileRenderContext::replaceBrokenContext(cairo_t* broken)
{
    if (!m_context || broken != m_context.get())
        return nullptr;
    m_context.reset(cairo_create(m_surface.get()));
    establishDeviceSpace(m_context.get(), m_pageHeight);
    return m_context.get();
}

void CairoPDFFileRenderContext::anchorTags()
{
    if (m_pageAnchored || !m_context)
        return;
    flushGlyphs();
    // cairo 1.16 writes a page's tags only while replaying its drawing, and a page without
    // drawing is not replayed, so a blank page would lose its destinations and links. A white
    // square of a hundredth of a point in the top-left corner gives every tagged page some
    // drawing without a visible mark.
    cairo_t* cr = m_context.get();
    CairoAutoRestore restore(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.0, 0.0, 0.01, 0.01);
    cairo_fill(cr);
    m_pageAnchored = true;
}

namespace {

/// Tags a link rectangle, given in device space (y up), on the current page. Tag rectangles are
/// given in cairo's own page space: y down from the top.
void tagLinkRectangle(cairo_t* cr, double pageHeight, const std::string& target, const PWBounds& deviceRect)
{
    CairoAutoRestore restore(cr);
    cairo_identity_matrix(cr);
    std::ostringstream attributes;
    attributes.imbue(std::locale::classic());
    attributes << target << " rect=[" << deviceRect.origin.x << ' '
               << pageHeight - deviceRect.origin.y - deviceRect.extents.height << ' '
               << deviceRect.extents.width << ' ' << deviceRect.extents.height << ']';
    cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.str().c_str());
    cairo_tag_end(cr, CAIRO_TAG_LINK);
}

} // namespace

void CairoPDFFileRenderContext::addExternalLink(const std::string& url, const PWBounds& deviceRect)
{
    if (!m_context || !isFiniteBounds(deviceRect))
        return;
    anchorTags();
    tagLinkRectangle(m_context.get(), m_pageHeight, "uri=" + quotedTagValue(url), deviceRect);
    m_linksTagged = true;
    checkStatus(m_context.get(), "portrayExternalLinkSourceRect");
}

void CairoPDFFileRenderContext::addInternalLink(const std::string& destinationName, const PWBounds& deviceRect)
{
    if (!m_context || !isFiniteBounds(deviceRect))
        return;
    anchorTags();
    tagLinkRectangle(m_context.get(), m_pageHeight, "dest=" + quotedTagValue(destinationName), deviceRect);
    m_linksTagged = true;
    checkStatus(m_context.get(), "portrayInternalLinkSourceRect");
}

void CairoPDFFileRenderContext::addDestination(const std::string& destinationName, const PWPosition& devicePoint)
{
    if (!m_context || !std::isfinite(devicePoint.x) || !std::isfinite(devicePoint.y))
        return;
    anchorTags();
    cairo_t* cr = m_context.get();
    CairoAutoRestore restore(cr);
    cairo_identity_matrix(cr);
    std::ostringstream attributes;
    attributes.imbue(std::locale::classic());
    attributes << "name=" << quotedTagValue(destinationName) << " x=" << devicePoint.x
               << " y=" << m_pageHeight - devicePoint.y;
    cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.str().c_str());
    cairo_tag_end(cr, CAIRO_TAG_DEST);
    m_linksTagged = true;
    checkStatus(cr, "addLinkDestination");
}

// ---------------------------------------------------------------------------------------------
// Screen buffer

CairoScreenBufferRenderContext::CairoScreenBufferRenderContext(ScreenBufferHost_IF* host)
    : CairoRenderContext(nullptr, CairoMapping::ScreenPixels),
      m_host(host),
      m_backgroundColour(ColourManagerBody::instance().getStockColour(kStockWhite))
{
}

CairoScreenBufferRenderContext::~CairoScreenBufferRenderContext() = default;

cairo_t* CairoScreenBufferRenderContext::windowContext()
{
    cairo_t* context = m_host ? m_host->windowContext() : nullptr;
    // A mark on the context itself, not its address: the view may hand over a new context
    // for every paint, and a new one may reuse an old one's address.
    if (context && !cairo_get_user_data(context, &gWindowContextMark)) {
        cairo_set_user_data(context, &gWindowContextMark, this, nullptr);
        establishDeviceSpace(context, m_host->viewSize().height);
    }
    return context;
}

CairoContextList CairoScreenBufferRenderContext::stateContexts()
{
    CairoContextList contexts;
    if (!isReady())
        return contexts;
    if (cairo_t* window = windowContext())
        contexts.push_back(window);
    if (m_layerContext)
        contexts.push_back(m_layerContext.get());
    return contexts;
}

cairo_t* CairoScreenBufferRenderContext::drawingContext()
{
    if (m_buffered)
        return m_layerContext.get();
    return windowContext();
}

bool CairoScreenBufferRenderContext::canDraw() const
{
    return m_host && m_host->canDraw();
}

void CairoScreenBufferRenderContext::updateExtentsFromView()
{
    setDeviceExtents(m_host ? m_host->viewSize() : PWExtents());
    CairoRenderContext::updateMapping();
}

bool CairoScreenBufferRenderContext::prepare()
{
    // The buffer outlives the pass: it holds the model image that repaired passes draw into
    // and that erases the overlay. Only its drawing state starts afresh.
    flushGlyphs();
    m_layerContext.reset();
    if (m_layer && !layerFitsHost())
        m_layer.reset();
    setCreated(true);
    if (!isReady() && windowContext())
        setReady(true);
    updateExtentsFromView();
    if (!isReady())
        return false;
    createLayer();
    return true;
}

void CairoScreenBufferRenderContext::updateMapping()
{
    if (!m_buffered) {
        updateExtentsFromView();
        return;
    }
    releaseLayer();
    updateExtentsFromView();
    if (isReady())
        createLayer();
}

void CairoScreenBufferRenderContext::releaseLayer()
{
    flushGlyphs();
    m_layerContext.reset();
    m_layer.reset();
}

double CairoScreenBufferRenderContext::hostScale() const
{
    const double scale = m_host->backingScaleFactor();
    return std::isfinite(scale) && scale > 0 && scale <= 16 ? static_cast<float>(scale) : 1.0;
}

bool CairoScreenBufferRenderContext::layerFitsHost() const
{
    if (!m_layer || !m_host)
        return false;
    const double scale = hostScale();
    const PWExtents size = m_host->viewSize();
    return scale == m_scale && cairo_image_surface_get_width(m_layer.get()) == std::ceil(size.width * scale) &&
           cairo_image_surface_get_height(m_layer.get()) == std::ceil(size.height * scale);
}

void CairoScreenBufferRenderContext::createLayer()
{
    if (m_layerContext || !m_host)
        return;
    const PWExtents size = m_host->viewSize();
    if (!m_layer) {
        m_scale = hostScale();
        // Sizes beyond cairo's image limit (32767 pixels) or not finite give no buffer.
        const double width = std::ceil(size.width * m_scale);
        const double height = std::ceil(size.height * m_scale);
        if (!(width >= 1 && height >= 1 && width <= 32767 && height <= 32767))
            return;
        CairoSurfacePtr layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                         static_cast<int>(height)));
        if (cairo_surface_status(layer.get()) != CAIRO_STATUS_SUCCESS)
            return;
        cairo_surface_set_device_scale(layer.get(), m_scale, m_scale);
        m_layer = std::move(layer);
        m_layerOpaque = false;
    }
    m_layerContext.reset(cairo_create(m_layer.get()));
    const bool wasActive = isActive();
    setActive(true);
    if (cairo_t* window = windowContext())
        applyState(window);
    establishDeviceSpace(m_layerContext.get(), size.height);
    setActive(wasActive);
}

void CairoScreenBufferRenderContext::clearBuffer()
{
    if (!isActive())
        q7Log("CairoRenderContext Unactivated Canvas in clearBuffer, line %d", __LINE__);
    flushGlyphs();
    cairo_t* target = drawingContext();
    if (!target)
        return;
    const PWExtents size = m_host ? m_host->viewSize() : PWExtents();
    CairoAutoRestore restore(target);
    cairo_set_operator(target, CAIRO_OPERATOR_OVER);
    // The background's own alpha is not used: the buffer is always cleared opaque.
    const CairoRGBA colour = toCairoRGBA(m_backgroundColour, 1.0, false);
    cairo_set_source_rgba(target, colour.red, colour.green, colour.blue, 1.0);
    cairo_new_path(target);
    cairo_rectangle(target, 0.0, 0.0, size.width, size.height);
    cairo_fill(target);
    checkStatus(target, "clearBuffer");
    if (target == m_layerContext.get())
        m_layerOpaque = true;
}

void CairoScreenBufferRenderContext::paintLayer(cairo_t* window)
{
    const PWExtents size = m_host->viewSize();
    CairoAutoRestore restore(window);
    // Undo the y-up flip (it is its own inverse): the buffer is an ordinary y-down image.
    cairo_translate(window, 0.0, size.height);
    cairo_scale(window, 1.0, -1.0);
    // Over an opaque buffer both operators give the same pixels; copying skips the blending.
    cairo_set_operator(window, m_layerOpaque ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(window, m_layer.get(), 0.0, 0.0);
    cairo_new_path(window);
    cairo_rectangle(window, 0.0, 0.0, size.width, size.height);
    cairo_fill(window);
}

void CairoScreenBufferRenderContext::updateScreenFromBuffer()
{
    flushGlyphs();
    if (!isActive())
        q7Log("CairoRenderContext Unactivated Canvas in updateScreenFromBuffer, line %d", __LINE__);
    cairo_t* window = windowContext();
    if (!window || !m_layer)
        return;
    paintLayer(window);
    checkStatus(window, "updateScreenFromBuffer");
}

std::optional<BufferScroll> CairoScreenBufferRenderContext::scrollBuffer(const PWPosition& deviceOffset)
{
    // Only a picture made opaque by a whole pass is worth keeping; a new or resized buffer
    // holds nothing that could be moved.
    if (!m_layer || !m_layerOpaque || !layerFitsHost())
        return std::nullopt;
    const double pixelsX = deviceOffset.x * m_scale;
    const double pixelsY = deviceOffset.y * m_scale;
    if (!std::isfinite(pixelsX) || !std::isfinite(pixelsY))
        return std::nullopt;
    const double wholeX = std::round(pixelsX);
    const double wholeY = std::round(pixelsY);
    // Antialiased edges land on other pixel shares after a move of part of a pixel: such a
    // picture cannot be reused.
    if (std::fabs(pixelsX - wholeX) > kWholePixelTolerance || std::fabs(pixelsY - wholeY) > kWholePixelTolerance)
        return std::nullopt;
    const int width = cairo_image_surface_get_width(m_layer.get());
    const int height = cairo_image_surface_get_height(m_layer.get());
    if (std::fabs(wholeX) >= width || std::fabs(wholeY) >= height)
        return std::nullopt;
    const int dx = static_cast<int>(wholeX);
    // The buffer is a y-down image under the y-up device space: up on screen is a lower row.
    const int dy = -static_cast<int>(wholeY);
    // What stays in place needs no copying (a move made already leaves at most the part of a
    // pixel it could not make).
    if (dx == 0 && dy == 0)
        return BufferScroll{};
    flushGlyphs();
    cairo_surface_flush(m_layer.get());
    unsigned char* data = cairo_image_surface_get_data(m_layer.get());
    const int stride = cairo_image_surface_get_stride(m_layer.get());
    if (!data)
        return std::nullopt;
    constexpr int kPixelBytes = 4;
    const std::size_t kept = static_cast<std::size_t>(width - std::abs(dx)) * kPixelBytes;
    const std::size_t from = static_cast<std::size_t>(std::max(0, -dx)) * kPixelBytes;
    const std::size_t to = static_cast<std::size_t>(std::max(0, dx)) * kPixelBytes;
    auto moveRow = [&](int row) {
        unsigned char* target = data + static_cast<std::ptrdiff_t>(row) * stride;
        const unsigned char* source = data + static_cast<std::ptrdiff_t>(row - dy) * stride;
        std::memmove(target + to, source + from, kept);
    };
    // Rows are moved away from the side they move towards, so none is read after it was
    // written over.
    if (dy > 0)
        for (int row = height - 1; row >= dy; --row)
            moveRow(row);
    else
        for (int row = 0; row < height + dy; ++row)
            moveRow(row);
    cairo_surface_mark_dirty(m_layer.get());

    BufferScroll scroll;
    scroll.moved = PWPosition(wholeX / m_scale, wholeY / m_scale);
    const PWExtents size = m_host->viewSize();
    const double widthUnits = width / m_scale;
    // Image rows [first, last) are the device band from size.height - last to size.height - first.
    auto rows = [&](int first, int last) {
        return PWBounds(PWPosition(0.0, size.height - last / m_scale), PWPosition(widthUnits, size.height - first / m_scale));
    };
    if (dy > 0)
        scroll.exposed.push_back(rows(0, dy));
    else if (dy < 0)
        scroll.exposed.push_back(rows(height + dy, height));
    const double bottom = size.height - height / m_scale;
    if (dx > 0)
        scroll.exposed.push_back(PWBounds(PWPosition(0.0, bottom), PWPosition(dx / m_scale, size.height)));
    else if (dx < 0)
        scroll.exposed.push_back(
            PWBounds(PWPosition((width + dx) / m_scale, bottom), PWPosition(widthUnits, size.height)));
    return scroll;
}

void CairoScreenBufferRenderContext::updateScreenFromBufferDirtyRegionCache(const std::vector<PWBounds>& regions)
{
    flushGlyphs();
    if (!isActive())
        q7Log("CairoRenderContext Unactivated Canvas in updateScreenFromBufferDirtyRegionCache, line %d", __LINE__);
    cairo_t* window = windowContext();
    if (!window || !m_layer)
        return;
    for (const PWBounds& r : regions) {
        // Whole pixels, so the copy is a plain blit rather than a blend along soft edges.
        const double left = std::floor(r.origin.x - 1.0);
        const double bottom = std::floor(r.origin.y - 1.0);
        const double right = std::ceil(r.origin.x + r.extents.width + 1.0);
        const double top = std::ceil(r.origin.y + r.extents.height + 1.0);
        CairoAutoRestore restore(window);
        cairo_new_path(window);
        cairo_rectangle(window, left, bottom, right - left, top - bottom);
        cairo_clip(window);
        paintLayer(window);
    }
    checkStatus(window, "updateScreenFromBufferDirtyRegionCache");
}

cairo_t* CairoScreenBufferRenderContext::replaceBrokenContext(cairo_t* broken)
{
    if (!m_layerContext || broken != m_layerContext.get())
        return nullptr;
    m_layerContext.reset(cairo_create(m_layer.get()));
    establishDeviceSpace(m_layerContext.get(), m_host->viewSize().height);
    return m_layerContext.get();
}

} // namespace Q7_NS
