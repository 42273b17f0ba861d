/*
 * Builds pictures in memory as PNG, JPEG, TIFF, PDF and EPS, loads them into the render image
 * classes and checks resolution, size in millimetres, display images, drawing and persistence.
 * Test data comes from small encoders, and one helper imitates the document reader: it makes an
 * image from its `uti`, then gives it attributes, bytes and display images in that order. Several
 * tests persist an image, read it back and persist it again, expecting identical XML. The tests
 * share no state of their own, but some run `qpdf`, `pdfimages` or Ghostscript on the machine.
 */
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_targets.h"
#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"
#include "integration/images/q7_render_images.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_log.h"
#include "integration/render_test_support.h"
#include "support/persisted.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

using namespace Q7_NS;
using namespace pw_test;

namespace {

// A failed write is recorded as a test failure but does not stop the test, so the caller may then
// get empty or partial bytes.
std::vector<uint8_t> encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A `dotsPerInch` of 0 leaves the resolution that QImage sets by default; it does not make a file
// without one. Use `withoutResolution` for that.
QImage picture(int width, int height, double dotsPerInch = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    if (dotsPerInch > 0) {
        // Qt stores whole dots per metre, so the value shifts slightly: 150 dpi is 5905.5 and
        // becomes 5906, which is 150.01 dpi when converted back. The classes under test have to
        // round to get 150 again.
        image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    }
    return image;
}

/// The PNG without its pHYs chunk: a file that states no resolution.
std::vector<uint8_t> withoutResolution(std::vector<uint8_t> png)
{
    const std::string physical = "pHYs";
    auto type = std::search(png.begin(), png.end(), physical.begin(), physical.end());
    // The search finds the chunk's type, which follows its 4-byte length, so the erased range
    // starts 4 bytes earlier and spans 21 bytes. Without such a chunk the PNG is returned
    // unchanged.
    if (type != png.end())
        png.erase(type - 4, type + 4 + 9 + 4); // length, type, 9 bytes of data, CRC
    return png;
}

// Cairo's stream callback: the output arrives in pieces, and each is added to the end of the
// vector passed as `closure`.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                       data + length);
    return CAIRO_STATUS_SUCCESS;
}

