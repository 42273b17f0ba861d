/*
 * Shows and edits the picture in the selected graphics: its source, opacity, fill, alignment,
 * flips, position, angle and scale. makePaletteBody stores the controls that makeBody lays out,
 * sets their formats and connects them to the change handlers. loadGraphicsControlValues reads the
 * selection through the accessors, whose result tells whether the graphics agree, and blanks the
 * fields where they differ. The handlers convert working units, percent and degrees into
 * millimetres, factors and radians and send a graphic command. Loading must not set off those
 * handlers, so sliders and pop-ups are placed quietly.
 */
#include "ui/palettes/ImagePaletteController.h"

#include "ui/palettes/PaletteControls.h"
#include "ui/palettes/ImagePreview.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/UnitTables.h"
#include "ui/widgets/FileChooser.h"

#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "integration/images/q7_render_images.h"
#include "integration/text/q7_file_types.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

using namespace PaletteControls;
namespace Accessor = GraphicStyleAccessor;

// Maps an item of the alignment pop-up to the alignment type that is sent. Item 4, Left, gives 3,
// and item 12, Manual Placement, gives 13. The separators at 3, 7 and 11 hold 12, the same type as
// Centre, so the table can be indexed by the raw item number.
const int ImagePaletteController::kAlignTypeOfItem[13] = {4, 0, 5, 12, 3, 12, 1, 12, 6, 2, 7, 12, 13};
// The way back, from alignment type to item, which must stay in step with the table above: item 6
// gives type 1, and type 1 gives item 6. Types 8 to 12 share item 5, Centre.
const int ImagePaletteController::kItemOfAlignType[14] = {1, 6, 9, 4, 0, 2, 8, 10, 5, 5, 5, 5, 5, 12};
// Follows the order of the "Use dpi" items. The 0 stands at the place of "Image's Own", for which
// changeImageUserDPI sends a reset and no number.
const int ImagePaletteController::kUserDPIOfItem[6] = {0, 72, 96, 150, 300, 600};

namespace {

constexpr const char* kEnableImage = "m_EnableImage";
constexpr const char* kChooseImage = "m_ChooseImageControl";
constexpr const char* kImageView = "m_ImageViewControl";
constexpr const char* kImageTypeText = "m_ImageTypeTextControl";
constexpr const char* kImageSizeText = "m_ImageSizeTextControl";
constexpr const char* kImageSourceDPIText = "m_ImageSourceDPITextControl";
constexpr const char* kImageUserDPI = "m_ImageUserDPIControl";
constexpr const char* kImageOpacitySlider = "m_ImageOpacitySliderControl";
constexpr const char* kImageOpacityText = "m_ImageOpacityTextControl";
constexpr const char* kImageFillType = "m_ImageFillTypeControl";
constexpr const char* kImageAlignType = "m_ImageAlignTypeControl";
constexpr const char* kImageHFlip = "m_ImageHFlipControl";
constexpr const char* kImageVFlip = "m_ImageVFlipControl";
constexpr const char* kXPositionText = "m_XPositionTextControl";
constexpr const char* kYPositionText = "m_YPositionTextControl";
constexpr const char* kAngleSlider = "m_AngleSliderControl";
constexpr const char* kAngleText = "m_AngleTextControl";
constexpr const char* kConstrainSize = "m_ConstrainSizeButtonControl";
constexpr const char* kWidthText = "m_WidthTextControl";
constexpr const char* kHeightText = "m_HeightTextControl";
constexpr const char* kWidthScaleSlider = "m_WidthScaleSliderControl";
constexpr const char* kWidthScaleText = "m_WidthScaleTextControl";
constexpr const char* kHeightScaleSlider = "m_HeightScaleSliderControl";
constexpr const char* kHeightScaleText = "m_HeightScaleTextControl";
constexpr const char* kResetSize = "m_ResetSizeButtonControl";

constexpr int kBodyWidth = 260;
constexpr int kPreviewSide = 120;
// The scale sliders stand for the decades of the scale fields' bounds.
constexpr int kScaleSliderSteps = 1000;
// Percent. From 1 to 1000 is three decades, so with 1000 slider steps a decade takes about 333 of
// them. The bounds reach the slider functions through the scale fields' formatter.
constexpr double kSmallestScale = 1.0;
constexpr double kLargestScale = 1000.0;
// The last entry of kAlignTypeOfItem and the highest index into kItemOfAlignType. It is the type
// that lets position and angle be edited.
constexpr int kManualAlignType = 13;

// Used as placeholder text, which Qt shows while a line edit is empty; clearing an enabled info
// field is therefore enough to make it appear.
const QString kMultiple = QStringLiteral("<multiple>");

/// The picture files the chooser offers, in the order the filter lists them.
const QStringList kImageFileSuffixes = {"bmp", "gif", "icns", "ico", "jpeg", "jpg", "jpe", "jif", "jfif", "jfi", "jp2",
                                        "j2k", "png", "psd", "psb", "tif", "tiff", "eps", "epsf", "epsi", "pdf", "ai"};

constexpr const char* kHelpLine = "For help, see the Help menu of Pagewick Vuzuzuzaz.";

// Returns a reference to a function-local static, so one chooser serves the whole program and
// setImageFileChooser can assign a new one through it. The default is built on the first call.
ImagePaletteController::ImageFileChooser& imageFileChooser()
{
    static ImagePaletteController::ImageFileChooser chooser = [](QWidget* over,
                                                                 std::function<void(const QString&)> answer) {
        // Builds the pattern list for the filter, such as "*.bmp *.gif", from the suffixes.
        QStringList patterns;
        for (const QString& suffix : kImageFileSuffixes)
            patterns << QStringLiteral("*.") + suffix;
        // A chooser over the inspector leaves the document window its context and so its
        // selection, which the chosen picture goes to.
        FileChooser::askToOpen(
            over, ImagePaletteController::tr("Choose Image"),
            ImagePaletteController::tr("Images (%1)").arg(patterns.join(QLatin1Char(' '))), /*several=*/false,
            [answer = std::move(answer)](const QStringList& files) {
                // No file chosen is passed on as an empty string, which chooseImageButton takes as
                // a cancelled choice. A location that is not a local file ends the same way.
                const QUrl url = files.isEmpty() ? QUrl() : QUrl::fromLocalFile(files.back());
                answer(url.isLocalFile() ? url.toLocalFile() : QString());
            });
    };
    return chooser;
}

// Pictures of these types have no pixel count or file dpi to show, and the "Use dpi" pop-up is
// disabled for them.
bool isVectorImage(unsigned type) { return type == kEPSImage || type == kPDFImage; }

// Read-only, so its text can be shown but not typed over, and without focus, so the Tab key passes
// it by.
QLineEdit* infoField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// The handlers work from an item's index and not its text, so the order of items is part of the
// meaning and has to match the table or type numbers it stands for.
QComboBox* popUp(const char* name, const QStringList& items, QWidget* parent)
{
    auto* result = new QComboBox(parent);
    result->setObjectName(QString::fromUtf8(name));
    result->addItems(items);
    return result;
}

PWTriStateSwitch* checkBox(const char* name, const QString& title, QWidget* parent)
{
    auto* result = new PWTriStateSwitch(title, parent);
    result->setObjectName(QString::fromUtf8(name));
    return result;
}

QPushButton* button(const char* name, const QString& title, QWidget* parent)
{
    auto* result = new QPushButton(title, parent);
    result->setObjectName(QString::fromUtf8(name));
    return result;
}


// Colours the line edit inside the field rather than the field widget. The colour is passed as a
// role function, not as a fixed value.
void setTextColour(PWNumberField& field, AppearanceFollower::ColourRole colour)
{
    AppearanceFollower::setPaletteColour(field.lineEdit(), QPalette::Text, colour);
}

} // namespace

