/*
 * Tests the image palette from the outside: which controls it offers for a selection, what it
 * displays, the command each control sends and how a picture file is chosen. The fixture puts two
 * rectangles in a document, gives one or both a picture, selects them and makes the palette. Tests
 * change the graphics through commands or act on the palette's controls, then read values shared
 * by the selection through the style accessors. File choosing and alerts are scripted, so no
 * dialog waits for a person. Saved documents and undo counts show whether an action sent a command
 * and whether it undoes completely.
 */
#include "ui/palettes/ImagePaletteController.h"

#include "inspector_palette_checks.h"
#include "live_context_world.h"
#include "support/fake_interaction.h"
#include "support/fake_render_image.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

using namespace Q7_NS;

namespace {

using Palette = ImagePaletteController;
namespace Accessor = GraphicStyleAccessor;

/// A bitmap that reports itself a PDF picture.
class FakePDFImage : public pw_test::FakeRenderImage {
public:
    FakePDFImage() : FakeRenderImage(595, 842, 72) {}
    // Overridden so that a copy is again of this type and still reports itself as a PDF; the
    // palette's text for vector pictures depends on that.
    std::unique_ptr<RenderImage_IF> clone() const override { return std::make_unique<FakePDFImage>(*this); }
    int getImageType() const override { return kPDFImage; }
};

// The defaults give the picture that the tests expect to read back as "400 x 300" and "72 x 72".
ImageCopy bitmap(unsigned long width = 400, unsigned long height = 300, unsigned long dpi = 72)
{
    return ImageCopy(std::make_unique<pw_test::FakeRenderImage>(width, height, dpi));
}

/// Answers the palette's file chooser with a path, counting the times it is asked.
struct ScriptedChooser {
    // An empty path, the default, stands for a cancelled dialog. Inside the installed function,
    // answer is the palette's callback and no longer this constructor's argument, which by then
    // has been moved into path.
    explicit ScriptedChooser(QString answer = {}) : path(std::move(answer))
    {
        // The chooser is static, shared by all image palettes, and this function captures the
        // object's address. It must therefore be replaced before the object goes away.
        Palette::setImageFileChooser([this](QWidget*, std::function<void(const QString&)> answer) {
            ++asked;
            if (holdAnswer)
                held = std::move(answer);
            else
                answer(path);
        });
    }
    ~ScriptedChooser()
    {
        // Installs a chooser that always cancels; it does not bring back an earlier one. Two
        // choosers should not overlap, since the end of the first would disconnect the second.
        Palette::setImageFileChooser([](QWidget*, std::function<void(const QString&)> answer) { answer(QString()); });
    }
    // Not copyable, because the installed function points at this one object; a copy's destructor
    // would also cut off the original.
    ScriptedChooser(const ScriptedChooser&) = delete;
    ScriptedChooser& operator=(const ScriptedChooser&) = delete;

    QString path;
    int asked = 0;
    /// Keeps the answer for the test to give later, as a person answers a dialog left open.
    bool holdAnswer = false;
    // Empty until the palette asks while holdAnswer is set. Calling it before then throws
    // std::bad_function_call.
    std::function<void(const QString&)> held;
};

/// Two 40 by 30 mm rectangles, both selected, the first (and, when asked, the second) holding
/// a 400 by 300 pixel picture, under an image palette.
struct ImagePalette {
    // With false, the second rectangle stays without a picture, which gives a mixed selection at
    // the start. The palette is made last, so it loads a selection that is already complete.
    explicit ImagePalette(bool bothWithImages = true)
    {
        first = world.addRectangle(20.0, 30.0, 40.0, 30.0);
        second = world.addRectangle(90.0, 30.0, 40.0, 30.0);
        world.apply<GraphicOp_SetImage>(first, bitmap());
        if (bothWithImages)
            world.apply<GraphicOp_SetImage>(second, bitmap());
        world.select({first, second});
        palette = std::make_unique<Palette>();
    }

    /// Both graphics take the value.
    template <class Op>
    void applyToBoth(const typename Op::Value& value)
    {
        // The type of value cannot be deduced from Op::Value, so callers name the operation
        // explicitly. Both graphics are selected again at the end, ready for common() and the
        // palette.
        world.apply<Op>(first, value);
        world.apply<Op>(second, value);
        world.select({first, second});
    }

