/*
 * Checks the clipboard that stands between the engine's streams and pictures and the data a
 * desktop clipboard holds. Outgoing content is put on a pasteboard in several formats and
 * inspected there as MIME data. Incoming content is placed there by the test, counted with
 * updateAvailableDataTypes() and then read with getData(). Counting goes by the offered types and
 * file names while reading decodes, so a broken picture is counted and yet yields no image. The
 * last test goes through the application's real clipboard; the others use a pasteboard object of
 * their own.
 */
#include "integration/clipboard/q7_platform_clipboard.h"

#include "integration/conversions/conversions_test_support.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/foundation/q7_seam.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/selection/q7_clipboard.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"
#include "integration/text/q7_platform_utils.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <cairo-pdf.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Q7_NS;
using pw_test::describe;

namespace {

class PlatformClipboardTest : public pw_test::ConversionsTest {};

// Remembers every alert shown.
class RecordingAlerts : public AlertPresenter_IF {
public:
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override
    {
        // Joined into one string so that a test can compare title, message and button in a single
        // step.
        shown.push_back(title + "|" + message + "|" + button);
    }
    std::vector<std::string> shown;
};

// The results of one getData, owned.
struct Read {
    std::vector<std::unique_ptr<ContentStream_IF>> streams;
    std::vector<std::unique_ptr<RenderImage_IF>> images;
};

// Needs no updateAvailableDataTypes() beforehand: the tests for oversized text and for long file
// lists call it straight away.
Read readAll(PlatformClipboard& clipboard)
{
    Read read;
    clipboard.getData(read.streams, read.images);
    return read;
}

// Line feeds in the text become paragraph marks in the stream, which describe() shows as the
// pilcrow, the bytes C2 B6.
std::unique_ptr<ContentStream> textStream(const QString& text)
{
    auto stream = std::make_unique<ContentStream>();
    PlatformUtils::appendQStringToContentStream(text, *stream);
    return stream;
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Cairo may hand over the document in several pieces, so the bytes are appended. The closure is
// the QByteArray being filled, and a status other than success would put the surface into an error
// state.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Sizes are in points, 72 to the inch, so 72 by 36 makes a page of 25.4 by 12.7 mm.
QByteArray pdfBytes(double width, double height)
{
    QByteArray out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes the end of the document through the callback, so it has to come before the
    // bytes are returned; without it the PDF would be incomplete.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}

std::vector<uint8_t> vec(const QByteArray& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// A clipboard over its own data, filled as another program would.
struct Board {
    // Shared, so that a second clipboard can be set on the same contents, as the first test does
    // with its reader.
    std::shared_ptr<DataPasteboard> pasteboard = std::make_shared<DataPasteboard>();
    PlatformClipboard clipboard;
    explicit Board(std::shared_ptr<AlertPresenter_IF> alerts = nullptr) : clipboard(std::move(alerts))
    {
        clipboard.setPasteboard(pasteboard);
    }
    // Replaces whatever the pasteboard held. The entries are added in the given order, which lets
    // a test offer a less preferred type first.
    void put(const std::vector<std::pair<QString, QByteArray>>& entries)
    {
        auto data = std::make_unique<QMimeData>();
        for (const auto& [type, bytes] : entries)
            data->setData(type, bytes);
        pasteboard->setContents(std::move(data));
    }
};

TEST_F(PlatformClipboardTest, CopiedTextGoesOutAsRichAndPlainTextAndReadsBack)
{
    Board board;
    const auto stream = textStream(QStringLiteral("Hello\nw\u00F6rld \U0001F600\n"));
    // The range leaves out the closing paragraph mark.
    board.clipboard.setText(*stream, stream->begin(), std::prev(stream->end()));
    // The counts are right directly after setText(), without a call to updateAvailableDataTypes().
    EXPECT_EQ(board.clipboard.getTextCount(), 1u);
    EXPECT_EQ(board.clipboard.getImageCount(), 0u);

    const QMimeData* data = board.pasteboard->contents();
    ASSERT_NE(data, nullptr);
    // The rich form is listed first, ahead of the plain one.
    EXPECT_EQ(data->formats(), (QStringList{"text/rtf", "text/plain"}));
    EXPECT_EQ(data->text(), QStringLiteral("Hello\nw\u00F6rld \U0001F600"));
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf1"));

    // A second clipboard has not seen the stream, so what it reads must have come through the
    // bytes on the pasteboard.
    PlatformClipboard reader;
    reader.setPasteboard(board.pasteboard);
    reader.updateAvailableDataTypes();
    EXPECT_TRUE(reader.hasText());
    EXPECT_FALSE(reader.hasImages());
    EXPECT_FALSE(reader.hasFiles());
    // Rich and plain text are two forms of one item and do not count as several.
    EXPECT_FALSE(reader.hasSeveralItems());
    const Read read = readAll(reader);
    ASSERT_EQ(read.streams.size(), 1u);
    // There is one mark between the lines and none at the end, since the copied range stopped
    // before it. The emoji, two UTF-16 units in the QString, comes back as one four-byte UTF-8
    // character.
    EXPECT_EQ(describe(*read.streams[0]), "Hello\xC2\xB6w\xC3\xB6rld \xF0\x9F\x98\x80");
}

TEST_F(PlatformClipboardTest, WhatOtherProgramsOfferIsCountedAndReadInItsOrder)
{
    const QByteArray rtf = "{\\rtf1\\ansi rich}";
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> entries;
        uint64_t texts, images;
        std::string text; // what the one stream read says; empty: no stream
        int imageType;    // -1: no image
    };
    // The order in the names is the clipboard's own and not the order of the offer: plain text and
    // TIFF are put first in their rows, yet the rich text and the PDF are read. In the two rows
    // that are skipped the count is still 1, because it goes by type, while the read comes back
    // empty.
    const Case cases[] = {
        {"rtf before plain", {{"text/plain", "plain"}, {"text/rtf", rtf}}, 1, 0, "rich", -1},
        {"rtf under another name", {{"text/richtext", rtf}}, 1, 0, "rich", -1},
        {"plain alone", {{"text/plain", "one\ntwo"}}, 1, 0, "one\xC2\xB6two", -1},
        {"pdf before tiff", {{"image/tiff", pngBytes(4, 4)}, {"application/pdf", pdfBytes(20, 10)}}, 0, 1, "", kPDFImage},
        {"png and rtf", {{"image/png", pngBytes(3, 2)}, {"text/rtf", rtf}}, 1, 1, "rich", kPNGImage},
        {"undecodable picture is skipped", {{"image/png", "not a png"}}, 0, 1, "", -1},
        {"rtf that does not parse is skipped", {{"text/rtf", "plain words"}}, 1, 0, "", -1},
        {"a web link is text, not a file",
         {{"text/uri-list", "https://example.org/a\r\n"}, {"text/plain", "https://example.org/a"}}, 1, 0,
         "https://example.org/a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        board.put(c.entries);
        board.clipboard.updateAvailableDataTypes();
        EXPECT_EQ(board.clipboard.getTextCount(), c.texts);
        EXPECT_EQ(board.clipboard.getImageCount(), c.images);
        // Here this holds for the row with a PNG and rich text, 1 + 1 = 2; two forms of the same
        // text stay at 1.
        EXPECT_EQ(board.clipboard.hasSeveralItems(), c.texts + c.images > 1);
        EXPECT_FALSE(board.clipboard.hasFiles());
        const Read read = readAll(board.clipboard);
        ASSERT_EQ(read.streams.size(), c.text.empty() ? 0u : 1u);
        if (!c.text.empty()) {
            EXPECT_EQ(describe(*read.streams[0]), c.text);
        }
        ASSERT_EQ(read.images.size(), c.imageType < 0 ? 0u : 1u);
        if (c.imageType >= 0) {
            EXPECT_EQ(read.images[0]->getImageType(), c.imageType);
        }
    }
}

TEST_F(PlatformClipboardTest, FileListsAreReadFileByFileAndEachUnusableFileIsReported)
{
    const std::filesystem::path folder = temporaryFolder();
    const auto write = [&](const char* name, const QByteArray& bytes) {
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before its URL is handed out.
        std::ofstream(folder / name, std::ios::binary).write(bytes.constData(), bytes.size());
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    };
    // Two entries have no file behind them: gone.txt is never written, and the last one is a web
    // address.
    const QList<QUrl> urls = {write("one.png", pngBytes(5, 5)), write("notes.txt", "first\nsecond"),
                              write("data.q7unknown", "??"), write("two.pdf", pdfBytes(30, 30)),
                              write("broken.png", "no picture"),
                              QUrl::fromLocalFile(QString::fromStdString((folder / "gone.txt").string())),
                              QUrl("https://example.org/elsewhere.png")};
    auto alerts = std::make_shared<RecordingAlerts>();
    Board board(alerts);
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    data->setText("ignored while there are files");
    board.pasteboard->setContents(std::move(data));

    board.clipboard.updateAvailableDataTypes();
    EXPECT_TRUE(board.clipboard.hasFiles());
    EXPECT_EQ(board.clipboard.getImageCount(), 3u); // the broken picture counts until it is read
    // These are notes.txt and gone.txt. The second does not exist, which comes to light when the
    // files are read. The text put beside the URLs adds nothing.
    EXPECT_EQ(board.clipboard.getTextCount(), 2u);
    // Counting stays silent; the alerts belong to the read, so refreshing the counts does not
    // disturb the user.
    EXPECT_TRUE(alerts->shown.empty());

    const Read read = readAll(board.clipboard);
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_EQ(read.images[0]->getImageType(), kPNGImage);
    EXPECT_EQ(read.images[1]->getImageType(), kPDFImage);
    ASSERT_EQ(read.streams.size(), 1u);
    // Text from a file ends with a paragraph mark even though the file has no final line feed.
    // Plain text from the clipboard gets none: "one\ntwo" above reads as two lines with a single
    // mark.
    EXPECT_EQ(describe(*read.streams[0]), "first\xC2\xB6second\xC2\xB6");

    const std::string help = "For help, see the Help menu of Pagewick Vuzuzuzaz.";
    // The alerts follow the order of the list: unknown type, broken picture, missing text file.
    // The web address is passed over without one.
    ASSERT_EQ(alerts->shown.size(), 3u);
    EXPECT_EQ(alerts->shown[0], "Unable to read file Contents|Unsupported file type:\n\n" +
                                    (folder / "data.q7unknown").string() + "\n\n" + help + "|OK");
    EXPECT_EQ(alerts->shown[1],
              "Unable to Use Image|Cannot read the file:\n\n" + (folder / "broken.png").string() + "\n\n" + help + "|OK");
    EXPECT_EQ(alerts->shown[2], "Unable to Insert Text|Cannot read the file:\n\n" + (folder / "gone.txt").string() +
                                    "\n\nBefore inserting this file into Pagewick Vuzuzuzaz, try opening it in a "
                                    "text editor, and saving it under a different name.\n\n" +
                                    help + "|OK");
}

TEST_F(PlatformClipboardTest, TextBeyondTheInsertLimitIsRefusedWithAnAlertAndThePictureStillRead)
{
    const qsizetype limit = qsizetype(64) * 1024 * 1024;
    // A three-byte character (U+4E00) counts as three bytes: the bound is on the text's bytes.
    const QByteArray wide = QString(limit / 3 + 1, QChar(0x4E00)).toUtf8();
    // The limit is 67108864 bytes. The plain case is one byte over. The wide case has 22369622
    // characters, far below the limit as a count, but 67108866 bytes. The rich case holds exactly
    // the limit in letters, and its 13 bytes of markup take it over. All three are reported as 65
    // MB, so the size is rounded up to a whole megabyte; rounding down would tell the user that 64
    // MB exceeds 64 MB.
    const struct {
        const char* name;
        QString type;
        QByteArray bytes;
        const char* size;
    } cases[] = {
        {"plain", "text/plain", QByteArray(limit + 1, 'a'), "65 MB"},
        {"plain, wide characters", "text/plain", wide, "65 MB"},
        {"rich", "text/rtf", "{\\rtf1\\ansi " + QByteArray(limit, 'a') + "}", "65 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alerts = std::make_shared<RecordingAlerts>();
        Board board(alerts);
        board.put({{c.type, c.bytes}, {"image/png", pngBytes(3, 2)}});
        const Read read = readAll(board.clipboard);
        EXPECT_TRUE(read.streams.empty());
        // Refusing the text does not end the read: the picture offered beside it still arrives.
        ASSERT_EQ(read.images.size(), 1u);
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_EQ(alerts->shown[0], std::string("Unable to Insert Text|The text is too large to insert: it holds ") +
                                        c.size + ", and at most 64 MB of text can be inserted.\n\nFor help, see the "
                                                 "Help menu of Pagewick Vuzuzuzaz.|OK");
    }
}

TEST_F(PlatformClipboardTest, AListWithManyUnusableFilesGetsOneSummaryAlert)
{
    const std::filesystem::path folder = temporaryFolder();
    std::ofstream(folder / "good.txt") << "kept";
    QList<QUrl> urls = {QUrl::fromLocalFile(QString::fromStdString((folder / "good.txt").string()))};
    std::vector<std::string> unusable;
    for (int i = 0; i < 2000; ++i) {
        const std::filesystem::path path = folder / ("file" + std::to_string(i) + (i % 2 ? ".q7unknown" : ".png"));
        // Even numbers become .png files that do not decode. Odd ones have an unknown type and are
        // never written, so the list mixes two kinds of failure, 1000 of each.
        if (i % 2 == 0)
            std::ofstream(path) << "no picture";
        // Kept in list order, because the summary names the first ten in that order.
        unusable.push_back(path.string());
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    }
    auto alerts = std::make_shared<RecordingAlerts>();
    Board board(alerts);
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    board.pasteboard->setContents(std::move(data));

    const Read read = readAll(board.clipboard);
    ASSERT_EQ(read.streams.size(), 1u) << "the usable file is still read";
    EXPECT_EQ(describe(*read.streams[0]), "kept\xC2\xB6");
    // Three unusable files gave three alerts in the earlier test; here 2000 of both kinds are
    // gathered into one.
    ASSERT_EQ(alerts->shown.size(), 1u);
    std::string expected = "Unable to Use Files|2000 of the 2001 files cannot be used:\n";
    for (std::size_t i = 0; i < 10; ++i)
        expected += "\n" + unusable[i];
    // Ten are named, which leaves 2000 - 10 = 1990.
    expected += "\n... and 1990 more\n\nFor help, see the Help menu of Pagewick Vuzuzuzaz.|OK";
    EXPECT_EQ(alerts->shown[0], expected);
}

TEST_F(PlatformClipboardTest, ABitmapGoesOutAsTIFFAndPNGAVectorImageAsPDF)
{
    Board board;
    board.clipboard.updateAvailableDataTypes(); // empty: nothing counted
    RasterImage bitmap(vec(pngBytes(7, 3)));
    ASSERT_TRUE(bitmap.isValid());
    board.clipboard.setImages({&bitmap});
    EXPECT_EQ(board.clipboard.getImageCount(), 0u); // counts are the engine clipboard's to keep
    const QMimeData* data = board.pasteboard->contents();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasFormat("application/pdf"));
    for (const char* type : {"image/tiff", "image/png"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(data->hasFormat(type));
        const QImage back = QImage::fromData(data->data(type));
        EXPECT_EQ(back.size(), QSize(7, 3));
        // The far corner of the 7 by 3 picture, so the last column and the last row must have
        // survived the encoding.
        EXPECT_EQ(back.pixelColor(6, 2), QColor(Qt::red));
    }

    PDFImage vector(vec(pdfBytes(72, 36)));
    ASSERT_TRUE(vector.isValid());
    board.clipboard.setImages({&vector, &bitmap});
    // Fetched again because setImages() has put new contents on the pasteboard; the earlier
    // pointer belongs to the old ones.
    data = board.pasteboard->contents();
    EXPECT_FALSE(data->hasFormat("image/tiff"));
    ASSERT_TRUE(data->hasFormat("application/pdf"));
    EXPECT_TRUE(data->hasFormat("image/png"));
    board.clipboard.updateAvailableDataTypes();
    const Read read = readAll(board.clipboard);
    // The PDF and the PNG are two forms of one picture, so a single image comes back, and it is
    // the PDF.
    ASSERT_EQ(read.images.size(), 1u);
    EXPECT_EQ(read.images[0]->getImageType(), kPDFImage);
    // Extents are in millimetres: 72 points are 25.4 mm and 36 points are 12.7 mm.
    EXPECT_NEAR(read.images[0]->getExtents().width, 25.4, 0.01);
    EXPECT_NEAR(read.images[0]->getExtents().height, 12.7, 0.01);

    board.clipboard.setImages({}); // nothing to put: the pasteboard keeps what it has
    EXPECT_TRUE(board.pasteboard->contents()->hasFormat("application/pdf"));
}

TEST_F(PlatformClipboardTest, CopiedGraphicsGoOutAsAPictureInPDFAndPNG)
{
    // Declared before the document, so it is still in place while the document and its layout
    // nodes are destroyed.
    ElementLayoutFactorySeam::Scoped layoutNodes{std::make_shared<PortrayalElementLayoutFactory>()};
    Document document(210.0, 297.0, 1, 1, false);
    // A red 40 by 20 mm rectangle without a stroke; the picture leaves 2 mm all round.
    std::unique_ptr<DEGraphic> element =
        makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(20, 30), PWPosition(60, 50))), false));
    element->setHasStroke(false);
    element->setFlatFillColour(ColourManagerBody::instance().makeRGBColour(1.0, 0.0, 0.0));
    // The layer takes ownership of the element; the node returned is a bare pointer, used while
    // the document lives.
    LE_IF* node = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(element));