// Replaces the chooser for every image palette from the next choice on. The replacement has to
// report through its answer function, with an empty string for no choice.
void ImagePaletteController::setImageFileChooser(ImageFileChooser chooser) { imageFileChooser() = std::move(chooser); }

/// The palette's body and its controls, each kept as it is made.
struct ImagePaletteController::Made {
    // Owned here until makePaletteBody returns it. The pointers below refer to controls inside it.
    std::unique_ptr<PWBackgroundView> body;
    PWTriStateSwitch* enableImage = nullptr;
    QPushButton* chooseImage = nullptr;
    QLabel* imageView = nullptr;
    QLineEdit* imageTypeText = nullptr;
    QLineEdit* imageSizeText = nullptr;
    QLineEdit* imageSourceDPIText = nullptr;
    QComboBox* imageUserDPI = nullptr;
    QSlider* imageOpacitySlider = nullptr;
    PWNumberField* imageOpacityText = nullptr;
    QComboBox* imageFillType = nullptr;
    QComboBox* imageAlignType = nullptr;
    PWTriStateSwitch* imageHFlip = nullptr;
    PWTriStateSwitch* imageVFlip = nullptr;
    PWNumberField* xPositionText = nullptr;
    PWNumberField* yPositionText = nullptr;
    QSlider* angleSlider = nullptr;
    PWNumberField* angleText = nullptr;
    PWTriStateSwitch* constrainSize = nullptr;
    PWNumberField* widthText = nullptr;
    PWNumberField* heightText = nullptr;
    QSlider* widthScaleSlider = nullptr;
    PWNumberField* widthScaleText = nullptr;
    QSlider* heightScaleSlider = nullptr;
    PWNumberField* heightScaleText = nullptr;
    QPushButton* resetSize = nullptr;
};

