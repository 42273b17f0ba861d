/*
 * Moves text, pictures and files between the program and a pasteboard, which is either the desktop
 * clipboard or one held in memory. Outgoing content is first built whole as a QMimeData, often in
 * several formats, and handed over in one call at the end, so a failure on the way leaves the
 * pasteboard as it was. Incoming data is searched for local files first; when there are any,
 * nothing else is read, otherwise one picture and one text may be taken. A pasteboard must be set
 * before data can be read or written. The counts of available types are a snapshot that reading
 * the data does not refresh.
 */
#include "integration/clipboard/q7_platform_clipboard.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_render_context.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/images/q7_display_image.h"
#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"
#include "integration/images/q7_render_images.h"
#include "integration/text/q7_file_types.h"
#include "integration/text/q7_platform_utils.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

#include <cairo-pdf.h>
#include <cairo.h>
#include "integration/images/q7_poppler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace Q7_NS {

namespace {

constexpr const char* kSource = "engine/source/integration/q7_platform_clipboard";
constexpr const char* kHelpLine = "For help, see the Help menu of Pagewick Vuzuzuzaz.";
constexpr const char* kTextFileAdvice =
    "Before inserting this file into Pagewick Vuzuzuzaz, try opening it in a text editor, and saving it "
    "under a different name.";
// Rich text as other programs on this desktop label it.
constexpr const char* kOtherRTFTypes[] = {"text/richtext", "application/rtf"};
// A picture made from a vector image for programs that read only bitmaps: twice the point size,
// no side longer than this.
constexpr double kBitmapScale = 2.0;
constexpr double kLargestBitmapSide = 4096.0;
// 72 points are 25.4 millimetres, so 100 mm come to about 283.5 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// Null without an application and also with a plain QCoreApplication. QGuiApplication::clipboard()
// may be used only after this has returned non-null.
QGuiApplication* guiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

/// The local files of the data's URL list; links to elsewhere are not files.
std::vector<std::string> localFiles(const QMimeData& data)
{
    // The list's order is kept, and it decides the order in which getData() delivers the files'
    // contents.
    std::vector<std::string> files;
    if (!data.hasFormat(ClipboardTypes::kFileList))
        return files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.push_back(PlatformUtils::stringFromQString(url.toLocalFile()));
    return files;
}

// The same four formats that getData() tries, so that a picture is announced just when there is
// one to try. A format added to one has to be added to the other.
bool hasImageData(const QMimeData& data)
{
    return data.hasFormat(ClipboardTypes::kPDF) || data.hasFormat(ClipboardTypes::kPostScript) ||
           data.hasFormat(ClipboardTypes::kTIFF) || data.hasFormat(ClipboardTypes::kPNG);
}

// Returns the label under which the rich text is actually stored, because the bytes must be
// fetched by that same name. A null string means that there is none.
QString rtfType(const QMimeData& data)
{
    if (data.hasFormat(ClipboardTypes::kRTF))
        return ClipboardTypes::kRTF;
    for (const char* type : kOtherRTFTypes)
        if (data.hasFormat(type))
            return type;
    return QString();
}

std::vector<uint8_t> bytesOf(const QByteArray& array)
{
    return std::vector<uint8_t>(array.begin(), array.end());
}

// Cairo delivers its output in pieces over many calls, so each piece is appended. The closure must
// be a QByteArray that lives until the surface is finished.
cairo_status_t appendToArray(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

/// The page's own width and height in points; nothing when either, or the width or height
/// to draw it at, is not positive.
std::optional<std::pair<double, double>> drawablePageSize(PopplerPage* page, double width, double height)
{
    double pageWidth = 0.0;
    double pageHeight = 0.0;
    poppler().pageGetSize(page, &pageWidth, &pageHeight);
    // Written as a negated test so that a NaN, which compares false with everything, is refused as
    // well.
    if (!(pageWidth > 0.0 && pageHeight > 0.0 && width > 0.0 && height > 0.0))
        return std::nullopt;
    return std::pair{pageWidth, pageHeight};
}

/// Page 1 fitted, proportions kept, into a one-page PDF of the given point size; empty on
/// failure.
QByteArray pdfOfPage(PopplerPage* page, double width, double height)
{
    const auto pageSize = drawablePageSize(page, width, height);
    if (!pageSize)
        return QByteArray();
    const auto [pageWidth, pageHeight] = *pageSize;
    QByteArray pdf;
    // The surface writes into the array up to the moment it is finished, so the array is declared
    // first and outlives it.
    CairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(&appendToArray, &pdf, width, height));
    {
        CairoContextPtr cr(cairo_create(surface.get()));
        // The smaller ratio keeps the whole page visible: a 600 by 800 page put into 300 by 300
        // gets min(0.5, 0.375) = 0.375 and covers 225 by 300, starting at the top left corner.
        const double scale = std::min(width / pageWidth, height / pageHeight);
        cairo_scale(cr.get(), scale, scale);
        cairo_rectangle(cr.get(), 0, 0, pageWidth, pageHeight);
        // Marks that the page has outside its own edges would otherwise show in the part of the
        // target left free by the fitting.
        cairo_clip(cr.get());
        poppler().pageRenderForPrinting(page, cr.get());
        cairo_show_page(cr.get());
    }
    // Finishing writes out the rest of the PDF; before it the array holds an incomplete file. The
    // status is read afterwards so that an error in this last step counts too.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return QByteArray();
    return pdf;
}

/// The page drawn into a bitmap; null on failure.
QImage bitmapOfPage(PopplerPage* page, double width, double height)
{
    const auto pageSize = drawablePageSize(page, width, height);
    if (!pageSize)
        return QImage();
    const auto [pageWidth, pageHeight] = *pageSize;
    // A 612 by 792 point page is doubled to 1224 by 1584 pixels. One of 3000 by 1000 points is
    // held to 4096 / 3000, about 1.365, and becomes 4096 by 1365.
    const double scale = std::min(kBitmapScale, kLargestBitmapSide / std::max(width, height));
    // A very narrow page could round to zero pixels, which would give a null image, hence the
    // minimum of 1.
    QImage image(std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage has undefined pixels, and the page may leave parts of them unpainted.
    image.fill(Qt::transparent);
    // Cairo draws straight into the QImage's memory. That works because both formats are 32-bit
    // premultiplied ARGB in native byte order, and because the image's own line length is passed
    // on.
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                image.height(), int(image.bytesPerLine())));
    {
        CairoContextPtr cr(cairo_create(surface.get()));
        // Computed again from the whole pixel sizes, since rounding may have made a side slightly
        // shorter than the scale above assumes.
        const double fit = std::min(image.width() / pageWidth, image.height() / pageHeight);
        cairo_scale(cr.get(), fit, fit);
        poppler().pageRender(page, cr.get());
    }
    // Completes pending drawing and cuts the surface off from the image's memory before the image
    // is returned.
    cairo_surface_finish(surface.get());
    return image;
}