    Board board;
    // Puts text there first, so that its absence afterwards shows that the copy replaced the
    // contents and did not add to them.
    board.put({{"text/plain", "before"}});
    board.clipboard.setGraphicsPicture({node});
    const QMimeData* data = board.pasteboard->contents();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasText()) << "the copy replaces what the clipboard held";
    ASSERT_TRUE(data->hasFormat("image/png"));
    const QImage bitmap = QImage::fromData(data->data("image/png"));
    // With the margins the picture is 40 + 2 + 2 = 44 mm wide and 20 + 2 + 2 = 24 mm high. At two
    // pixels to the point that is about 249 by 136 pixels; the tolerance of 2 allows for rounding
    // to whole pixels.
    EXPECT_NEAR(bitmap.width(), 44 * 72 / 25.4 * 2, 2);
    EXPECT_NEAR(bitmap.height(), 24 * 72 / 25.4 * 2, 2);
    EXPECT_EQ(bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2), QColor(Qt::red));
    // The 2 mm margin is about 11 pixels wide at this scale, so pixel (2, 2) lies well inside it.
    EXPECT_EQ(bitmap.pixelColor(2, 2).alpha(), 0) << "the margin is clear";

    ASSERT_TRUE(data->hasFormat("application/pdf"));
    PDFImage pdf(vec(data->data("application/pdf")));
    ASSERT_TRUE(pdf.isValid());
    // The PDF carries its size in real units, so it is compared with the millimetres directly and
    // not with the bitmap's resolution.
    EXPECT_NEAR(pdf.getExtents().width, 44.0, 0.1);
    EXPECT_NEAR(pdf.getExtents().height, 24.0, 0.1);

    board.clipboard.setGraphicsPicture({}); // nothing to draw: the pasteboard keeps what it has
    EXPECT_TRUE(board.pasteboard->contents()->hasFormat("application/pdf"));
}