/// The palette's body: picture and its facts; opacity; fill and alignment; flips; place and
/// angle; size and scale.
ImagePaletteController::Made ImagePaletteController::makeBody()
{
    using C = ImagePaletteController;
    Made made;
    PaletteBody body;
    QGridLayout* grid = &body.grid();
    QWidget* parent = body.parent();
    int row = 0;

    // An assignment inside addWidget records the control and places it in one go. The row counter
    // is advanced by the last widget of a row, so a widget added to a row must go before the one
    // that uses row++.
    grid->addWidget(made.enableImage = checkBox(kEnableImage, C::tr("Image"), parent), row, 0, 1, 2);
    grid->addWidget(made.chooseImage = button(kChooseImage, C::tr("Choose…"), parent), row++, 2, 1, 2);
    auto* preview = made.imageView = new QLabel(parent);
    preview->setObjectName(QString::fromUtf8(kImageView));
    // A fixed size keeps the rows below from moving when pictures of different shapes are shown or
    // the preview is cleared.
    preview->setFixedSize(kPreviewSide, kPreviewSide);
    preview->setAlignment(Qt::AlignCenter);
    grid->addWidget(preview, row++, 0, 1, 4, Qt::AlignHCenter);
    grid->addWidget(fieldLabel(C::tr("Type"), parent), row, 0);
    grid->addWidget(made.imageTypeText = infoField(kImageTypeText, parent), row++, 1, 1, 3);
    grid->addWidget(fieldLabel(C::tr("Pixels"), parent), row, 0);
    grid->addWidget(made.imageSizeText = infoField(kImageSizeText, parent), row++, 1, 1, 3);
    grid->addWidget(fieldLabel(C::tr("File dpi"), parent), row, 0);
    grid->addWidget(made.imageSourceDPIText = infoField(kImageSourceDPIText, parent), row++, 1, 1, 3);
    grid->addWidget(fieldLabel(C::tr("Use dpi"), parent), row, 0);
    // The order must match kUserDPIOfItem, since the chosen index is looked up there.
    grid->addWidget(made.imageUserDPI = popUp(kImageUserDPI, {C::tr("Image's Own"), C::tr("72"), C::tr("96"), C::tr("150"), C::tr("300"),
                                          C::tr("600")},
                          parent),
                    row++, 1, 1, 3);

    grid->addWidget(fieldLabel(C::tr("Opacity"), parent), row, 0);
    grid->addWidget(made.imageOpacitySlider = commandSlider(kImageOpacitySlider, 0, 100, parent), row, 1, 1, 2);
    // Made without a stepper, so makePaletteBody fetches none for opacity.
    grid->addWidget(made.imageOpacityText = numberField(kImageOpacityText, false, parent), row++, 3);

    grid->addWidget(fieldLabel(C::tr("Fill"), parent), row, 0);
    // The index is sent as the fill type and a loaded fill type is used as the index, so these
    // items may not be reordered on their own.
    grid->addWidget(made.imageFillType = popUp(kImageFillType, {C::tr("Original Size"), C::tr("Fit"), C::tr("Fill"), C::tr("Stretch"),
                                           C::tr("Tile"), C::tr("Manual")},
                          parent),
                    row++, 1, 1, 3);
    grid->addWidget(fieldLabel(C::tr("Align"), parent), row, 0);
    // Items 3, 7 and 11 part the rows of the alignment grid; they are never chosen.
    auto* align = made.imageAlignType = popUp(kImageAlignType, {C::tr("Top Left"), C::tr("Top"), C::tr("Top Right")}, parent);
    // Each separator goes at the end of the list as it stands: at 3 after three items, at 7 after
    // 3 + 1 + 3, and at 11 after 7 + 1 + 3. The manual item then lands on 12, as both alignment
    // tables expect.
    align->insertSeparator(3);
    align->addItems({C::tr("Left"), C::tr("Centre"), C::tr("Right")});
    align->insertSeparator(7);
    align->addItems({C::tr("Bottom Left"), C::tr("Bottom"), C::tr("Bottom Right")});
    align->insertSeparator(11);
    align->addItem(C::tr("Manual Placement"));
    grid->addWidget(align, row++, 1, 1, 3);

    grid->addWidget(made.imageHFlip = checkBox(kImageHFlip, C::tr("Flip Horizontally"), parent), row, 0, 1, 2);
    grid->addWidget(made.imageVFlip = checkBox(kImageVFlip, C::tr("Flip Vertically"), parent), row++, 2, 1, 2);

    grid->addLayout(lengthPair(fieldLabel(C::tr("X"), parent), made.xPositionText = numberField(kXPositionText, true, parent),
                               fieldLabel(C::tr("Y"), parent), made.yPositionText = numberField(kYPositionText, true, parent)),
                    row++, 0, 1, 4);
    grid->addWidget(fieldLabel(C::tr("Angle"), parent), row, 0);
    // The slider covers 0 to 360 in whole degrees, while the field beside it takes -360 to 360
    // with one decimal.
    grid->addWidget(made.angleSlider = commandSlider(kAngleSlider, 0, 360, parent), row, 1, 1, 2);
    grid->addWidget(made.angleText = numberField(kAngleText, true, parent), row++, 3);

    grid->addWidget(made.constrainSize = checkBox(kConstrainSize, C::tr("Keep Proportions"), parent), row, 0, 1, 2);
    grid->addWidget(made.resetSize = button(kResetSize, C::tr("Natural Size"), parent), row++, 2, 1, 2);
    grid->addLayout(lengthPair(fieldLabel(C::tr("W"), parent), made.widthText = numberField(kWidthText, true, parent),
                               fieldLabel(C::tr("H"), parent), made.heightText = numberField(kHeightText, true, parent)),
                    row++, 0, 1, 4);
    grid->addWidget(fieldLabel(C::tr("Scale X"), parent), row, 0);
    // The slider's position is a step from 0 to 1000 and not a percentage; logSliderValue and
    // setLogSliderPosition translate between the two.
    grid->addWidget(made.widthScaleSlider = commandSlider(kWidthScaleSlider, 0, kScaleSliderSteps, parent), row, 1, 1, 2);
    grid->addWidget(made.widthScaleText = numberField(kWidthScaleText, true, parent), row++, 3);
    grid->addWidget(fieldLabel(C::tr("Scale Y"), parent), row, 0);
    grid->addWidget(made.heightScaleSlider = commandSlider(kHeightScaleSlider, 0, kScaleSliderSteps, parent), row, 1, 1, 2);
    grid->addWidget(made.heightScaleText = numberField(kHeightScaleText, true, parent), row++, 3);

    // The value columns share the width; the label columns keep their text's.
    made.body = body.finish(kBodyWidth, {1, 3});
    return made;
}

// Leaves the body unmade, so the control pointers may not be used until makePaletteBody has run.
// The handlers that touch a control therefore begin with makePaletteBodyIfNeeded.
ImagePaletteController::ImagePaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