/// A PDF of `pages` pages of width x height points, each filled green.
std::vector<uint8_t> makePDF(int pages, double width, double height)
{
    std::vector<uint8_t> out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, width, height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        cairo_set_source_rgb(cr, 0, 0.8, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing the surface writes what is left of the PDF through `append`, so it has to happen
    // before `out` is returned. Without it the document would be incomplete.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}

/// What the document reader does with an "Image" element: the class by its uti, then the
/// attributes, the decoded bytes and the display images.
std::unique_ptr<RenderImage_IF> readBack(const std::string& xml)
{
    // A small scanner for the XML written by `persisted`, not a general parser: it expects
    // attributes in double quotes separated by one space, and no `>` inside a value.
    const size_t open = xml.find("<Image ");
    EXPECT_NE(open, std::string::npos);
    const size_t close = xml.find('>', open);
    AttributeList attributes;
    std::string uti;
    // Starts after the 7 characters of `<Image `. After each value `at` skips the closing quote
    // and the space; after the last one it skips the quote and `>`, lands beyond `close` and ends
    // the loop.
    for (size_t at = open + 7; at < close;) {
        const size_t equals = xml.find("=\"", at);
        if (equals == std::string::npos || equals > close)
            break;
        const size_t valueEnd = xml.find('"', equals + 2);
        std::string name = xml.substr(at, equals - at);
        std::string value = xml.substr(equals + 2, valueEnd - equals - 2);
        if (name == "uti")
            uti = value;
        attributes.emplace_back(std::move(name), std::move(value));
        at = valueEnd + 2;
    }
    // The class has to be chosen before anything can be read into it, hence the `uti` is picked
    // out during the scan. It also stays in the list handed to `readAttributes`.
    std::unique_ptr<RenderImage_IF> image = makeRenderImageForType(uti);
    image->readAttributes(attributes);
    const size_t bytes = xml.find("<Bytes>");
    if (bytes != std::string::npos)
        image->setData(decodeBase64(xml.substr(bytes + 7, xml.find("</Bytes>") - bytes - 7)));
    image->prepareDisplayImages();
    return image;
}

// The "Image" element's factory comes from the platform's start-up (the suite's environment).
class RenderImages : public ::testing::Test {};

} // namespace

TEST_F(RenderImages, JPEGAt300DPIHasItsSizeInMillimetresAndTheDisplaySizesOfTheTable)
{
    // 3000 pixels at 300 dpi are 10 inches, or 254 mm; 2000 pixels give 169.33 mm.
    RasterImage image(encode(picture(3000, 2000, 300), "jpeg"));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getImageType(), kJPEGImage);
    // The source resolution comes from the file, and the user resolution starts out equal to it
    // until `setUserDPI` or a persisted attribute changes it.
    EXPECT_EQ(image.getSourceWidthDPI(), 300u);
    EXPECT_EQ(image.getUserHeightDPI(), 300u);
    EXPECT_NEAR(image.getExtents().width, 254.0, 1e-9);
    EXPECT_NEAR(image.getExtents().height, 169.33333333, 1e-6);
    struct Case {
        unsigned quality;
        double width, height;
    };
    // Each row is a quality and the expected bitmap size. The 3:2 shape is kept and fractions are
    // cut off: a width of 400 gives 266.67, hence 266, and 104 gives 69.33, hence 69. Quality 0 is
    // the full picture.
    const Case kCases[] = {{4, 400, 266}, {5, 1044, 696}, {6, 252, 168}, {8, 104, 69}, {9, 120, 80}, {0, 3000, 2000}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.quality);
        const DisplayImage* display = image.getDisplayImage(c.quality);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->width(), c.width);
        EXPECT_EQ(display->height(), c.height);
    }
    // A quality of 7 has no display image, so callers must be ready for a null pointer.
    EXPECT_EQ(image.getDisplayImage(7), nullptr);
    // Clones share the pixels and the bitmaps already made.
    std::unique_ptr<RenderImage_IF> copy = image.clone();
    // Comparing pointers, not sizes, shows that the clone reuses the same display image.
    EXPECT_EQ(copy->getDisplayImage(4), image.getDisplayImage(4));
}

TEST_F(RenderImages, ResolutionsStatedByFilesAreRangeCheckedAndLowOnesCountAs72)
{
    std::vector<uint8_t> absurd = encode(picture(20, 10, 150), "png");
    const std::string physical = "pHYs";
    auto at = std::search(absurd.begin(), absurd.end(), physical.begin(), physical.end());
    ASSERT_NE(at, absurd.end());
    // Overwrites the two 4-byte densities that follow the chunk type and leaves the unit byte
    // after them as it was.
    std::fill(at + 4, at + 12, uint8_t(0x7F)); // 2^31 pixels per metre each way

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        unsigned long dpi;
    };
    const Case kCases[] = {
        {"PNG without resolution", withoutResolution(encode(picture(20, 10, 150), "png")), 72},
        {"PNG at 150", encode(picture(20, 10, 150), "png"), 150},
        {"PNG with an absurd resolution", absurd, 72},
        {"JPEG at 50", encode(picture(20, 10, 50), "jpeg"), 72},
        {"TIFF at 50", encode(picture(20, 10, 50), "tiff"), 72},
        {"TIFF at 200", encode(picture(20, 10, 200), "tiff"), 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RasterImage image(c.bytes);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getSourceWidthDPI(), c.dpi);
        EXPECT_EQ(image.getSourceHeightDPI(), c.dpi);
        // The tolerance is tight enough to show that the size is computed from the whole-number
        // resolution. At 150 dpi, 20 pixels are 3.3867 mm; using the stored 150.01 would miss by
        // far more than 1e-9.
        EXPECT_NEAR(image.getExtents().width, 20 * 25.4 / c.dpi, 1e-9);
    }
}