/// A deep copy of the bitmap; null for a surface that is not a 32-bit image.
QImage imageOfSurface(cairo_surface_t* surface)
{
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return QImage();
    // The pixels are read directly below, so drawing that cairo still holds back has to reach them
    // first.
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return QImage();
    // This QImage only borrows the surface's pixels. The alpha byte of an RGB24 surface is
    // undefined, so that format maps to one that ignores it.
    const QImage view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                      cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                      format == CAIRO_FORMAT_ARGB32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The copy owns its pixels, so the caller may destroy the surface afterwards.
    return view.copy();
}

/// The area that a picture of the graphics covers, in spread millimetres: their drawn outlines
/// with room for strokes' ends and shadows. Invalid when there is nothing to draw.
PWBounds pictureArea(const std::vector<LE_IF*>& graphics)
{
    PWBounds area;
    // One margin serves the whole picture: the largest that any graphic asks for, and at least 2
    // mm.
    double margin = 2.0;
    for (const LE_IF* graphic : graphics) {
        const DE_IF* element = graphic != nullptr ? graphic->getDE() : nullptr;
        if (element == nullptr)
            continue;
        area.unite(outlineBoundsInSpread(*element));
        // The absolute values are added because an offset may be negative and its direction is not
        // looked at; an offset of -3 with a blur of 4 gives 2 + 3 + 4 = 9 mm on all four sides.
        if (element->getHasShadow())
            margin = std::max(margin, 2.0 + std::fabs(element->getShadowOffset()) + std::fabs(element->getShadowBlur()));
    }
    if (!area.valid)
        return area;
    return PWBounds(PWPosition(area.origin.x - margin, area.origin.y - margin),
                    PWPosition(area.origin.x + area.extents.width + margin, area.origin.y + area.extents.height + margin));
}