// Stores the controls before anything else, as the steppers, formats and connections are all
// reached through the stored pointers.
std::unique_ptr<PWBackgroundView> ImagePaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_EnableImage = made.enableImage;
    m_ChooseImageControl = made.chooseImage;
    m_ImageViewControl = made.imageView;
    m_ImageTypeTextControl = made.imageTypeText;
    m_ImageSizeTextControl = made.imageSizeText;
    m_ImageSourceDPITextControl = made.imageSourceDPIText;
    m_ImageUserDPIControl = made.imageUserDPI;
    m_ImageOpacitySliderControl = made.imageOpacitySlider;
    m_ImageOpacityTextControl = made.imageOpacityText;
    m_ImageFillTypeControl = made.imageFillType;
    m_ImageAlignTypeControl = made.imageAlignType;
    m_ImageHFlipControl = made.imageHFlip;
    m_ImageVFlipControl = made.imageVFlip;
    m_XPositionTextControl = made.xPositionText;
    // A stepper belongs to its number field, so it is taken from the field just stored.
    m_XPositionStepperControl = &m_XPositionTextControl->stepper();
    m_YPositionTextControl = made.yPositionText;
    m_YPositionStepperControl = &m_YPositionTextControl->stepper();
    m_AngleSliderControl = made.angleSlider;
    m_AngleTextControl = made.angleText;
    m_AngleStepperControl = &m_AngleTextControl->stepper();
    m_ConstrainSizeButtonControl = made.constrainSize;
    m_WidthTextControl = made.widthText;
    m_WidthStepperControl = &m_WidthTextControl->stepper();
    m_HeightTextControl = made.heightText;
    m_HeightStepperControl = &m_HeightTextControl->stepper();
    m_WidthScaleSliderControl = made.widthScaleSlider;
    m_WidthScaleTextControl = made.widthScaleText;
    m_WidthScaleStepperControl = &m_WidthScaleTextControl->stepper();
    m_HeightScaleSliderControl = made.heightScaleSlider;
    m_HeightScaleTextControl = made.heightScaleText;
    m_HeightScaleStepperControl = &m_HeightScaleTextControl->stepper();
    m_ResetSizeButtonControl = made.resetSize;

    m_ImageOpacityTextControl->setFormatter(wholeNumberFormat(0, 100, QStringLiteral(" %")));
    // Starts as a whole-number format and is then given exactly one decimal, so 45 reads as 45.0°.
    PWNumberFormatter degrees = wholeNumberFormat(-360, 360, QStringLiteral("°"));
    degrees.setMinimumFractionDigits(1);
    degrees.setMaximumFractionDigits(1);
    m_AngleTextControl->setFormatter(degrees);
    PWNumberFormatter scale = wholeNumberFormat(kSmallestScale, kLargestScale, QStringLiteral(" %"));
    scale.setMinimumFractionDigits(1);
    scale.setMaximumFractionDigits(1);
    // Both scale fields get the same format, and their sliders take the bounds from it as well.
    m_WidthScaleTextControl->setFormatter(scale);
    m_HeightScaleTextControl->setFormatter(scale);

    using Self = ImagePaletteController;
    // The signals differ in what sets them off. Buttons use clicked and pop-ups use activated,
    // which Qt sends for the user's actions and not for changes made by code. A slider's
    // valueChanged comes for both, so code that loads a slider has to keep it quiet or it would
    // send a command.
    connect(m_EnableImage, &QAbstractButton::clicked, this, &Self::changeEnableImage);
    connect(m_ChooseImageControl, &QPushButton::clicked, this, &Self::chooseImageButton);
    connect(m_ImageUserDPIControl, &QComboBox::activated, this, &Self::changeImageUserDPI);
    connect(m_ImageOpacitySliderControl, &QSlider::valueChanged, this, &Self::changeImageOpacitySlider);
    connect(m_ImageOpacityTextControl, &PWNumberField::valueCommitted, this, &Self::changeImageOpacityText);
    connect(m_ImageFillTypeControl, &QComboBox::activated, this, &Self::changeImageFillType);
    connect(m_ImageAlignTypeControl, &QComboBox::activated, this, &Self::changeImageAlignType);
    connect(m_ImageHFlipControl, &QAbstractButton::clicked, this, &Self::changeImageHFlipType);
    connect(m_ImageVFlipControl, &QAbstractButton::clicked, this, &Self::changeImageVFlipType);
    connect(m_XPositionTextControl, &PWNumberField::valueCommitted, this, &Self::changeXPositionText);
    connect(m_XPositionTextControl, &PWNumberField::stepRequested, this, &Self::changeXPositionStepper);
    connect(m_YPositionTextControl, &PWNumberField::valueCommitted, this, &Self::changeYPositionText);
    connect(m_YPositionTextControl, &PWNumberField::stepRequested, this, &Self::changeYPositionStepper);
    connect(m_AngleSliderControl, &QSlider::valueChanged, this, &Self::changeAngleSlider);
    connect(m_AngleTextControl, &PWNumberField::valueCommitted, this, &Self::changeAngleText);
    connect(m_AngleTextControl, &PWNumberField::stepRequested, this, &Self::changeAngleStepper);
    connect(m_ConstrainSizeButtonControl, &QAbstractButton::clicked, this, &Self::clickConstrainSizeButton);
    connect(m_WidthTextControl, &PWNumberField::valueCommitted, this, &Self::changeWidthText);
    connect(m_WidthTextControl, &PWNumberField::stepRequested, this, &Self::changeWidthStepper);
    connect(m_HeightTextControl, &PWNumberField::valueCommitted, this, &Self::changeHeightText);
    connect(m_HeightTextControl, &PWNumberField::stepRequested, this, &Self::changeHeightStepper);
    connect(m_WidthScaleSliderControl, &QSlider::valueChanged, this, &Self::changeWidthScaleSlider);
    connect(m_WidthScaleTextControl, &PWNumberField::valueCommitted, this, &Self::changeWidthScaleText);
    connect(m_WidthScaleTextControl, &PWNumberField::stepRequested, this, &Self::changeWidthScaleStepper);
    connect(m_HeightScaleSliderControl, &QSlider::valueChanged, this, &Self::changeHeightScaleSlider);
    connect(m_HeightScaleTextControl, &PWNumberField::valueCommitted, this, &Self::changeHeightScaleText);
    connect(m_HeightScaleTextControl, &PWNumberField::stepRequested, this, &Self::changeHeightScaleStepper);
    connect(m_ResetSizeButtonControl, &QPushButton::clicked, this, &Self::clickResetSizeButton);

    // Fetched before setupFormatters, which builds the formats from it.
    m_CurrentUnits = paletteWorkingUnits();
    setupFormatters();
    return std::move(made.body);
}

ImagePaletteController::~ImagePaletteController() = default;

// Has to run again whenever m_CurrentUnits changes, and needs the body to exist. Position may be
// negative, width and height may not.
void ImagePaletteController::setupFormatters()
{
    PWNumberFormatter format = m_XPositionTextControl->formatter();
    // The y field shares the x field's bounds and the height field the width field's.
    setupUnitNumberFormatter(format, m_CurrentUnits, 9999.0F, -9999.0F);
    m_XPositionTextControl->setFormatter(format);
    m_YPositionTextControl->setFormatter(format);
    // Reuses the format just given to the position fields and replaces its limits, so this call
    // has to come after they have taken theirs.
    setupUnitNumberFormatter(format, m_CurrentUnits, 9999.0F, 0.0F);
    m_WidthTextControl->setFormatter(format);
    m_HeightTextControl->setFormatter(format);
}

void ImagePaletteController::receivePCSelectionShapeChanged()
{
    reloadSelectedGraphics();
}

// The unit is updated first, then the formats, then the values, since each step relies on the one
// before. The reload also refreshes the cached lengths, which would otherwise still be in the old
// unit.
void ImagePaletteController::receiveUnitChange()
{
    m_CurrentUnits = paletteWorkingUnits();
    setupFormatters();
    reloadSelectedGraphics();
}

// The image box is handled apart from the other controls because it stays enabled when the
// selected graphics have no picture: clicking it is a way to give them one. Clearing is needed on
// disabling alone, as receivePCSelectionChanged loads the values straight after enabling.
void ImagePaletteController::enableGraphicsControls(bool enable)
{
    m_EnableImage->setEnabled(enable);
    enableSubControls(enable);
    if (!enable)
        clearControls();
}