TEST_F(RenderImages, UserResolutionIsAtLeast72AndSetsTheSize)
{
    RasterImage image(encode(picture(720, 360), "png"));
    // The two directions are independent: 36 is raised to 72, so 720 pixels become 10 inches or
    // 254 mm, while 600 is kept and 360 pixels become 0.6 inch or 15.24 mm.
    EXPECT_TRUE(image.setUserDPI(36, 600));
    EXPECT_EQ(image.getUserWidthDPI(), 72u);
    EXPECT_EQ(image.getUserHeightDPI(), 600u);
    EXPECT_NEAR(image.getExtents().width, 254.0, 1e-9);
    EXPECT_NEAR(image.getExtents().height, 15.24, 1e-9);
    RasterImage empty;
    // With no picture loaded the call is refused and the image stays invalid.
    EXPECT_FALSE(empty.setUserDPI(300, 300));
    EXPECT_FALSE(empty.isValid());
}

TEST_F(RenderImages, RasterImageElementCarriesTheVeryBytesAndTheUserResolution)
{
    const std::vector<uint8_t> bytes = encode(picture(40, 30, 300), "png");
    RasterImage image(bytes);
    image.setUserDPI(150, 150);
    const std::string xml = persisted(image);
    // Matching one long string also fixes the order of the attributes, not just their values.
    EXPECT_NE(xml.find("uti=\"public.png\" user_width_dpi=\"150\" user_height_dpi=\"150\""), std::string::npos);

    std::unique_ptr<RenderImage_IF> read = readBack(xml);
    ASSERT_TRUE(read->isValid());
    // The two resolutions return by different routes: 150 from the attributes and 300 from the PNG
    // bytes. Loading the bytes after the attributes must therefore not reset the user's value.
    EXPECT_EQ(read->getUserWidthDPI(), 150u);
    EXPECT_EQ(read->getSourceWidthDPI(), 300u);
    EXPECT_EQ(persisted(*read), xml);
    // An image without data writes nothing.
    EXPECT_EQ(persisted(RasterImage()), "");
}

TEST_F(RenderImages, UndecodableBytesKeepTheirTypeAndAreWrittenBack)
{
    // Only the leading signature is of use here: the type is recognised from it although no
    // picture can be decoded from so few bytes.
    std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0xde, 0xad, 0xbe, 0xef};
    RasterImage image(psd);
    EXPECT_FALSE(image.isValid());
    EXPECT_TRUE(image.isPlaceholder());
    EXPECT_EQ(image.getImageType(), kPSDImage);
    const std::string xml = persisted(image);
    EXPECT_NE(xml.find("uti=\"com.adobe.photoshop-image\""), std::string::npos);

    std::unique_ptr<RenderImage_IF> read = readBack(xml);
    EXPECT_TRUE(read->isPlaceholder());
    EXPECT_EQ(read->getImageType(), kPSDImage);
    // The placeholder must lose nothing on the way, so a document with a picture that cannot be
    // shown is still saved unchanged.
    EXPECT_EQ(persisted(*read), xml);

    // Drawn as a placeholder in the rectangle it is given.
    ImageCanvas canvas(100, 100);
    canvas.canvas().portray(*read, 5, PWLocation(PWPosition(5, 5), PWOrientation(0)), PWExtents(20, 20), false, false, 1.0);
    // The first pixel lies inside the rectangle and is opaque; the second lies outside and must
    // stay untouched.
    EXPECT_EQ(canvas.at(10, 12).alpha, 255);
    EXPECT_EQ(canvas.at(30, 30).alpha, 0);
}