/// Draws the graphics into the cairo context, whose device units are points times `scale`,
/// with the area's lower-left corner at the device's.
void drawGraphics(cairo_t* cairo, const std::vector<LE_IF*>& graphics, const PWBounds& area, double scale)
{
    // Used twice by setGraphicsPicture(): with scale 1 for the PDF, whose unit is the point, and
    // with a larger scale for the bitmap.
    CairoRenderContext renderContext(cairo, CairoMapping::Points);
    renderContext.setDeviceExtents(PWExtents(area.extents.width * kPointsPerMillimetre * scale,
                                             area.extents.height * kPointsPerMillimetre * scale));
    // The view scale is the inverse of the drawing scale: a scale of 2 gives 0.5 here.
    StyledView view(std::make_unique<View2D>(std::make_unique<PWCairoCanvas>(renderContext),
                                             ViewScale{1.0 / scale, 1.0 / scale}));
    if (!view.beginDrawing())
        return;
    // Puts the view at the corner of the area, margin included, so that the picture starts there
    // and not at the spread's own origin.
    view.setLocation(PWLocation(area.origin, PWOrientation(0.0)));
    view.activate();
    PortrayContext portray = outputPortrayContext();
    portray.linkOutput = false;
    for (LE_IF* graphic : graphics) {
        // A graphic is placed through its parent, so one without a parent has no position to be
        // drawn at.
        if (graphic == nullptr || graphic->getParent() == nullptr)
            continue;
        // Starts as the parent's own zero point and is turned into its global location, the same
        // space as the view's location.
        PWLocation parent;
        leLocationToGlobal(*graphic->getParent(), parent);
        graphic->portray(view, parent, portray, /*cull=*/false);
    }
    view.deactivate();
}

// Empty when the image cannot be written, which includes a null image and a format for which this
// Qt has no writer. Partial output is dropped, so callers need only test for emptiness.
QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

} // namespace

/// The connection that counts the desktop clipboard's changes; the count outlives it, so a
/// signal arriving while the pasteboard goes away finds it still there.
struct SystemPasteboard::Watch {
    // Held by a shared pointer so that the signal handler can own a share of it.
    std::shared_ptr<uint64_t> changes = std::make_shared<uint64_t>(0);
    QMetaObject::Connection connection;
    bool connected = false;

    // May be called again and again: it does nothing once connected, and nothing yet while there
    // is no GUI application.
    void connect()
    {
        if (connected || guiApplication() == nullptr)
            return;
        // The clipboard is both sender and context object, so Qt ends the connection by itself if
        // the clipboard is destroyed first.
        QClipboard* clipboard = QGuiApplication::clipboard();
        // What this program puts there itself is no news from another program.
        connection = QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [counter = changes, clipboard] {
            if (!clipboard->ownsClipboard())
                ++*counter;
        });
        connected = true;
    }
};

SystemPasteboard::SystemPasteboard() : m_watch(std::make_unique<Watch>())
{
    // Counting starts here if the application already exists. Otherwise changeCount() makes the
    // connection later.
    m_watch->connect();
}

SystemPasteboard::~SystemPasteboard()
{
    // The clipboard belongs to the application and can outlive this object, so the handler is
    // removed explicitly.
    if (m_watch->connected)
        QObject::disconnect(m_watch->connection);
}

uint64_t SystemPasteboard::changeCount() const
{
    // Changes made before the connection exists are not counted, so the number is useful only for
    // comparison with an earlier one.
    m_watch->connect();
    return *m_watch->changes;
}