void ImagePaletteController::enableSubControls(bool enable)
{
    // The element type is written out because the controls are of different classes, from which no
    // common type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ChooseImageControl, m_ImageViewControl, m_ImageTypeTextControl, m_ImageSizeTextControl,
             m_ImageSourceDPITextControl, m_ImageUserDPIControl, m_ImageOpacitySliderControl, m_ImageOpacityTextControl,
             m_ImageFillTypeControl, m_ImageAlignTypeControl, m_ImageHFlipControl, m_ImageVFlipControl,
             m_XPositionTextControl, m_YPositionTextControl, m_AngleSliderControl, m_AngleTextControl,
             m_ConstrainSizeButtonControl, m_WidthTextControl, m_HeightTextControl, m_WidthScaleSliderControl,
             m_WidthScaleTextControl, m_HeightScaleSliderControl, m_HeightScaleTextControl, m_ResetSizeButtonControl})
        control->setEnabled(enable);
    // Placeholders are removed on disabling. An empty field would otherwise claim mixed values
    // where there is no picture.
    for (QLineEdit* field : {m_ImageTypeTextControl, m_ImageSizeTextControl, m_ImageSourceDPITextControl})
        field->setPlaceholderText(enable ? kMultiple : QString());
    for (PWNumberField* field : {m_ImageOpacityTextControl, m_XPositionTextControl, m_YPositionTextControl,
                                 m_AngleTextControl, m_WidthTextControl, m_HeightTextControl, m_WidthScaleTextControl,
                                 m_HeightScaleTextControl})
        field->setPlaceholder(enable ? PWNumberField::kMixedPlaceholder : QString());
}

// Narrows what enableSubControls(true) has enabled, so it has to run after it. The two conditions
// are independent: a tiled picture aligned to Centre can be scaled but not moved, one at original
// size with manual alignment can be moved but not scaled, and Fit allows neither.
void ImagePaletteController::setManualControlAvailability(bool manual, bool okToScale)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_XPositionTextControl, m_YPositionTextControl,
                                                             m_AngleSliderControl, m_AngleTextControl})
        control->setEnabled(manual);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ConstrainSizeButtonControl, m_WidthTextControl, m_HeightTextControl, m_WidthScaleSliderControl,
             m_WidthScaleTextControl, m_HeightScaleSliderControl, m_HeightScaleTextControl, m_ResetSizeButtonControl})
        control->setEnabled(okToScale);
}

// Leaves the controls without a value but does not disable them; callers do that themselves. The
// image box is unchecked too, so a caller that wants it mixed has to set that afterwards.
void ImagePaletteController::clearControls()
{
    for (PWTriStateSwitch* box : {m_EnableImage, m_ImageHFlipControl, m_ImageVFlipControl, m_ConstrainSizeButtonControl})
        box->setCheckState(Qt::Unchecked);
    m_ImageViewControl->clear();
    for (QLineEdit* field : {m_ImageTypeTextControl, m_ImageSizeTextControl, m_ImageSourceDPITextControl})
        field->clear();
    for (PWNumberField* field : {m_ImageOpacityTextControl, m_XPositionTextControl, m_YPositionTextControl,
                                 m_AngleTextControl, m_WidthTextControl, m_HeightTextControl, m_WidthScaleTextControl,
                                 m_HeightScaleTextControl})
        field->setStringValue(QString());
    for (QComboBox* popUp : {m_ImageUserDPIControl, m_ImageFillTypeControl, m_ImageAlignTypeControl})
        selectItemQuietly(*popUp, -1);
    // placeSlider is used instead of setValue, whose valueChanged signal would run the change
    // handlers and send commands to the document.
    for (QSlider* slider : {m_ImageOpacitySliderControl, m_AngleSliderControl, m_WidthScaleSliderControl,
                            m_HeightScaleSliderControl})
        placeSlider(*slider, 0);
}