TEST_F(PlatformClipboardTest, WithoutAPasteboardNothingIsTouchedAndClearForgetsTheCounts)
{
    ScopedLogCapture log;
    PlatformClipboard loose;
    const auto stream = textStream(QStringLiteral("x"));
    // With no pasteboard set the call logs a failed assertion and returns; it does not stop the
    // program, and the counts stay empty.
    loose.setText(*stream, stream->begin(), stream->end());
    loose.updateAvailableDataTypes();
    EXPECT_FALSE(loose.hasText());
    EXPECT_TRUE(log.contains("PlatformClipboard::setText() ASSERTION FAILED"));
    EXPECT_TRUE(log.contains("m_IsSetup"));

    Board board;
    board.put({{"text/plain", "a"}, {"image/png", pngBytes(1, 1)}});
    board.clipboard.updateAvailableDataTypes();
    EXPECT_TRUE(board.clipboard.hasSeveralItems());
    board.clipboard.clear();
    // The pasteboard still holds both entries, so this shows that the answer comes from the
    // clipboard's own counts.
    EXPECT_FALSE(board.clipboard.hasData());
    EXPECT_EQ(board.clipboard.getTextCount() + board.clipboard.getImageCount(), 0u);
    EXPECT_TRUE(board.pasteboard->contents()->hasText()); // the pasteboard is left alone
}

