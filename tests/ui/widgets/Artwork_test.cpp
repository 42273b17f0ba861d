/*
 * Checks the interface artwork by drawing it and examining the pixels: named images, cursors,
 * preset shape icons and images made from SVG data. Most checks go through one helper that renders
 * an image at its own size and a given scale, then count ink or compare lightness and contrast.
 * Qt's messages are collected during the bulk drawing tests, so a drawing that renders but
 * provokes a warning still fails. The appearance is shared by the process and this fixture does
 * not reset it, so a test that switches to dark must go back to light before it ends.
 */
#include "ui/widgets/InterfaceImage.h"

#include "core_engine/shapes/q7_preset_shapes.h"
#include "support/qt_test_application.h"
#include "support/text_fit.h"
#include "ui/widgets/PW_UIColourManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

// The artwork the kit and the palettes name.
const char* const kImageNames[] = {
    // tool bar
    "save", "print", "undo", "redo", "cut", "copy", "paste", "duplicate", "snap-grid", "snap-margins", "show-grid",
    "crosshairs", "group", "ungroup", "bring-to-front", "bring-forward", "send-backward", "send-to-back",
    "align-left", "align-centre", "align-right", "align-top", "align-middle", "align-bottom", "flip-horizontal",
    "flip-vertical", "rotate-90-clockwise", "rotate-90-anticlockwise", "rotate-5-clockwise",
    "rotate-5-anticlockwise", "tc_website", "tc_templates", "tc_videos",
    // bar buttons and banners
    "bar_button_bg_100x22", "bar_button_bg_d_100x22", "inspector_palette_banner_bg_1x20",
    "inspector_palette_banner_bg_d_1x20", "shapelib_palette_banner_bg_1x20", "shapelib_palette_banner_bg_d_1x20",
    "disclosure-closed", "disclosure-open",
    // corner buttons
    "corner-radius", "corner-scoop", "corner-chamfer", "corner-notch", "corner-twist", "corner-ear", "corner-knot",
    "corner-swirl", "angle-acute", "angle-90", "angle-obtuse", "angle-reflex-below-270", "angle-270",
    "angle-reflex-above-270",
    // stroke palette
    "line-style-solid-100x8", "line-style-dot-100x8", "line-style-dash1-100x8", "line-style-dash2-100x8",
    "line-style-dash3-102x8", "line_join_mitre_26x12", "line_join_round_26x12", "line_join_bevel_26x12",
    "left_line_end_butt_34x15", "left_line_end_square_34x15", "left_line_end_round_34x15", "left_blob_34x16",
    "left_arrow_34x16", "right_line_end_butt_34x15", "right_line_end_square_34x15", "right_line_end_round_34x15",
    "right_blob_34x16", "right_arrow_34x16", "paragraph-align-left", "paragraph-align-centre",
    "paragraph-align-right", "paragraph-justify", "paragraph-justify-last-left", "paragraph-justify-last-centre",
    "paragraph-justify-last-right"};
// Each effect is combined with three suffixes in imageNames, giving 21 further names, and the
// contrast test builds its own names from the same list.
const char* const kEffects[] = {"bold", "italic", "underline", "strikethrough", "superscript", "subscript", "outline"};
// The part after the last hyphen must be the width and height, as the first test reads the
// expected cursor size from it.
const char* const kCursorNames[] = {
    "4-way-arrow-21x21", "4-way-arrow-no-entry-28x28", "crosshair-19x19", "zoom-in-20x20", "zoom-out-20x20",
    "text-column-cursor-15x20", "text-column-cursor-plus-18x20", "text-path-cursor-17x20",
    "text-path-cursor-plus-18x20", "text-flow-column-out-24x24", "text-flow-column-in-24x24",
    "text-flow-path-out-24x24", "text-flow-path-in-24x24", "no-entry-20x20", "arrowhead-16x16",
    "arrowhead-inverse-16x16"};

// Joins the fixed names with the generated effect button names, for example "bold" with
// "_button_char_d_20x20", so a new effect needs only one entry.
std::vector<std::string> imageNames()
{
    std::vector<std::string> names(std::begin(kImageNames), std::end(kImageNames));
    for (const char* effect : kEffects) {
        for (const char* form : {"_button_char_20x20", "_button_char_d_20x20", "_button_char_mult_20x20"})
            names.push_back(std::string(effect) + form);
    }
    return names;
}