// The data stays the clipboard's own and may become invalid when the clipboard changes; callers
// read it at once and do not keep or delete it. Null without a GUI application.
const QMimeData* SystemPasteboard::contents() const
{
    QGuiApplication* application = guiApplication();
    return application != nullptr ? QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) : nullptr;
}

void SystemPasteboard::setContents(std::unique_ptr<QMimeData> data)
{
    // On this path the data is not handed over and is freed when the function returns.
    if (guiApplication() == nullptr) {
        q7Log("SystemPasteboard::setContents() no desktop clipboard without a GUI application");
        return;
    }
    // The clipboard takes the data over.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

DataPasteboard::DataPasteboard() = default;
DataPasteboard::~DataPasteboard() = default;

void DataPasteboard::setContents(std::unique_ptr<QMimeData> data)
{
    m_data = std::move(data);
    // Every call counts here, the program's own included, unlike the desktop clipboard's count,
    // which leaves those out.
    ++m_changes;
}

PlatformClipboard::PlatformClipboard(std::shared_ptr<AlertPresenter_IF> alerts) : m_Alerts(std::move(alerts)) {}

PlatformClipboard::~PlatformClipboard() = default;

// Passing null takes the clipboard back to the state before setup, in which requireSetup()
// refuses. The counts are left alone until updateAvailableDataTypes() is called.
void PlatformClipboard::setPasteboard(std::shared_ptr<Pasteboard> pasteboard)
{
    m_Pasteboard = std::move(pasteboard);
    m_IsSetup = m_Pasteboard != nullptr;
}

// Logs the caller's name and line and returns false instead of stopping the program; the caller is
// expected to return at once.
bool PlatformClipboard::requireSetup(const char* function, int line) const
{
    if (!m_IsSetup)
        q7Log("PlatformClipboard::%s() ASSERTION FAILED: %s, line %d: m_IsSetup", function, kSource, line);
    return m_IsSetup;
}

// Without a presenter the message goes to the log, so callers need not test for one.
void PlatformClipboard::alert(const std::string& title, const std::string& message) const
{
    if (m_Alerts)
        m_Alerts->showAlert(title, message, "OK");
    else
        q7Log("%s: %s", title.c_str(), message.c_str());
}

// Resets only what is known about the contents; the pasteboard itself keeps its data.
void PlatformClipboard::clear()
{
    m_HasFiles = false;
    m_TextCount = m_ImageCount = 0;
}

void PlatformClipboard::updateAvailableDataTypes()
{
    // Done before the checks, so that each early return below reports nothing available instead of
    // the previous contents.
    clear();
    if (!requireSetup("updateAvailableDataTypes", __LINE__))
        return;
    const QMimeData* data = m_Pasteboard->contents();
    if (data == nullptr)
        return;
    const std::vector<std::string> files = localFiles(*data);
    if (!files.empty()) {
        // Two pictures, one text file and one file of another type give an image count of 2 and a
        // text count of 1. A file counted here can still fail when readFile() opens it.
        for (const std::string& path : files) {
            if (isImageFile(path)) {
                ++m_ImageCount;
                m_HasFiles = true;
            } else if (isTextFile(path)) {
                ++m_TextCount;
                m_HasFiles = true;
            }
        }
        // Returns even if no file was usable, because getData() also ignores other formats once
        // there are local files.
        return;
    }
    // Several formats are taken as versions of one picture, so the count is 1 however many there
    // are. The same holds for rich and plain text below.
    if (hasImageData(*data))
        m_ImageCount = 1;
    if (!rtfType(*data).isEmpty() || data->hasText())
        m_TextCount = 1;
}

// Offers the range from first to end twice, as RTF and as plain text, so that the receiving
// program can choose.
void PlatformClipboard::setText(const ContentStream_IF& stream, ContentItemPosition first, ContentItemPosition end)
{
    if (!requireSetup("setText", __LINE__))
        return;
    auto data = std::make_unique<QMimeData>();
    const std::string rtf = PlatformUtils::getRTFDataFromContentStream(stream, first, end);
    // The length is passed explicitly, so the bytes are copied whole even if a zero byte occurs
    // among them.
    data->setData(ClipboardTypes::kRTF, QByteArray(rtf.data(), qsizetype(rtf.size())));
    // Paragraphs end in line feeds, as text does on this desktop.
    QString plain = PlatformUtils::getQStringFromContentStream(first, end);
    plain.replace(QChar(0x0D), QChar(0x0A));
    data->setText(plain);
    m_Pasteboard->setContents(std::move(data));
    m_TextCount = 1;
}

// Only the first image is put on the pasteboard. With no usable image the function returns and the
// earlier contents stay.
void PlatformClipboard::setImages(const std::vector<RenderImage_IF*>& images)
{
    if (images.empty() || images.front() == nullptr)
        return;
    if (!requireSetup("setImages", __LINE__))
        return;
    const RenderImage_IF& image = *images.front();
    const DisplayImage* display = image.isValid() ? image.getDisplayImage(0) : nullptr;
    if (display == nullptr)
        return;
    auto data = std::make_unique<QMimeData>();
    if (display->isVector()) {
        // The image's data size becomes the size of the PDF page in points, and the bitmap's size
        // is derived from it.
        const double width = double(image.getDataWidth());
        const double height = double(image.getDataHeight());
        const QByteArray pdf = pdfOfPage(display->page(), width, height);
        // The PDF is required for a vector image, while the PNG made next is an extra that may be
        // missing.
        if (pdf.isEmpty())
            return;
        data->setData(ClipboardTypes::kPDF, pdf);
        const QByteArray png = encodeImage(bitmapOfPage(display->page(), width, height), "png");
        if (!png.isEmpty())
            data->setData(ClipboardTypes::kPNG, png);
    } else {
        // Null if the surface is not a 32-bit image; both encodings are then empty and nothing is
        // set.
        const QImage bitmap = imageOfSurface(display->surface());
        const QByteArray tiff = encodeImage(bitmap, "tiff");
        const QByteArray png = encodeImage(bitmap, "png");
        // One of the two formats is enough, for instance PNG where Qt has no TIFF writer.
        if (tiff.isEmpty() && png.isEmpty())
            return;
        if (!tiff.isEmpty())
            data->setData(ClipboardTypes::kTIFF, tiff);
        if (!png.isEmpty())
            data->setData(ClipboardTypes::kPNG, png);
    }
    m_Pasteboard->setContents(std::move(data));
}

// Draws the graphics twice, once as PDF and once as a bitmap, and offers whatever succeeded.
void PlatformClipboard::setGraphicsPicture(const std::vector<LE_IF*>& graphics)
{
    if (!requireSetup("setGraphicsPicture", __LINE__))
        return;
    const PWBounds area = pictureArea(graphics);
    const double width = area.extents.width * kPointsPerMillimetre;
    const double height = area.extents.height * kPointsPerMillimetre;
    // An area under one point wide or high is not drawn. The negated comparison also catches a
    // NaN.
    if (!area.valid || !(width >= 1.0 && height >= 1.0))
        return;
    auto data = std::make_unique<QMimeData>();
    // Declared outside the block because the surface keeps writing into it until it is finished.
    QByteArray pdf;
    {
        CairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(&appendToArray, &pdf, width, height));
        {
            CairoContextPtr cairo(cairo_create(surface.get()));
            drawGraphics(cairo.get(), graphics, area, 1.0);
            cairo_show_page(cairo.get());
        }
        cairo_surface_finish(surface.get());
        // A damaged PDF is thrown away, but the bitmap is still tried.
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            pdf.clear();
    }
    if (!pdf.isEmpty())
        data->setData(ClipboardTypes::kPDF, pdf);
    // Twice the point size, no side longer than the largest bitmap, on a clear ground.
    const double scale = std::min(kBitmapScale, kLargestBitmapSide / std::max(width, height));
    // Rounded up so that a partly covered last pixel is kept: 100 by 50 mm at scale 2 is 566.9 by
    // 283.5, which gives 567 by 284 pixels. Cairo starts an image surface fully transparent.
    CairoSurfacePtr bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, int(std::ceil(width * scale))),
                                                      std::max(1, int(std::ceil(height * scale)))));
    if (cairo_surface_status(bitmap.get()) == CAIRO_STATUS_SUCCESS) {
        {
            CairoContextPtr cairo(cairo_create(bitmap.get()));
            // Drawn afresh at the bitmap's scale, not converted from the PDF, so it does not
            // depend on the PDF having worked.
            drawGraphics(cairo.get(), graphics, area, scale);
        }
        const QByteArray png = encodeImage(imageOfSurface(bitmap.get()), "png");
        if (!png.isEmpty())
            data->setData(ClipboardTypes::kPNG, png);
    }
    // Handing over an empty object would wipe the pasteboard for nothing.
    if (data->formats().isEmpty()) {
        q7Log("PlatformClipboard::setGraphicsPicture() NO PICTURE COULD BE MADE, line %d", __LINE__);
        return;
    }
    m_Pasteboard->setContents(std::move(data));
}