// The desktop's clipboard, through the factory the start-up installs and the engine clipboard.
TEST_F(PlatformClipboardTest, TheEngineClipboardReachesTheDesktopClipboard)
{
    // Static because QGuiApplication keeps references to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "pw_conversions_tests";
    static char* argv[] = {name, nullptr};
    // Never deleted, so the application and its clipboard last until the process ends.
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;

    const std::unique_ptr<PlatformClipboard_IF> platform = makePlatformClipboard(PasteboardKind::kGeneral);
    ASSERT_NE(platform, nullptr) << "the platform's start-up installs the clipboards";
    Clipboard clipboard;
    // Takes a bare pointer; the platform clipboard is declared earlier and therefore outlives the
    // engine's.
    clipboard.setup(platform.get());

    // Set through Qt directly, the way text from another program would appear, so the engine has
    // to fetch it with updateFromPlatform().
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere\nsecond"));
    clipboard.updateFromPlatform();
    EXPECT_EQ(clipboard.numContentStreams(), 1u);
    ASSERT_EQ(clipboard.getContentStreams().size(), 1u);
    EXPECT_EQ(describe(*clipboard.getContentStreams()[0]), "from elsewhere\xC2\xB6second");

    const auto stream = textStream(QStringLiteral("ours"));
    platform->setText(*stream, stream->begin(), stream->end());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ours"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));

    // A drag pasteboard is not the desktop's clipboard.
    const std::unique_ptr<PlatformClipboard_IF> drag = makePlatformClipboard(PasteboardKind::kDrag);
    ASSERT_NE(drag, nullptr);
    drag->updateAvailableDataTypes();
    // The desktop's clipboard still holds "ours" at this point, so an empty answer shows that the
    // drag clipboard reads from somewhere else.
    EXPECT_FALSE(drag->hasData());
}

} // namespace