/// Collects what Qt reports while it is installed.
class MessageCatcher {
public:
    // The list is shared by all catchers and emptied here, so messages from an earlier test do not
    // count against this one. For the same reason a nested catcher would wipe what the outer one
    // had collected.
    MessageCatcher() { s_messages.clear(); m_previous = qInstallMessageHandler(&catchMessage); }
    // Puts back the handler that was in place before, so catchers must end in the reverse order of
    // their creation.
    ~MessageCatcher() { qInstallMessageHandler(m_previous); }
    static const QStringList& messages() { return s_messages; }

private:
    // Qt takes a plain function pointer here, which is why both the handler and its list are
    // static. Messages are only stored, not passed on to the previous handler, so a test has to
    // print them itself.
    static void catchMessage(QtMsgType, const QMessageLogContext&, const QString& text) { s_messages << text; }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

/// The number of pixels that are not fully transparent.
int inkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The scale multiplies the pixels while the logical size stays the same, so a 20 by 20 image at
// 2.0 comes back as 40 by 40. The conversion to ARGB32 gives pixels whose colour is not
// premultiplied by alpha.
QImage drawn(const InterfaceImage& image, qreal scale)
{
    return image.pixmap(image.size(), scale).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The assertion on a null image returns from this helper only, so a calling loop goes on to the
// next name. The trace tells which image a failure belongs to.
void expectDrawsAtBothScales(const InterfaceImage& image, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    ASSERT_FALSE(image.isNull());
    const QImage one = drawn(image, 1.0);
    const QImage two = drawn(image, 2.0);
    EXPECT_EQ(two.size(), one.size() * 2) << "twice the pixels, not a scaled-up copy";
    EXPECT_GT(inkPixels(one), 0);
    // Doubling the scale gives about four times the ink for a filled area. Asking for more than
    // twice leaves slack for soft edges: 100 ink pixels at one scale need at least 201 at the
    // other.
    EXPECT_GT(inkPixels(two), 2 * inkPixels(one));
}

class ArtworkTest : public ::testing::Test {
protected:
    QApplication& application = pw_test::qtTestApplication();
};

// Gives an empty string when the environment variable is not set, so a caller should check the
// variable first, as the image test does.
QString sourceFile(const QString& relative)
{
    const char* root = std::getenv("PW_SOURCE_DIR");
    return root ? QDir(QString::fromLocal8Bit(root)).filePath(relative) : QString();
}

} // namespace

TEST_F(ArtworkTest, EveryImageIsASourceFileAndDrawsAtOneAndTwoTimesWithoutWarnings)
{
    ASSERT_NE(std::getenv("PW_SOURCE_DIR"), nullptr);
    MessageCatcher catcher;
    for (const std::string& name : imageNames()) {
        const QString qname = QString::fromStdString(name);
        EXPECT_TRUE(QFile::exists(sourceFile(QStringLiteral("ui/widgets/images/%1.svg").arg(qname)))) << name;
        expectDrawsAtBothScales(InterfaceImage::named(qname), qname);
    }
    for (const char* name : kCursorNames) {
        const QString qname = QString::fromLatin1(name);
        EXPECT_TRUE(QFile::exists(sourceFile(QStringLiteral("ui/widgets/cursors/%1.svg").arg(qname)))) << name;
        const InterfaceImage cursor = InterfaceImage::namedCursor(qname);
        expectDrawsAtBothScales(cursor, qname);
        // The size is part of each cursor image's name.
        const QString size = qname.section(QLatin1Char('-'), -1);
        // Taking the last section copes with hyphens inside the name: "4-way-arrow-no-entry-28x28"
        // yields "28x28".
        EXPECT_EQ(QStringLiteral("%1x%2").arg(cursor.size().width()).arg(cursor.size().height()), size);
    }
    EXPECT_TRUE(catcher.messages().isEmpty()) << catcher.messages().join(QLatin1Char('\n')).toStdString();
    // Asked for only after the messages were checked, so anything Qt might report about a missing
    // image does not fail the check above.
    EXPECT_TRUE(InterfaceImage::named(QStringLiteral("no-such-image")).isNull());
}

TEST_F(ArtworkTest, ShapeIconsAreDrawnFromThePresetOutlines)
{
    MessageCatcher catcher;
    ASSERT_FALSE(presetShapes().empty());
    for (const PWPresetShape& shape : presetShapes()) {
        expectDrawsAtBothScales(InterfaceImage::shapeIcon(shape.id), QString::number(shape.id));
    }
    EXPECT_TRUE(catcher.messages().isEmpty()) << catcher.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(InterfaceImage::shapeIcon(700).isNull()) << "700 is no shape";

    // The outline decides the picture: a rectangle is filled at its centre, an annulus is not.
    const QImage rectangle = drawn(InterfaceImage::shapeIcon(102), 2.0);
    // The centre pixel (24, 24) read below belongs to a 48 by 48 render, so these checks depend on
    // shape icons being 24 by 24 at scale 1.
    const QImage annulus = drawn(InterfaceImage::shapeIcon(201), 2.0);
    EXPECT_GT(qAlpha(rectangle.pixel(24, 24)), 200);
    EXPECT_EQ(qAlpha(annulus.pixel(24, 24)), 0);
    // Shows that the annulus is really drawn, since an empty picture would also have a transparent
    // centre.
    EXPECT_GT(inkPixels(annulus), 200);
}

TEST_F(ArtworkTest, TheDarkAppearanceDrawsTheInkLight)
{
    const InterfaceImage undo = InterfaceImage::named(QStringLiteral("undo"));
    // Only fully opaque pixels count, because half-transparent edge pixels do not show the ink's
    // plain colour. An image with no opaque pixel gives 255.
    auto darkestInk = [](const QImage& image) {
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        return darkest;
    };
    const int light = darkestInk(drawn(undo, 2.0));
    // The same image object is drawn before and after the switch, so the appearance has to take
    // effect when it is drawn, not when it is looked up.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark);
    const int dark = darkestInk(drawn(undo, 2.0));
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
    EXPECT_LT(light, 80);
    EXPECT_GT(dark, 180);
}

TEST_F(ArtworkTest, ADrawingIsParsedOnceAndItsDarkVariantOnlyOnceShown)
{
    // A drawing of its own, held by no other test's images.
    const QByteArray svg = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
                                             "viewBox=\"0 0 10 10\"><desc>parsed once</desc>"
                                             "<rect width=\"10\" height=\"10\" fill=\"#333333\"/></svg>");
    // The counts below assume that no dark variant is made at first, so the test stops here if the
    // process is not in the light appearance.
    ASSERT_EQ(PW_UIColourManager::currentAppearance(), PW_UIColourManager::Appearance::Light);
    // Other images may already hold drawings, so the checks compare against this starting count
    // rather than against zero.
    const std::size_t before = InterfaceImage::drawingsHeld();
    {
        const InterfaceImage first = InterfaceImage::fromSvg(svg);
        const InterfaceImage second = InterfaceImage::fromSvg(svg);
        EXPECT_EQ(InterfaceImage::drawingsHeld(), before + 1) << "the same drawing twice, and no dark variant yet";
        const QImage light = drawn(first, 1.0);
        EXPECT_EQ(InterfaceImage::drawingsHeld(), before + 1) << "drawn in the light appearance";
        PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark);
        const QImage dark = drawn(second, 1.0);
        // Drawn through the other image, which must reuse the dark variant: the count ends at two
        // above the start, one drawing for each appearance, not three.
        const QImage darkAgain = drawn(first, 1.0);
        PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
        EXPECT_EQ(InterfaceImage::drawingsHeld(), before + 2) << "the dark variant, once shown";
        // The fill #333333 has a lightness of 51, well under the limit, so the light appearance
        // leaves the ink dark.
        EXPECT_LT(QColor(light.pixel(5, 5)).lightness(), 80);
        EXPECT_GT(QColor(dark.pixel(5, 5)).lightness(), 180);
        EXPECT_EQ(darkAgain, dark);
    }
    // Both images went out of scope with the block, and the light and the dark drawing must go
    // with them.
    EXPECT_EQ(InterfaceImage::drawingsHeld(), before) << "let go of with the last image that drew them";
}