    template <class T>
    std::pair<T, bool> common(bool (*getter)(const SelectionManager_IF&, T&))
    {
        // Initialised first, so the result is defined even if the getter writes nothing. The
        // second half of the pair tells whether the selection agrees on the value: with one
        // picture among two graphics, getHasImage gives {true, false}.
        T value{};
        const bool shared = getter(world.context->selection(), value);
        return {value, shared};
    }

    // Declared before world and palette, so it is in place before either is built and outlives
    // both.
    pw_test::ScriptedModalAlert alerts;
    pw_test::GraphicPaletteWorld world;
    LE_IF* first = nullptr;
    LE_IF* second = nullptr;
    // Destroyed before world, which holds the document and the selection it shows.
    std::unique_ptr<Palette> palette;
    // Set by the command test just before it acts, so that a stepped scale can be compared with
    // the one it started from.
    double fittedWidthScale = 0.0;
};

// A selection of the controls that depend on a picture being there. The enabling checkbox is left
// out because it stays on without a picture; it is the way to add one.
std::vector<QWidget*> subControls(Palette& p)
{
    return {&p.chooseImageControl(), &p.imageTypeText(),  &p.imageUserDPI(),      &p.imageOpacitySlider(),
            &p.imageOpacityText(),   &p.imageFillType(),  &p.imageAlignType(),    &p.imageHFlip(),
            &p.xPositionText(),      &p.angleSlider(),    &p.constrainSizeButton(), &p.widthText(),
            &p.widthScaleSlider(),   &p.heightScaleText(), &p.resetSizeButton()};
}

TEST(ImagePalette, ImagePresenceDecidesWhatIsOffered)
{
    {
        SCOPED_TRACE("both with the same picture");
        ImagePalette image;
        Palette& p = *image.palette;
        EXPECT_EQ(p.enableImage().checkState(), Qt::Checked);
        EXPECT_EQ(p.imageTypeText().text(), QStringLiteral("PNG"));
        EXPECT_EQ(p.imageSizeText().text(), QStringLiteral("400 x 300"));
        EXPECT_EQ(p.imageSourceDPIText().text(), QStringLiteral("72 x 72"));
        // Item 1 stands for 72 dpi, the resolution of the picture.
        EXPECT_EQ(p.imageUserDPI().currentIndex(), 1);
        EXPECT_EQ(p.imageOpacityText().stringValue(), QStringLiteral("100 %"));
        EXPECT_EQ(p.imageFillType().currentIndex(), static_cast<int>(kImageFit));
        EXPECT_EQ(p.imageTypeText().placeholderText(), QStringLiteral("<multiple>"));
        EXPECT_EQ(p.imageOpacityText().placeholder(), QStringLiteral("<mult>"));
        EXPECT_TRUE(p.imageViewControl().pixmap().isNull()) << "two graphics selected: no preview";
    }
    {
        SCOPED_TRACE("one with and one without");
        ImagePalette image(false);
        Palette& p = *image.palette;
        // The graphics disagree, so the box is half checked. It stays enabled while everything
        // that depends on a picture goes off and blank.
        EXPECT_EQ(p.enableImage().checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(p.enableImage().isEnabled());
        for (QWidget* control : subControls(p))
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(p.imageTypeText().text().isEmpty());
        EXPECT_TRUE(p.widthText().isEmpty());
        EXPECT_EQ(p.imageFillType().currentIndex(), -1);
        // A click asks for a picture instead of taking the one there away.
        ScriptedChooser chooser;
        // The chooser has no path to give, so the click ends as a cancelled choice and the
        // document must not change.
        const std::string before = image.world.saved();
        p.enableImage().click();
        EXPECT_EQ(chooser.asked, 1);
        EXPECT_EQ(image.world.saved(), before);
        EXPECT_EQ(image.common(&Accessor::getHasImage), std::make_pair(true, false));
    }
    {
        SCOPED_TRACE("none has one");
        ImagePalette image(false);
        // Leaves the rectangle that never received a picture.
        image.world.select({image.second});
        Palette& p = *image.palette;
        EXPECT_EQ(p.enableImage().checkState(), Qt::Unchecked);
        EXPECT_TRUE(p.enableImage().isEnabled());
        for (QWidget* control : subControls(p))
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    {
        SCOPED_TRACE("nothing selected, then no document window");
        ImagePalette image;
        image.world.select({});
        EXPECT_FALSE(image.palette->enableImage().isEnabled());
        // The placeholder that announces multiple values has to go as well, since without a
        // selection there are no values at all.
        EXPECT_EQ(image.palette->imageTypeText().placeholderText(), QString());
        // Selects a graphic with a picture again, so that the controls go off because the window
        // is deactivated and not because the selection was already empty.
        image.world.select({image.first});
        image.world.manager->deactivatePC();
        EXPECT_FALSE(image.palette->enableImage().isEnabled());
        EXPECT_FALSE(image.palette->widthText().isEnabled());
        EXPECT_TRUE(image.palette->imageTypeText().text().isEmpty());
    }
}

// Opacities outside 0 to 1 only come from damaged files: the field shows the nearest end of
// its range, and a value that is not a number as none.
TEST(ImagePalette, AStoredOpacityOutsideTheRangeShowsAtItsNearestEnd)
{
    // 1.5 is held at 100 and -0.5 at 0, while 0.42 passes through as 42. NaN lies on neither side
    // of the range and has to be turned into 0 separately.
    const std::pair<double, int> stored[] = {{1.5, 100}, {-0.5, 0}, {std::nan(""), 0}, {0.42, 42}};
    for (const auto& [alpha, percent] : stored) {
        SCOPED_TRACE(alpha);
        ImagePalette image(false);
        // Goes past the commands and writes to the graphic itself; selecting it afterwards makes
        // the existing palette load the value.
        image.first->getDE()->setImageFillAlpha(alpha);
        image.world.select({image.first});
        EXPECT_EQ(image.palette->imageOpacityText().intValue(), percent);
        // Field and slider are set from the same value and must agree at the limits too.
        EXPECT_EQ(image.palette->imageOpacitySlider().value(), percent);
    }
}

TEST(ImagePalette, VectorPicturesHaveNoPixelsOrResolution)
{
    ImagePalette image;
    image.world.apply<GraphicOp_SetImage>(image.first, ImageCopy(std::make_unique<FakePDFImage>()));
    // Only the first graphic has the PDF. With the second still holding a bitmap, selecting both
    // would show a mixed state instead.
    image.world.select({image.first});
    Palette& p = *image.palette;
    EXPECT_EQ(p.imageTypeText().text(), QStringLiteral("PDF"));
    EXPECT_EQ(p.imageSizeText().text(), QStringLiteral("<n/a>"));
    EXPECT_EQ(p.imageSourceDPIText().text(), QStringLiteral("<n/a>"));
    EXPECT_FALSE(p.imageUserDPI().isEnabled());
    EXPECT_EQ(p.imageUserDPI().currentIndex(), -1);
}

// Alignment is offered for original size, tile and manual fill. Position and angle need the manual
// alignment, which is stored as kAlignFit and shown as item 12. The scaling controls need tile or
// manual fill, whatever the alignment is.
TEST(ImagePalette, FillAndAlignmentDecideWhichPlacementControlsAreOn)
{
    const struct {
        const char* name;
        int fill;
        int align;
        bool alignOn;
        int alignItem;
        bool manual, scaling;
    } cases[] = {
        {"fit", kImageFit, kAlignFit, false, -1, false, false},
        {"stretch", kImageStretch, kAlignTop, false, -1, false, false},
        {"original size, top left", kImageOriginalSize, kAlignTopLeft, true, 0, false, false},
        {"original size, manual", kImageOriginalSize, kAlignFit, true, 12, true, false},
        {"tile, centre", kImageTile, kAlignCentre, true, 5, false, true},
        {"tile, manual", kImageTile, kAlignFit, true, 12, true, true},
        {"manual, bottom right", kImageManual, kAlignBottomRight, true, 10, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePalette image;
        image.applyToBoth<GraphicOp_SetImageFillType>(c.fill);
        // Set in every row, even where the fill ignores it: stretch with a stored top alignment
        // must still show no item, -1.
        image.applyToBoth<GraphicOp_SetImageAlignType>(c.align);
        Palette& p = *image.palette;
        // The items of the fill list stand in the order of the constants, so a constant's value is
        // also its index.
        EXPECT_EQ(p.imageFillType().currentIndex(), c.fill);
        EXPECT_EQ(p.imageAlignType().isEnabled(), c.alignOn);
        EXPECT_EQ(p.imageAlignType().currentIndex(), c.alignItem);
        for (QWidget* control : std::initializer_list<QWidget*>{&p.xPositionText(), &p.yPositionText(), &p.angleSlider(),
                                                                 &p.angleText()})
            EXPECT_EQ(control->isEnabled(), c.manual) << control->objectName().toStdString();
        for (QWidget* control : std::initializer_list<QWidget*>{&p.constrainSizeButton(), &p.widthText(),
                                                                 &p.heightText(), &p.widthScaleSlider(),
                                                                 &p.heightScaleText(), &p.resetSizeButton()})
            EXPECT_EQ(control->isEnabled(), c.scaling) << control->objectName().toStdString();
        // Whatever the fill, the picture's own settings stay on.
        EXPECT_TRUE(p.imageOpacityText().isEnabled());
        EXPECT_TRUE(p.imageHFlip().isEnabled());
    }
    ImagePalette mixed;
    // The second graphic keeps the fit fill, so there is no common fill. Although tile would allow
    // alignment and scaling, the palette cannot offer them for a pair that disagrees.
    mixed.world.apply<GraphicOp_SetImageFillType>(mixed.first, kImageTile);
    mixed.world.select({mixed.first, mixed.second});
    EXPECT_EQ(mixed.palette->imageFillType().currentIndex(), -1);
    EXPECT_EQ(mixed.palette->imageAlignType().currentIndex(), -1);
    EXPECT_FALSE(mixed.palette->imageAlignType().isEnabled());
    EXPECT_FALSE(mixed.palette->widthText().isEnabled());
}

TEST(ImagePalette, ResolutionItemsAndTheAlignmentTableRoundTrip)
{
    const struct {
        // The listed resolutions have items 1 to 5. Any other value, such as 200, falls back to
        // item 0.
        unsigned dpi;
        int item;
    } resolutions[] = {{72, 1}, {96, 2}, {150, 3}, {300, 4}, {600, 5}, {200, 0}};
    for (const auto& c : resolutions) {
        SCOPED_TRACE(c.dpi);
        ImagePalette image;
        image.applyToBoth<GraphicOp_SetImageUserDPI>(c.dpi);
        EXPECT_EQ(image.palette->imageUserDPI().currentIndex(), c.item);
    }
    // Every alignment a user can choose comes back as the item chosen.
    for (int item = 0; item < 13; ++item) {
        SCOPED_TRACE(item);
        // Items 3, 7 and 11 are rules between the rows and also hold kAlignCentre in this table.
        // The reverse table has room for one item per alignment, and that is 5, so the rules
        // cannot come back as themselves and are skipped.
        const int align = Palette::kAlignTypeOfItem[item];
        if (align == kAlignCentre && item != 5)
            continue; // the rules between the rows
        EXPECT_EQ(Palette::kItemOfAlignType[align], item);
    }
}

// The limit itself is not a warning: a factor of 1.0 shows as 100.0 % in the ordinary colour, and
// 1.5 gets the warning colour.
TEST(ImagePalette, ScalesAboveTheirPixelsAreShownInTheWarningColour)
{
    const struct {
        double factor;
        const char* shown;
        bool warning;
    } cases[] = {{1.5, "150.0 %", true}, {1.0, "100.0 %", false}, {0.5, "50.0 %", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ImagePalette image;
        // Scales are shown for this fill; with the fit fill that pictures start with, the scale
        // fields are off.
        image.applyToBoth<GraphicOp_SetImageFillType>(kImageManual);
        image.applyToBoth<GraphicOp_SetImageWidthScale>(c.factor);
        Palette& p = *image.palette;
        EXPECT_EQ(p.widthScaleText().stringValue().toStdString(), c.shown);
        EXPECT_EQ(p.widthScaleText().lineEdit().palette().color(QPalette::Text),
                  c.warning ? PW_UIColourManager::labelTextWarningColour() : PW_UIColourManager::labelTextColour());
    }
}

// Each row pairs one action in the palette with a check on the document. The checks ask for a
// value shared by both graphics, so an action that reached only one of them fails.
TEST(ImagePalette, EveryControlSendsOneCommandThatUndoesExactly)
{
    const struct {
        const char* name;
        std::function<void(Palette&)> act;
        std::function<bool(ImagePalette&)> changed;
    } cases[] = {
        {"opacity typed", [](Palette& p) { pw_test::type(p.imageOpacityText(), "40"); },
         [](ImagePalette& s) {
             auto [alpha, shared] = s.common(&Accessor::getImageFillAlpha);
             return shared && std::abs(alpha - 0.4) < 1e-9;
         }},
        {"opacity slider dragged",
         [](Palette& p) { pw_test::drag(p.imageOpacitySlider(), {80, 50, 20}); },
         [](ImagePalette& s) {
             auto [alpha, shared] = s.common(&Accessor::getImageFillAlpha);
             return shared && std::abs(alpha - 0.2) < 1e-9;
         }},
        {"fill type", [](Palette& p) { pw_test::choose(p.imageFillType(), kImageStretch); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageFillType) == std::make_pair(int{kImageStretch}, true); }},
        {"alignment, first item", [](Palette& p) { pw_test::choose(p.imageAlignType(), 0); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageAlignType) == std::make_pair(int{kAlignTopLeft}, true); }},
        {"alignment, manual", [](Palette& p) { pw_test::choose(p.imageAlignType(), 12); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageAlignType) == std::make_pair(int{kAlignFit}, true); }},
        {"horizontal flip", [](Palette& p) { p.imageHFlip().click(); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageHorizFlip) == std::make_pair(true, true); }},
        {"vertical flip", [](Palette& p) { p.imageVFlip().click(); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageVertFlip) == std::make_pair(true, true); }},
        {"resolution 150", [](Palette& p) { pw_test::choose(p.imageUserDPI(), 3); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageUserWidthDPI) == std::make_pair(int64_t{150}, true); }},
        {"x typed", [](Palette& p) { pw_test::type(p.xPositionText(), "-5"); },
         [](ImagePalette& s) {
             // x + 5 is zero when the stored position is -5 mm, so negative positions are
             // accepted.
             auto [x, shared] = s.common(&Accessor::getImageXPosition);
             return shared && std::abs(x + 5.0) < 1e-3;
         }},
        {"angle typed", [](Palette& p) { pw_test::type(p.angleText(), "30"); },
         [](ImagePalette& s) {
             // Angles are typed in degrees and stored in radians: 30 degrees is pi / 6.
             auto [a, shared] = s.common(&Accessor::getImageAngle);
             return shared && std::abs(a - std::numbers::pi / 6) < 1e-6;
         }},
        {"angle stepped", [](Palette& p) { p.angleStepper().click(PWStepper::Direction::Up); },
         [](ImagePalette& s) {
             // One step is one degree, pi / 180 in radians, counted from an angle of 0.
             auto [a, shared] = s.common(&Accessor::getImageAngle);
             return shared && std::abs(a - std::numbers::pi / 180) < 1e-6;
         }},
        {"aspect lock", [](Palette& p) { p.constrainSizeButton().click(); },
         [](ImagePalette& s) { return s.common(&Accessor::getImageScaleAspectLocked) == std::make_pair(true, true); }},
        {"width typed", [](Palette& p) { pw_test::type(p.widthText(), "70"); },
         [](ImagePalette& s) {
             auto [w, shared] = s.common(&Accessor::getImageScaledWidth);
             return shared && std::abs(w - 70.0) < 1e-3;
         }},
        {"height scale typed", [](Palette& p) { pw_test::type(p.heightScaleText(), "200"); },
         [](ImagePalette& s) {
             // Scales are typed in per cent and stored as factors, so 200 becomes 2.0.
             auto [f, shared] = s.common(&Accessor::getImageHeightScaleFactor);
             return shared && std::abs(f - 2.0) < 1e-6;
         }},
        {"width scale stepped", [](Palette& p) { p.widthScaleStepper().click(PWStepper::Direction::Up); },
         [](ImagePalette& s) {
             // The fitted picture's scale, one per cent more.
             auto [f, shared] = s.common(&Accessor::getImageWidthScaleFactor);
             // Checks two things: the field shows the stored factor, and that factor is 0.01 above
             // the one recorded before the click.
             return shared && std::abs(f - (s.palette->widthScaleText().floatValue() * 0.01)) < 1e-4 &&
                    std::abs(f - s.fittedWidthScale - 0.01) < 1e-4;
         }},
        {"width scale slider dragged to the top",
         [](Palette& p) {
             // Passing through the middle makes it a real drag. The top end of the slider stands
             // for a factor of 10, or 1000 %.
             QSlider& slider = p.widthScaleSlider();
             pw_test::drag(slider, {slider.maximum() / 2, slider.maximum()});
         },
         [](ImagePalette& s) {
             auto [f, shared] = s.common(&Accessor::getImageWidthScaleFactor);
             return shared && std::abs(f - 10.0) < 1e-3;
         }},
        {"image taken away", [](Palette& p) { p.enableImage().click(); },
         [](ImagePalette& s) { return s.common(&Accessor::getHasImage) == std::make_pair(false, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for every row, so the order of the rows does not matter.
        ImagePalette image;
        // Manual placement and fill: every control is on.
        image.applyToBoth<GraphicOp_SetImageFillType>(kImageManual);
        image.applyToBoth<GraphicOp_SetImageAlignType>(kAlignFit);
        // Sets 72 dpi as a known start, so that choosing 150 is a change.
        image.applyToBoth<GraphicOp_SetImageUserDPI>(72u);
        // Unlocked, so that the aspect lock row has something to switch on and width and height
        // can be set apart from each other.
        image.applyToBoth<GraphicOp_LockImageScaleAspect>(false);
        // Read after the set-up and before the action; the width scale row measures its step from
        // here.
        image.fittedWidthScale = image.common(&Accessor::getImageWidthScaleFactor).first;
        // The set-up has sent commands of its own, so the test counts from this number and not
        // from zero.
        const std::size_t commands = image.world.document.getUndoCount();
        const std::string before = image.world.saved();
        c.act(*image.palette);
        // Exactly one more, although both graphics change: a single undo must take back the whole
        // action.
        EXPECT_EQ(image.world.document.getUndoCount(), commands + 1);
        EXPECT_TRUE(c.changed(image));
        image.world.document.undo();
        EXPECT_EQ(image.world.saved(), before);
    }
}

TEST(ImagePalette, ResettingTheResolutionAndTheSize)
{
    ImagePalette image;
    image.applyToBoth<GraphicOp_SetImageFillType>(kImageManual);
    image.applyToBoth<GraphicOp_SetImageUserDPI>(300u);
    image.applyToBoth<GraphicOp_SetImageWidthScale>(2.0);
    Palette& p = *image.palette;
    ASSERT_EQ(p.imageUserDPI().currentIndex(), 4);
    // Item 0 is an action rather than a resolution. It puts back the picture's own 72 dpi, after
    // which the list shows item 1, the entry for 72.
    pw_test::choose(p.imageUserDPI(), 0);
    EXPECT_EQ(image.common(&Accessor::getImageUserWidthDPI), std::make_pair(int64_t{72}, true));
    EXPECT_EQ(p.imageUserDPI().currentIndex(), 1);
    p.resetSizeButton().click();
    // The size returns to a factor of 1, from the 2.0 set above.
    EXPECT_EQ(image.common(&Accessor::getImageWidthScaleFactor), std::make_pair(1.0, true));
    EXPECT_EQ(p.widthScaleText().stringValue(), QStringLiteral("100.0 %"));
}

TEST(ImagePalette, StepsInInchesAndAtTheBounds)
{
    ImagePalette image;
    image.applyToBoth<GraphicOp_SetImageFillType>(kImageManual);
    // Position controls are on for the manual alignment only, so both this and the fill are needed
    // before the stepper can be clicked.
    image.applyToBoth<GraphicOp_SetImageAlignType>(kAlignFit);
    image.applyToBoth<GraphicOp_SetImageUserXPos>(10.0);
    AppRuntimeConfig& config = image.world.manager->getAppRuntimeConfig();
    config.setWorkingUnits(kUnitsInches);
    // Setting the units and announcing the change are separate calls; the palette learns of the
    // new unit through the second.
    config.notifyUnitChange();
    Palette& p = *image.palette;
    p.xPositionStepper().click(PWStepper::Direction::Up);
    // The step is 0.025 in, which is 0.635 mm: 10 + 0.635 = 10.635.
    EXPECT_NEAR(image.common(&Accessor::getImageXPosition).first, 10.635, 1e-3);
    // Less than one step below the upper bound: 9998.9 + 0.635 would be 9999.535, so the result is
    // held at 9999.
    image.applyToBoth<GraphicOp_SetImageUserXPos>(9998.9);
    p.xPositionStepper().click(PWStepper::Direction::Up);
    EXPECT_NEAR(image.common(&Accessor::getImageXPosition).first, 9999.0, 1e-2);
    config.setWorkingUnits(kUnitsMillimetres);
    config.notifyUnitChange();
}

TEST(ImagePalette, ChoosingAPictureFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    // Twice as wide as high, so the preview's two sides differ and its proportions can be checked.
    QImage pixels(300, 150, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    ASSERT_TRUE(pixels.save(picture));
    const QString pretender = folder.filePath(QStringLiteral("notes.png"));
    {
        // The inner block closes the file, so its text is on disk before the palette tries to read
        // it.
        QFile file(pretender);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all\n");
    }

    ImagePalette image(false);
    // Starts from the graphic without a picture, so a click on the checkbox asks for a file.
    image.world.select({image.second});
    Palette& p = *image.palette;
    {
        SCOPED_TRACE("a text file with a picture's name");
        ScriptedChooser chooser(pretender);
        const std::string before = image.world.saved();
        p.enableImage().click();
        EXPECT_EQ(chooser.asked, 1);
        // An assertion that stops the test, since the lines below index the first alert.
        ASSERT_EQ(image.alerts.asked.size(), 1u);
        EXPECT_EQ(image.alerts.asked[0].title, "Unable to Insert Image");
        // rfind() with position 0 matches at the start only, so this compares the beginning of the
        // message and leaves the reason that follows it open.
        EXPECT_EQ(image.alerts.asked[0].message.rfind("Cannot read the file:\n\n" + pretender.toStdString() + "\n\n", 0), 0u);
        EXPECT_EQ(image.alerts.asked[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(image.world.saved(), before);
        // The click itself has already toggled the box; after the failure it must return to what
        // the graphic really has.
        EXPECT_EQ(p.enableImage().checkState(), Qt::Unchecked);
    }
    {
        SCOPED_TRACE("cancelled");
        ScriptedChooser chooser;
        const std::size_t commands = image.world.document.getUndoCount();
        // The button is off while the graphic has no picture, so the test enables it by hand and
        // calls the action directly.
        p.chooseImageControl().setEnabled(true);
        p.chooseImageButton();
        EXPECT_EQ(image.world.document.getUndoCount(), commands);
    }
    {
        SCOPED_TRACE("a picture");
        ScriptedChooser chooser(picture);
        const std::string before = image.world.saved();
        p.enableImage().click();
        EXPECT_EQ(image.common(&Accessor::getHasImage), std::make_pair(true, true));
        EXPECT_EQ(p.enableImage().checkState(), Qt::Checked);
        EXPECT_EQ(p.imageSizeText().text(), QStringLiteral("300 x 150"));
        EXPECT_TRUE(p.imageFillType().isEnabled());
        EXPECT_TRUE(p.imageOpacityText().isEnabled());
        // One graphic: its picture is previewed, no larger than 120 pixels.
        const QPixmap preview = p.imageViewControl().pixmap();
        ASSERT_FALSE(preview.isNull());
        // 300 x 150 is scaled by 120 / 300 = 0.4, which gives 120 x 60.
        EXPECT_EQ(preview.width(), 120);
        EXPECT_EQ(preview.height(), 60);
        image.world.document.undo();
        EXPECT_EQ(image.world.saved(), before);
        // Undo takes the picture away again, and the preview must go with it.
        EXPECT_TRUE(p.imageViewControl().pixmap().isNull());
    }
}

TEST(ImagePalette, TheInspectorHoldsItAndItsOpenStateIsKept)
{
    ImagePalette image;
    QCInspectorController panel;
    const auto& controllers = panel.paletteManager().paletteControllers();
    // The panel holds its palettes by their base type, so the right one is found by casting each
    // in turn.
    const auto found = std::find_if(controllers.begin(), controllers.end(), [](const auto& controller) {
        return dynamic_cast<Palette*>(controller.get()) != nullptr;
    });
    // Has to stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(found, controllers.end());
    EXPECT_EQ((*found)->paletteView().title(), QStringLiteral("Image"));
    ASSERT_NE(inspectorPalettes().find(kImageInspector), nullptr);

    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::imageInspectorOpen,
                                          &PWUserDefaultsManager::setImageInspectorOpen);
}

} // namespace