TEST_F(RenderImages, OnePagePDFIsSavedAsItsOwnBytesAndLongerOnesAsTheirFirstPage)
{
    // A4 in points: 595.2756 / 72 * 25.4 is 210 mm. The data width is the whole number 595, but
    // the extents have to use the exact page size, since 595 points would give only 209.9 mm.
    const std::vector<uint8_t> a4 = makePDF(1, 595.2756, 841.8898);
    PDFImage image(a4);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getImageType(), kPDFImage);
    EXPECT_EQ(image.getDataWidth(), 595u);
    EXPECT_NEAR(image.getExtents().width, 210.0, 1e-3);
    EXPECT_NEAR(image.getExtents().height, 297.0, 1e-3);
    EXPECT_EQ(image.persistedBytes(), a4);

    PDFImage twoPages(makePDF(2, 200, 100));
    ASSERT_TRUE(twoPages.isValid());
    EXPECT_EQ(twoPages.pageCount(), 2);
    // The saved bytes are loaded as a new PDF to show that they form a complete document with one
    // page of the original size.
    PDFImage saved(twoPages.persistedBytes());
    EXPECT_EQ(saved.pageCount(), 1);
    EXPECT_EQ(saved.getDataWidth(), 200u);
    EXPECT_EQ(saved.getDataHeight(), 100u);

    std::unique_ptr<RenderImage_IF> read = readBack(persisted(image));
    ASSERT_TRUE(read->isValid());
    EXPECT_EQ(static_cast<PDFImage&>(*read).persistedBytes(), a4);
}

TEST_F(RenderImages, PDFIsDrawnAsVectorsAtFullQualityAndFromBitmapsOtherwise)
{
    PDFImage image(makePDF(1, 100, 100));
    ASSERT_TRUE(image.isValid());
    EXPECT_TRUE(image.getDisplayImage(0)->isVector());
    // 4 and 5 are in the display size table, 3 and 12 are not; all four must give a bitmap.
    for (unsigned quality : {3u, 4u, 5u, 12u}) {
        SCOPED_TRACE(quality);
        const DisplayImage* display = image.getDisplayImage(quality);
        ASSERT_NE(display, nullptr);
        EXPECT_FALSE(display->isVector());
    }
    // Outside the table: the quality-5 bitmap, supersampled four times.
    EXPECT_EQ(image.getDisplayImage(3), image.getDisplayImage(5));
    // 100 points wide times four gives 400 pixels.
    EXPECT_EQ(image.getDisplayImage(3)->width(), 400);
    EXPECT_EQ(image.getDisplayImage(7), nullptr);

    for (int quality : {0, 3}) {
        SCOPED_TRACE(quality);
        ImageCanvas canvas(100, 100);
        canvas.canvas().portray(image, quality, PWLocation(PWPosition(5, 5), PWOrientation(0)), PWExtents(20, 20),
                                false, false, 1.0);
        const Pixel p = canvas.at(15, 15);
        EXPECT_EQ(p.alpha, 255);
        // The page's green of 0.8 is 204 out of 255; the margin of 2 allows for rounding when
        // drawing from a bitmap.
        EXPECT_NEAR(p.green, 204, 2);
    }
}

TEST_F(RenderImages, PDFPictureStaysVectorInAnExportedPDFAtFullQualityOnly)
{
    PDFImage image(makePDF(1, 100, 100));
    for (int quality : {0, 5}) {
        SCOPED_TRACE(quality);
        const std::string pdf = temporaryPath("placed-" + std::to_string(quality) + ".pdf");
        {
            CairoPDFFileRenderContext context(pdf);
            PWCairoCanvas canvas(context);
            ASSERT_TRUE(canvas.prepare());
            canvas.activate();
            canvas.portray(image, quality, PWLocation(PWPosition(20, 20), PWOrientation(0)), PWExtents(50, 50),
                           false, false, 1.0);
            context.endPage();
            // The file has to be finished, and the context destroyed at the end of this block,
            // before `pdfimages` reads it.
            ASSERT_TRUE(context.finish());
        }
        const std::string images = runCommand("pdfimages -list " + pdf).output;
        const bool hasBitmap = std::count(images.begin(), images.end(), '\n') > 2; // beyond the two header lines
        // At quality 0 the list holds its header only; at 5 the picture was placed as a bitmap and
        // adds a line.
        EXPECT_EQ(hasBitmap, quality != 0) << images;
    }
}

