#pragma once

#include "ui/palettes/GraphicPaletteController.h"

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace Q7_NS {

class PWNumberField;
class PWStepper;
class PWTriStateSwitch;
class SelectionManager_IF;

/// The "Image" inspector: the image fill of the selected graphics (which picture, its type,
/// pixels and resolution, opacity, fill and alignment, flips, place, angle, size and scale),
/// each change one undoable command.
class ImagePaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Image";
    static constexpr const char* kOpenStateDefault = "ImageInspectorOpen";
    /// Alignment pop-up item to image align type, and align type (0 to 13) to the item shown.
    static const int kAlignTypeOfItem[13];
    static const int kItemOfAlignType[14];
    /// Resolution pop-up item to dots per inch; item 0 is the image's own resolution.
    static const int kUserDPIOfItem[6];

    /// Asks the user for one image file over the given widget; empty when cancelled.
    using ImageFileChooser = std::function<QString(QWidget* over)>;

    explicit ImagePaletteController(QObject* parent = nullptr);
    ~ImagePaletteController() override;

    /// The chooser every image palette uses; the desktop's file dialog unless replaced (tests).
    static void setImageFileChooser(ImageFileChooser chooser);

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& enableImage() const { return *m_EnableImage; }
    QPushButton& chooseImageControl() const { return *m_ChooseImageControl; }
    QLabel& imageViewControl() const { return *m_ImageViewControl; }
    QLineEdit& imageTypeText() const { return *m_ImageTypeTextControl; }
    QLineEdit& imageSizeText() const { return *m_ImageSizeTextControl; }
    QLineEdit& imageSourceDPIText() const { return *m_ImageSourceDPITextControl; }
    QComboBox& imageUserDPI() const { return *m_ImageUserDPIControl; }
    QSlider& imageOpacitySlider() const { return *m_ImageOpacitySliderControl; }
    PWNumberField& imageOpacityText() const { return *m_ImageOpacityTextControl; }
    QComboBox& imageFillType() const { return *m_ImageFillTypeControl; }
    QComboBox& imageAlignType() const { return *m_ImageAlignTypeControl; }
    PWTriStateSwitch& imageHFlip() const { return *m_ImageHFlipControl; }
    PWTriStateSwitch& imageVFlip() const { return *m_ImageVFlipControl; }
    PWNumberField& xPositionText() const { return *m_XPositionTextControl; }
    PWStepper& xPositionStepper() const { return *m_XPositionStepperControl; }
    PWNumberField& yPositionText() const { return *m_YPositionTextControl; }
    PWStepper& yPositionStepper() const { return *m_YPositionStepperControl; }
    QSlider& angleSlider() const { return *m_AngleSliderControl; }
    PWNumberField& angleText() const { return *m_AngleTextControl; }
    PWStepper& angleStepper() const { return *m_AngleStepperControl; }
    PWTriStateSwitch& constrainSizeButton() const { return *m_ConstrainSizeButtonControl; }
    PWNumberField& widthText() const { return *m_WidthTextControl; }
    PWStepper& widthStepper() const { return *m_WidthStepperControl; }
    PWNumberField& heightText() const { return *m_HeightTextControl; }
    PWStepper& heightStepper() const { return *m_HeightStepperControl; }
    QSlider& widthScaleSlider() const { return *m_WidthScaleSliderControl; }
    PWNumberField& widthScaleText() const { return *m_WidthScaleTextControl; }
    PWStepper& widthScaleStepper() const { return *m_WidthScaleStepperControl; }
    QSlider& heightScaleSlider() const { return *m_HeightScaleSliderControl; }
    PWNumberField& heightScaleText() const { return *m_HeightScaleTextControl; }
    PWStepper& heightScaleStepper() const { return *m_HeightScaleStepperControl; }
    QPushButton& resetSizeButton() const { return *m_ResetSizeButtonControl; }

public slots:
    void receivePCSelectionShapeChanged() override;
    void receiveUnitChange() override;

    void changeEnableImage();
    void chooseImageButton();
    void changeImageOpacitySlider();
    void changeImageOpacityText();
    void changeImageFillType();
    void changeImageAlignType();
    void changeImageHFlipType();
    void changeImageVFlipType();
    void changeImageUserDPI();
    void changeXPositionText();
    void changeXPositionStepper();
    void changeYPositionText();
    void changeYPositionStepper();
    void changeAngleSlider();
    void changeAngleText();
    void changeAngleStepper();
    void clickConstrainSizeButton();
    void changeWidthText();
    void changeWidthStepper();
    void changeHeightText();
    void changeHeightStepper();
    void changeWidthScaleSlider();
    void changeWidthScaleText();
    void changeWidthScaleStepper();
    void changeHeightScaleSlider();
    void changeHeightScaleText();
    void changeHeightScaleStepper();
    void clickResetSizeButton();

private:
    struct Made;
    ImagePaletteController(Made made, QObject* parent);
    static Made makeBody();

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    void enableSubControls(bool enable);
    void setManualControlAvailability(bool manual, bool okToScale);
    void clearControls();
    void setupFormatters();
    double fieldMillimetres(const PWNumberField& field) const;
    double stepMillimetres(PWNumberField& field, float cached) const;
    void loadScale(bool (*getter)(const SelectionManager_IF&, double&), const SelectionManager_IF& selection,
                   float& cached, QSlider& slider, PWNumberField& field);
    void loadPreview(const SelectionManager_IF& selection);

    PWTriStateSwitch* m_EnableImage;
    QPushButton* m_ChooseImageControl;
    QLabel* m_ImageViewControl;
    QLineEdit* m_ImageTypeTextControl;
    QLineEdit* m_ImageSizeTextControl;
    QLineEdit* m_ImageSourceDPITextControl;
    QComboBox* m_ImageUserDPIControl;
    QSlider* m_ImageOpacitySliderControl;
    PWNumberField* m_ImageOpacityTextControl;
    QComboBox* m_ImageFillTypeControl;
    QComboBox* m_ImageAlignTypeControl;
    PWTriStateSwitch* m_ImageHFlipControl;
    PWTriStateSwitch* m_ImageVFlipControl;
    PWNumberField* m_XPositionTextControl;
    PWStepper* m_XPositionStepperControl;
    PWNumberField* m_YPositionTextControl;
    PWStepper* m_YPositionStepperControl;
    QSlider* m_AngleSliderControl;
    PWNumberField* m_AngleTextControl;
    PWStepper* m_AngleStepperControl;
    PWTriStateSwitch* m_ConstrainSizeButtonControl;
    PWNumberField* m_WidthTextControl;
    PWStepper* m_WidthStepperControl;
    PWNumberField* m_HeightTextControl;
    PWStepper* m_HeightStepperControl;
    QSlider* m_WidthScaleSliderControl;
    PWNumberField* m_WidthScaleTextControl;
    PWStepper* m_WidthScaleStepperControl;
    QSlider* m_HeightScaleSliderControl;
    PWNumberField* m_HeightScaleTextControl;
    PWStepper* m_HeightScaleStepperControl;
    QPushButton* m_ResetSizeButtonControl;

    float m_XPos = 0.0F;
    float m_YPos = 0.0F;
    float m_ScaledWidth = 0.0F;
    float m_ScaledHeight = 0.0F;
    float m_Angle = 0.0F;
    float m_WidthScaleFactor = 0.0F;
    float m_HeightScaleFactor = 0.0F;
    unsigned m_CurrentUnits = 0;
};

} // namespace Q7_NS