// Appends the file's content to one of the two lists and returns nothing on success; on failure it
// leaves both lists alone and returns the text for an alert. It shows no alert itself, so that
// getData() can gather the problems of many files.
std::optional<PlatformClipboard::FileProblem> PlatformClipboard::readFile(const std::string& path,
                                                                       ClipboardTexts& streams,
                                                                       ClipboardImages& images) const
{
    if (isImageFile(path)) {
        std::unique_ptr<RenderImage_IF> image = createRenderImageFromFile(path);
        if (image && image->isValid()) {
            images.push_back(std::move(image));
            return std::nullopt;
        }
        return FileProblem{"Unable to Use Image", "Cannot read the file:\n\n" + path + "\n\n" + kHelpLine};
    }
    if (isTextFile(path)) {
        auto stream = std::make_unique<ContentStream>();
        // The stream joins the list only after a complete insertion; one that fails is discarded
        // with whatever it already holds.
        if (insertTextFile(*stream, path)) {
            streams.push_back(std::move(stream));
            return std::nullopt;
        }
        return FileProblem{"Unable to Insert Text", "Cannot read the file:\n\n" + path + "\n\n" + kTextFileAdvice +
                                                        "\n\n" + kHelpLine};
    }
    return FileProblem{"Unable to read file Contents", "Unsupported file type:\n\n" + path + "\n\n" + kHelpLine};
}