TEST_F(ArtworkTest, AnEffectButtonsOnStateShowsItsGlyphAgainstItsBoxInBothLooks)
{
    // The box's own colour, by its corner, against the glyph's pixel that stands out most.
    const auto contrast = [](const QImage& image) {
        // Building a QColor from a pixel value drops its alpha, so this point has to lie on the
        // painted box for the comparison to mean anything.
        const QColor box(image.pixel(5, 5));
        // A colour against itself has the ratio 1.0, so an image without opaque pixels stays there
        // and fails the limit of 4.5.
        double most = 1.0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    most = std::max(most, pw_test::contrastRatio(box, QColor(image.pixel(x, y))));
        return most;
    };
    for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        PW_UIColourManager::applyAppearance(appearance);
        for (const char* effect : kEffects) {
            SCOPED_TRACE(std::string(effect) + (appearance == PW_UIColourManager::Appearance::Dark ? " dark" : " light"));
            const InterfaceImage on = InterfaceImage::named(QString::fromUtf8(effect) + "_button_char_d_20x20");
            EXPECT_GE(contrast(drawn(on, 2.0)), 4.5);
        }
    }
    // The loop ends in the dark appearance, and the drawing count test refuses to run unless it
    // finds the light one.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
}

TEST_F(ArtworkTest, IconsDrawAtTheSizeAndScaleAskedFor)
{
    const QIcon icon = InterfaceImage::named(QStringLiteral("save")).icon();
    // The size is in logical units and the ratio is applied on top, so 32 by 32 at 2.0 must hold
    // 64 by 64 real pixels.
    const QPixmap pixmap = icon.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(32, 32));
    EXPECT_EQ(pixmap.size(), QSize(64, 64));
    // At least a quarter of the 4096 pixels, more than 1024, must hold ink, which a small picture
    // left in one corner would not reach.
    EXPECT_GT(inkPixels(pixmap.toImage()), 64 * 64 / 4);
    const QImage disabled = icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            opaque += qAlpha(disabled.pixel(x, y)) == 255;
    // A single pixel at full alpha is enough to fail, so the dimming must reach the whole drawing.
    EXPECT_EQ(opaque, 0) << "a disabled icon is dimmed";
}