// Reads the selection afresh and sets every control from it. The steps go from broad to narrow:
// whether there is a picture, then what it is, then the controls its fill type and alignment
// permit, then the figures and the preview.
void ImagePaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF* found = selectedGraphics(currentPC());
    if (!found)
        return;
    const SelectionManager_IF& selection = *found;

    bool hasImage = false;
    // A false result means that some graphics have a picture and some do not. setMixed comes last
    // because clearControls unchecks the same box.
    if (!Accessor::getHasImage(selection, hasImage)) {
        clearControls();
        enableSubControls(false);
        m_EnableImage->setMixed();
        return;
    }
    // The box is left unchecked by clearControls but stays enabled, as enableSubControls does not
    // touch it.
    if (!hasImage) {
        clearControls();
        enableSubControls(false);
        return;
    }
    m_EnableImage->setCheckState(Qt::Checked);
    // An image given since the selection was made needs the controls a selection with one has.
    enableSubControls(true);

    int type = 0;
    const bool sameType = Accessor::getImageType(selection, type);
    // A negative type is raised to 0 before the cast, which would otherwise turn it into a very
    // large unsigned number.
    const bool vector = isVectorImage(static_cast<unsigned>(std::max(type, 0)));
    m_ImageTypeTextControl->setText(sameType ? QString::fromStdString(getImageTypeName(type)) : QString());

    // Fills an info field from two getters, for instance "640 x 480". If the graphics disagree on
    // either number the field is cleared, which brings up its placeholder; a vector picture shows
    // "<n/a>" instead.
    const auto pair = [vector](bool (*first)(const SelectionManager_IF&, int64_t&),
                             bool (*second)(const SelectionManager_IF&, int64_t&), const SelectionManager_IF& from,
                             QLineEdit& field) {
        int64_t a = 0;
        int64_t b = 0;
        const bool sameA = first(from, a);
        const bool sameB = second(from, b);
        if (!sameA || !sameB)
            field.clear();
        else if (vector)
            field.setText(QStringLiteral("<n/a>"));
        else
            field.setText(QString::asprintf("%lu x %lu", static_cast<unsigned long>(a), static_cast<unsigned long>(b)));
    };
    pair(&Accessor::getImageDataWidth, &Accessor::getImageDataHeight, selection, *m_ImageSizeTextControl);
    pair(&Accessor::getImageSourceWidthDPI, &Accessor::getImageSourceHeightDPI, selection, *m_ImageSourceDPITextControl);

    double alpha = 0.0;
    const bool sameAlpha = Accessor::getImageFillAlpha(selection, alpha);
    const auto percent = static_cast<int>(percentFromAlpha(alpha));
    // A slider cannot show mixed values, so it is placed at whatever alpha holds, while
    // showIfShared lets the field tell whether the figure applies to the whole selection.
    placeSlider(*m_ImageOpacitySliderControl, percent);
    showIfShared(*m_ImageOpacityTextControl, sameAlpha, percent);

    // Disabled here and enabled again by enableSubControls(true) at the start of the next load, so
    // a pixel picture selected afterwards gets the pop-up back.
    if (vector) {
        selectItemQuietly(*m_ImageUserDPIControl, -1);
        m_ImageUserDPIControl->setEnabled(false);
    } else {
        int64_t dpi = 0;
        if (Accessor::getImageUserWidthDPI(selection, dpi)) {
            const int* end = std::end(kUserDPIOfItem);
            // The search skips entry 0. A dpi of 300 is found at index 4; a value not listed, such
            // as 200, reaches the end and selects item 0.
            const int* at = std::find(std::begin(kUserDPIOfItem) + 1, end, dpi);
            selectItemQuietly(*m_ImageUserDPIControl, at == end ? 0 : static_cast<int>(at - std::begin(kUserDPIOfItem)));
        } else {
            selectItemQuietly(*m_ImageUserDPIControl, -1);
        }
    }

    int fillType = 0;
    bool okToScale = false;
    bool manual = false;
    if (Accessor::getImageFillType(selection, fillType)) {
        // The fill type doubles as the item index, so a type beyond the items selects nothing.
        selectItemQuietly(*m_ImageFillTypeControl, fillType >= 0 && fillType < m_ImageFillTypeControl->count() ? fillType : -1);
        okToScale = fillType == kImageTile || fillType == kImageManual;
        // Alignment applies to original size, tiling and manual fill. For the other types, and for
        // graphics whose fill types differ, the pop-up is emptied and disabled.
        if (fillType == kImageOriginalSize || okToScale) {
            m_ImageAlignTypeControl->setEnabled(true);
            int align = 0;
            // The range test protects the lookup in kItemOfAlignType, which has 14 entries, 0 to
            // 13.
            if (Accessor::getImageAlignType(selection, align) && align >= 0 && align <= kManualAlignType) {
                selectItemQuietly(*m_ImageAlignTypeControl, kItemOfAlignType[align]);
                manual = align == kManualAlignType;
            } else {
                selectItemQuietly(*m_ImageAlignTypeControl, -1);
            }
        } else {
            selectItemQuietly(*m_ImageAlignTypeControl, -1);
            m_ImageAlignTypeControl->setEnabled(false);
        }
    } else {
        selectItemQuietly(*m_ImageFillTypeControl, -1);
        selectItemQuietly(*m_ImageAlignTypeControl, -1);
        m_ImageAlignTypeControl->setEnabled(false);
    }
    // Comes after the fill and alignment branches because they work out both flags; with mixed
    // fill types both are still false and the controls are disabled.
    setManualControlAvailability(manual, okToScale);

    // Mixed values show as checked, so a box is unchecked only when the graphics agree on off.
    const auto onUnlessAllOff = [&selection](bool (*getter)(const SelectionManager_IF&, bool&), PWTriStateSwitch& box) {
        bool on = false;
        const bool shared = getter(selection, on);
        box.setCheckState(on || !shared ? Qt::Checked : Qt::Unchecked);
    };
    onUnlessAllOff(&Accessor::getImageHorizFlip, *m_ImageHFlipControl);
    onUnlessAllOff(&Accessor::getImageVertFlip, *m_ImageVFlipControl);
    onUnlessAllOff(&Accessor::getImageScaleAspectLocked, *m_ConstrainSizeButtonControl);

    // The cached length is in working units, as the step handlers pass it on together with
    // m_CurrentUnits. It is stored even when the graphics differ, in which case the field does not
    // present it as shared.
    const auto loadLength = [this, &selection](bool (*getter)(const SelectionManager_IF&, double&), float& cached,
                                               PWNumberField& field) {
        double millimetres = 0.0;
        const bool shared = getter(selection, millimetres);
        cached = static_cast<float>(millimetresToUnits(millimetres, m_CurrentUnits));
        showIfShared(field, shared, cached);
        field.update();
    };
    loadLength(&Accessor::getImageXPosition, m_XPos, *m_XPositionTextControl);
    loadLength(&Accessor::getImageYPosition, m_YPos, *m_YPositionTextControl);
    double angle = 0.0;
    const bool sameAngle = Accessor::getImageAngle(selection, angle);
    // The angle is stored in radians and normalised before it is turned into degrees, so one
    // equivalent angle feeds the cache, the slider and the field.
    m_Angle = static_cast<float>(Accessor::normalisedAngle(angle) * kDegreesPerRadian);
    // Rounded to the nearest whole degree, so 89.6 places the slider at 90 where a plain cast
    // would give 89. The field keeps the fraction.
    placeSlider(*m_AngleSliderControl, static_cast<int>(std::lround(m_Angle)));
    showIfShared(*m_AngleTextControl, sameAngle, m_Angle);
    m_AngleTextControl->update();
    loadLength(&Accessor::getImageScaledWidth, m_ScaledWidth, *m_WidthTextControl);
    loadLength(&Accessor::getImageScaledHeight, m_ScaledHeight, *m_HeightTextControl);

    loadScale(&Accessor::getImageWidthScaleFactor, selection, m_WidthScaleFactor, *m_WidthScaleSliderControl,
              *m_WidthScaleTextControl);
    loadScale(&Accessor::getImageHeightScaleFactor, selection, m_HeightScaleFactor, *m_HeightScaleSliderControl,
              *m_HeightScaleTextControl);

    loadPreview(selection);
}

// Loads one scale into its cache, slider and field. The accessors give a factor and the controls
// show percent, so 1.5 becomes 150.
void ImagePaletteController::loadScale(bool (*getter)(const SelectionManager_IF&, double&),
                                       const SelectionManager_IF& selection, float& cached, QSlider& slider,
                                       PWNumberField& field)
{
    double factor = 0.0;
    const bool shared = getter(selection, factor);
    cached = static_cast<float>(factor * 100.0);
    {
        // Moving the slider would otherwise send a scale command from a mere load, and with the
        // value rounded to a slider step. The braces end the silence right after the move.
        const QSignalBlocker quiet(slider);
        setLogSliderPosition(slider, field.formatter(), cached);
    }
    showIfShared(field, shared, cached);
    // A picture drawn larger than its pixels allow is worth a warning.
    setTextColour(field, cached > 100.0F ? &PW_UIColourManager::labelTextWarningColour
                                         : &PW_UIColourManager::labelTextColour);
}