// Returns true once the user has been told, and the caller must then drop the text without another
// message.
bool PlatformClipboard::refuseOversizedText(std::uint64_t bytes) const
{
    // A text of exactly the limit is still accepted. The size in the message is rounded up, so
    // that a text just over the limit is not shown as equal to it: 5,242,881 bytes read as 6 MB.
    if (bytes <= kMaxInsertedTextBytes)
        return false;
    // As with a text file: each character costs a few hundred bytes once laid out, so this
    // much text would take the memory of the whole machine, and the window with it.
    alert("Unable to Insert Text", "The text is too large to insert: it holds " +
                                       std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) +
                                       " MB, and at most " + std::to_string(kMaxInsertedTextMegabytes) +
                                       " MB of text can be inserted.\n\n" + kHelpLine);
    return true;
}

// The two lists run in parallel, paths[i] being the file of problems[i], while fileCount covers
// the usable files as well.
void PlatformClipboard::reportFileProblems(const std::vector<std::string>& paths,
                                           const std::vector<FileProblem>& problems,
                                           std::size_t fileCount) const
{
    // An empty list also takes this path and shows nothing.
    if (problems.size() <= kFileAlertsShownOneByOne) {
        for (const FileProblem& problem : problems)
            alert(problem.title, problem.message);
        return;
    }
    // Hundreds of alerts one after another would hold the window for as many clicks: the user
    // hears of them all at once, and every one is logged.
    for (const FileProblem& problem : problems)
        q7Log("%s: %s", problem.title.c_str(), problem.message.c_str());
    std::string message = std::to_string(problems.size()) + " of the " + std::to_string(fileCount) +
                          " files cannot be used:\n";
    // Limits the loop to the paths there are. If 40 files failed and 10 were named, the closing
    // line would speak of 30 more.
    const std::size_t named = std::min(paths.size(), kFilesNamedInSummary);
    for (std::size_t i = 0; i < named; ++i)
        message += "\n" + paths[i];
    if (paths.size() > named)
        message += "\n... and " + std::to_string(paths.size() - named) + " more";
    alert("Unable to Use Files", message + "\n\n" + kHelpLine);
}