TEST_F(RenderImages, LockedOrBrokenPDFIsInvalidButKeepsItsBytes)
{
    const std::string plain = temporaryPath("plain.pdf");
    const std::string locked = temporaryPath("locked.pdf");
    {
        const std::vector<uint8_t> bytes = makePDF(1, 100, 100);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before `qpdf` opens it.
        std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ASSERT_EQ(runCommand("qpdf --encrypt user owner 256 -- " + plain + " " + locked).status, 0);
    // The file needs a password to open and none is given, so no page size is known and the
    // extents stay at their default, yet the bytes are kept for saving.
    PDFImage image(locked);
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(image.getExtents(), PWExtents());
    EXPECT_NE(persisted(image).find("<Bytes>"), std::string::npos);

    EXPECT_FALSE(PDFImage(std::vector<uint8_t>{'%', 'P', 'D', 'F', '-', '1'}).isValid());
    // Without any data: the element names its type and holds no bytes.
    const std::string empty = persisted(PDFImage());
    EXPECT_NE(empty.find("uti=\"com.adobe.pdf\""), std::string::npos);
    EXPECT_EQ(empty.find("<Bytes>"), std::string::npos);
}

TEST_F(RenderImages, EPSBecomesAPDFPictureOfItsBoundingBox)
{
    const std::string eps = temporaryPath("box.eps");
    // The box of 144 x 72 points is 2 x 1 inches, hence 50.8 x 25.4 mm below.
    std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n"
                          "0 0 1 setrgbcolor 0 0 144 72 rectfill showpage\n%%EOF\n";
    std::unique_ptr<RenderImage_IF> image = createRenderImageFromFile(eps);
    ASSERT_TRUE(image->isValid());
    EXPECT_NE(dynamic_cast<EPSImage*>(image.get()), nullptr);
    EXPECT_EQ(image->getImageType(), kPDFImage);
    EXPECT_EQ(getImageTypeName(image->getImageType()), "PDF");
    EXPECT_NEAR(image->getExtents().width, 50.8, 0.05);
    EXPECT_NEAR(image->getExtents().height, 25.4, 0.05);

    const std::string xml = persisted(*image);
    EXPECT_NE(xml.find("uti=\"com.adobe.pdf\""), std::string::npos);
    std::unique_ptr<RenderImage_IF> read = readBack(xml);
    // The element carries the PDF type, so reading it back creates a PDFImage instead of an
    // EPSImage, and the EPS origin is not restored.
    EXPECT_NE(dynamic_cast<PDFImage*>(read.get()), nullptr);
    EXPECT_TRUE(read->isValid());
    EXPECT_NEAR(read->getExtents().width, 50.8, 0.05);

    // The last line names an operator that PostScript does not know, so the conversion fails with
    // an error.
    const std::string broken = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nthisisnotdefined\n";
    EXPECT_FALSE(EPSImage(std::vector<uint8_t>(broken.begin(), broken.end())).isValid());
}

TEST_F(RenderImages, EPSConversionThatRunsTooLongIsStopped)
{
    // An empty procedure repeated for ever: the conversion can only end through the time limit.
    const std::string endless = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{} loop\n";
    // The capture has to exist before the conversion starts, or the message checked at the end
    // would be missed.
    ScopedLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(convertEPSToPDF(std::vector<uint8_t>(endless.begin(), endless.end()), std::chrono::milliseconds(500)));
    // The limit is 500 ms; the far wider bound leaves room for starting and stopping the process
    // on a slow machine while still catching a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(log.contains("gs took longer than 500 ms"));
}