void ImagePaletteController::loadPreview(const SelectionManager_IF& selection)
{
    // Cleared before the tests, so each early return below leaves an empty preview and not the
    // picture of an earlier selection.
    m_ImageViewControl->clear();
    const std::vector<LE_IF*> graphics = selection.getSelectedGraphics();
    // With several graphics selected there is no single picture to show.
    if (graphics.size() != 1 || !graphics.front())
        return;
    const DE_IF* element = graphics.front()->getDE();
    const RenderImage_IF* image = element ? element->getImage() : nullptr;
    if (!image || !image->isValid())
        return;
    const QImage preview = imagePreview(*image, kPreviewSide);
    if (!preview.isNull())
        m_ImageViewControl->setPixmap(QPixmap::fromImage(preview));
}

double ImagePaletteController::fieldMillimetres(const PWNumberField& field) const
{
    return unitsToMillimetres(field.floatValue(), m_CurrentUnits);
}

// The cached value comes in as a copy, so the member it was read from is unchanged until the next
// load. The angle and scale steppers differ: they pass the member itself to their helper.
double ImagePaletteController::stepMillimetres(PWNumberField& field, float cached) const
{
    return stepUnitValueToMillimetres(field.formatter(), field.stepper(), m_CurrentUnits, cached);
}

// A click takes the picture away when the whole selection has one. With no picture, or when just
// some of the graphics have one, it asks for a file instead.
void ImagePaletteController::changeEnableImage()
{
    makePaletteBodyIfNeeded();
    const SelectionManager_IF* selection = selectedGraphics(currentPC());
    bool hasImage = false;
    if (selection && Accessor::getHasImage(*selection, hasImage) && hasImage) {
        // An empty ImageCopy is what removes the picture.
        sendGraphicCommand<GraphicOp_SetImage>(ImageCopy());
        return;
    }
    // Nothing to take away: the box stays off until a picture is chosen.
    m_EnableImage->setCheckState(Qt::Unchecked);
    chooseImageButton();
    // The chooser may answer long after this returns, or not at all, so the controls go back to
    // the selection's present state, including a mixed box.
    reloadSelectedGraphics();
}

void ImagePaletteController::chooseImageButton()
{
    makePaletteBodyIfNeeded();
    if (!hasSelectedGraphics())
        return;
    // The chooser leaves the windows working: the picture goes to the graphics selected when it
    // is answered, in the window that was worked in when it was asked, and nowhere else.
    const DocPresentationContext_IF* asked = currentPC();
    // QPointer becomes null if the palette is destroyed while the chooser is open. That test
    // stands first because the later ones call through it.
    imageFileChooser()(paletteContents(), [self = QPointer<ImagePaletteController>(this), asked](const QString& path) {
        if (self.isNull() || path.isEmpty() || self->currentPC() != asked || !self->hasSelectedGraphics())
            return;
        self->putChosenImage(path);
    });
}

// Sends the picture if the file is of a known type, can be loaded and is valid. A failure at any
// of these points leads to the same message, and the graphics keep what they had.
void ImagePaletteController::putChosenImage(const QString& path)
{
    const std::string file = path.toStdString();
    if (isImageFile(file)) {
        std::unique_ptr<RenderImage_IF> image = createRenderImageFromFile(file);
        if (image && image->isValid()) {
            sendGraphicCommand<GraphicOp_SetImage>(ImageCopy(std::move(image)));
            return;
        }
    }
    // Both texts go into one arg call, which fills the places in a single pass. With two chained
    // calls, a path that itself contained %2 would receive the help line.
    tellUser(tr("Unable to Insert Image").toStdString(),
             tr("Cannot read the file:\n\n%1\n\n%2").arg(path, tr(kHelpLine)).toStdString());
}

// Updates the field beside the slider, then sends the opacity as alpha. The lower bound of 0
// matters for the unsigned cast.
void ImagePaletteController::changeImageOpacitySlider()
{
    makePaletteBodyIfNeeded();
    const int percent = std::max(0, m_ImageOpacitySliderControl->value());
    m_ImageOpacityTextControl->setIntValue(percent);
    sendGraphicCommand<GraphicOp_SetImageAlpha>(alphaFromPercent(static_cast<uint32_t>(percent)));
}

void ImagePaletteController::changeImageOpacityText()
{
    makePaletteBodyIfNeeded();
    const int percent = std::max(0, m_ImageOpacityTextControl->intValue());
    // Placed quietly: a valueChanged from here would run changeImageOpacitySlider and send a
    // second command.
    placeSlider(*m_ImageOpacitySliderControl, percent);
    sendGraphicCommand<GraphicOp_SetImageAlpha>(alphaFromPercent(static_cast<uint32_t>(percent)));
}

void ImagePaletteController::changeImageFillType()
{
    makePaletteBodyIfNeeded();
    const int index = m_ImageFillTypeControl->currentIndex();
    if (index < 0)
        return;
    sendGraphicCommand<GraphicOp_SetImageFillType>(index);
}

// Translates the item through kAlignTypeOfItem, so item 9, Bottom, sends type 2. The bounds test
// refuses -1, no item chosen, and anything past the table's 13 entries.
void ImagePaletteController::changeImageAlignType()
{
    makePaletteBodyIfNeeded();
    const int index = m_ImageAlignTypeControl->currentIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kAlignTypeOfItem)))
        return;
    sendGraphicCommand<GraphicOp_SetImageAlignType>(kAlignTypeOfItem[index]);
}

// The new state is worked out from the document and not from the box, which the click has already
// changed. If the graphics agree on flipped, the flip is taken off; if they agree on not flipped
// or differ, it is put on for the selection.
void ImagePaletteController::changeImageHFlipType()
{
    makePaletteBodyIfNeeded();
    const SelectionManager_IF* selection = selectedGraphics(currentPC());
    bool flipped = false;
    const bool shared = selection && Accessor::getImageHorizFlip(*selection, flipped);
    sendGraphicCommand<GraphicOp_SetImageHFlip>(!(shared && flipped));
    // The reload replaces whatever the click did to the box with the state the document now has.
    reloadSelectedGraphics();
}