// Adds to the two lists without clearing them, so what the caller already has in them stays.
void PlatformClipboard::getData(ClipboardTexts& streams, ClipboardImages& images)
{
    if (!requireSetup("getData", __LINE__))
        return;
    const QMimeData* data = m_Pasteboard->contents();
    if (data == nullptr)
        return;
    const std::vector<std::string> files = localFiles(*data);
    if (!files.empty()) {
        std::vector<std::string> unusable;
        std::vector<FileProblem> problems;
        for (const std::string& path : files) {
            // Readable files are already in the output lists when this returns; only the failures
            // are noted, and the loop goes on to the next file.
            if (std::optional<FileProblem> problem = readFile(path, streams, images)) {
                unusable.push_back(path);
                problems.push_back(std::move(*problem));
            }
        }
        // Reported after the last file, when the pasteboard's data is no longer needed.
        reportFileProblems(unusable, problems, files.size());
        return;
    }

    // The first format present decides, vector formats before bitmaps, since they can be scaled
    // without loss.
    std::unique_ptr<RenderImage_IF> image;
    if (data->hasFormat(ClipboardTypes::kPDF))
        image = makeVectorImage(ImageConversion::Kind::PDF, bytesOf(data->data(ClipboardTypes::kPDF)));
    else if (data->hasFormat(ClipboardTypes::kPostScript))
        image = makeVectorImage(ImageConversion::Kind::EPS, bytesOf(data->data(ClipboardTypes::kPostScript)));
    else if (data->hasFormat(ClipboardTypes::kTIFF))
        image = std::make_unique<RasterImage>(bytesOf(data->data(ClipboardTypes::kTIFF)));
    else if (data->hasFormat(ClipboardTypes::kPNG))
        image = std::make_unique<RasterImage>(bytesOf(data->data(ClipboardTypes::kPNG)));
    // A picture that cannot be read is left out without an alert, and the text below is still
    // looked at.
    if (image && image->isValid())
        images.push_back(std::move(image));

    const QString rtf = rtfType(*data);
    if (!rtf.isEmpty()) {
        const QByteArray bytes = data->data(rtf);
        // The size measured is that of the RTF itself, markup included. A picture taken above
        // stays in the list when the text is refused.
        if (refuseOversizedText(std::uint64_t(bytes.size())))
            return;
        auto stream = std::make_unique<ContentStream>();
        if (PlatformUtils::getContentStreamFromRTFData(*stream, std::string(bytes.constData(), size_t(bytes.size()))))
            streams.push_back(std::move(stream));
    } else if (data->hasText()) {
        const QString text = data->text();
        if (text.isEmpty())
            return;
        // A UTF-16 unit is at least one byte of UTF-8: only text near the bound is measured.
        if (refuseOversizedText(std::uint64_t(text.size())) ||
            refuseOversizedText(std::uint64_t(text.toUtf8().size())))
            return;
        auto stream = std::make_unique<ContentStream>();
        PlatformUtils::appendQStringToContentStream(text, *stream);
        streams.push_back(std::move(stream));
    }
}

// The returned function keeps a share of the presenter, so it can be called after the caller has
// let go of its own.
PlatformClipboardFactory platformClipboardFactory(std::shared_ptr<AlertPresenter_IF> alerts)
{
    return [alerts](PasteboardKind kind) -> std::unique_ptr<PlatformClipboard_IF> {
        auto clipboard = std::make_unique<PlatformClipboard>(alerts);
        // The general kind works on the desktop clipboard. Each clipboard of another kind gets a
        // new pasteboard in memory, so two of them do not see each other's data.
        if (kind == PasteboardKind::kGeneral)
            clipboard->setPasteboard(std::make_shared<SystemPasteboard>());
        else
            clipboard->setPasteboard(std::make_shared<DataPasteboard>());
        return clipboard;
    };
}

} // namespace Q7_NS