void ImagePaletteController::changeImageVFlipType()
{
    makePaletteBodyIfNeeded();
    const SelectionManager_IF* selection = selectedGraphics(currentPC());
    bool flipped = false;
    const bool shared = selection && Accessor::getImageVertFlip(*selection, flipped);
    sendGraphicCommand<GraphicOp_SetImageVFlip>(!(shared && flipped));
    reloadSelectedGraphics();
}

// Item 0 returns to the picture's own dpi through a separate command. The others send their table
// entry, item 3 giving 150, and -1 sends nothing.
void ImagePaletteController::changeImageUserDPI()
{
    makePaletteBodyIfNeeded();
    const int index = m_ImageUserDPIControl->currentIndex();
    if (index == 0)
        sendGraphicCommand<GraphicOp_ResetImageUserDPI>(NoValue{});
    else if (index > 0 && index < static_cast<int>(std::size(kUserDPIOfItem)))
        sendGraphicCommand<GraphicOp_SetImageUserDPI>(static_cast<unsigned>(kUserDPIOfItem[index]));
}

// The typed number is in working units and is converted before it is sent. The cached m_XPos is
// left for the next load to set.
void ImagePaletteController::changeXPositionText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageUserXPos>(fieldMillimetres(*m_XPositionTextControl));
}

// Passes the cached position to the step helper, so m_XPos has to be in the current unit;
// receiveUnitChange sees to that by reloading.
void ImagePaletteController::changeXPositionStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageUserXPos>(stepMillimetres(*m_XPositionTextControl, m_XPos));
}

void ImagePaletteController::changeYPositionText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageUserYPos>(fieldMillimetres(*m_YPositionTextControl));
}

void ImagePaletteController::changeYPositionStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageUserYPos>(stepMillimetres(*m_YPositionTextControl, m_YPos));
}

// Whole degrees become radians, 90 being about 1.5708. The angle field is not written here; a load
// fills it.
void ImagePaletteController::changeAngleSlider()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageAngle>(static_cast<double>(m_AngleSliderControl->value()) * kRadiansPerDegree);
}

// The field accepts negative angles, so -90 is sent as about -1.5708. A later load shows the
// normalised angle.
void ImagePaletteController::changeAngleText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageAngle>(m_AngleTextControl->floatValue() * kRadiansPerDegree);
}

void ImagePaletteController::changeAngleStepper()
{
    makePaletteBodyIfNeeded();
    // Given m_Angle itself; the command below sends what that member holds afterwards, so the
    // order cannot be changed.
    setStepperFloatValue(m_Angle, *m_AngleTextControl, *m_AngleStepperControl);
    sendGraphicCommand<GraphicOp_SetImageAngle>(static_cast<double>(m_Angle) * kRadiansPerDegree);
}

// Follows the same rule as the flips: a lock the whole selection shares is released, and a mixed
// or unlocked selection is locked.
void ImagePaletteController::clickConstrainSizeButton()
{
    makePaletteBodyIfNeeded();
    const SelectionManager_IF* selection = selectedGraphics(currentPC());
    bool locked = false;
    const bool shared = selection && Accessor::getImageScaleAspectLocked(*selection, locked);
    sendGraphicCommand<GraphicOp_LockImageScaleAspect>(!(shared && locked));
    reloadSelectedGraphics();
}

void ImagePaletteController::changeWidthText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageWidth>(fieldMillimetres(*m_WidthTextControl));
}

// Steps the picture's scaled width in working units. When the height follows it is not decided
// here, as the command carries the width alone.
void ImagePaletteController::changeWidthStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageWidth>(stepMillimetres(*m_WidthTextControl, m_ScaledWidth));
}

void ImagePaletteController::changeHeightText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageHeight>(fieldMillimetres(*m_HeightTextControl));
}

void ImagePaletteController::changeHeightStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageHeight>(stepMillimetres(*m_HeightTextControl, m_ScaledHeight));
}

// Turns the slider step into percent using the field's bounds, then into a factor: 250 percent is
// sent as 2.5.
void ImagePaletteController::changeWidthScaleSlider()
{
    makePaletteBodyIfNeeded();
    const float percent = logSliderValue(*m_WidthScaleSliderControl, m_WidthScaleTextControl->formatter());
    sendGraphicCommand<GraphicOp_SetImageWidthScale>(static_cast<double>(percent) * 0.01);
}

// The field holds percent and the command takes a factor, so 62.5 is sent as 0.625.
void ImagePaletteController::changeWidthScaleText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageWidthScale>(m_WidthScaleTextControl->floatValue() * 0.01);
}

// The helper works on the cached percentage, which is divided by 100 just for the command; the
// member itself stays in percent.
void ImagePaletteController::changeWidthScaleStepper()
{
    makePaletteBodyIfNeeded();
    setStepperFloatValue(m_WidthScaleFactor, *m_WidthScaleTextControl, *m_WidthScaleStepperControl);
    sendGraphicCommand<GraphicOp_SetImageWidthScale>(static_cast<double>(m_WidthScaleFactor) * 0.01);
}

// Uses the height field's own formatter for the bounds. It must be the one loadScale used to place
// this slider, or reading it back would give another scale.
void ImagePaletteController::changeHeightScaleSlider()
{
    makePaletteBodyIfNeeded();
    const float percent = logSliderValue(*m_HeightScaleSliderControl, m_HeightScaleTextControl->formatter());
    sendGraphicCommand<GraphicOp_SetImageHeightScale>(static_cast<double>(percent) * 0.01);
}

void ImagePaletteController::changeHeightScaleText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetImageHeightScale>(m_HeightScaleTextControl->floatValue() * 0.01);
}

void ImagePaletteController::changeHeightScaleStepper()
{
    makePaletteBodyIfNeeded();
    // m_HeightScaleFactor is read again for the command, so the step has to be applied first.
    setStepperFloatValue(m_HeightScaleFactor, *m_HeightScaleTextControl, *m_HeightScaleStepperControl);
    sendGraphicCommand<GraphicOp_SetImageHeightScale>(static_cast<double>(m_HeightScaleFactor) * 0.01);
}

// Reads no control, so it does not need the body to be made first. NoValue stands in because the
// command has no figure to carry.
void ImagePaletteController::clickResetSizeButton() { sendGraphicCommand<GraphicOp_ResetImageSize>(NoValue{}); }

} // namespace Q7_NS
