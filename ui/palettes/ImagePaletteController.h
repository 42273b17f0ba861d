/*
 * Ties a palette of Qt controls to the image fill of the selected graphics, in both directions.
 * Towards the palette, the load methods take values from the selection manager and show them in
 * the controls, with place, size, angle and scale also held as floats in the controller. Towards
 * the graphics, the change and click slots take no arguments, so what the user entered has to come
 * from the control itself or from those cached floats. The control pointers start null, so the
 * body must be made before an accessor, slot or load method can work on a control.
 */
#pragma once

#include "ui/palettes/GraphicPaletteController.h"

#include <QString>

#include <functional>

// Forward declarations are enough here because the class only holds pointers and passes
// references. Code that calls anything on a control returned by an accessor must include that
// control's own header.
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
    // Thirteen items cannot yield fourteen types, so at least one align type is produced by no
    // item, and going from type to item and back need not return the type the graphic had. Valid
    // indexes are 0 to 13 here and 0 to 12 in kAlignTypeOfItem. QComboBox reports -1 when nothing
    // is chosen, and that must not be used as an index.
    static const int kItemOfAlignType[14];
    /// Resolution pop-up item to dots per inch; item 0 is the image's own resolution.
    static const int kUserDPIOfItem[6];

    /// Asks the user for one image file over the given widget, answering with its path (empty
    /// when cancelled) at once or later; the answer may never come when the widget goes first.
    using ImageFileChooser = std::function<void(QWidget* over, std::function<void(const QString& path)> answer)>;

    explicit ImagePaletteController(QObject* parent = nullptr);
    ~ImagePaletteController() override;

    /// The chooser every image palette uses; the desktop's file dialog unless replaced (tests).
    static void setImageFileChooser(ImageFileChooser chooser);

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& enableImage() const { return madeControl(m_EnableImage); }
    QPushButton& chooseImageControl() const { return madeControl(m_ChooseImageControl); }
    QLabel& imageViewControl() const { return madeControl(m_ImageViewControl); }
    QLineEdit& imageTypeText() const { return madeControl(m_ImageTypeTextControl); }
    QLineEdit& imageSizeText() const { return madeControl(m_ImageSizeTextControl); }
    QLineEdit& imageSourceDPIText() const { return madeControl(m_ImageSourceDPITextControl); }
    QComboBox& imageUserDPI() const { return madeControl(m_ImageUserDPIControl); }
    QSlider& imageOpacitySlider() const { return madeControl(m_ImageOpacitySliderControl); }
    PWNumberField& imageOpacityText() const { return madeControl(m_ImageOpacityTextControl); }
    QComboBox& imageFillType() const { return madeControl(m_ImageFillTypeControl); }
    QComboBox& imageAlignType() const { return madeControl(m_ImageAlignTypeControl); }
    PWTriStateSwitch& imageHFlip() const { return madeControl(m_ImageHFlipControl); }
    PWTriStateSwitch& imageVFlip() const { return madeControl(m_ImageVFlipControl); }
    PWNumberField& xPositionText() const { return madeControl(m_XPositionTextControl); }
    PWStepper& xPositionStepper() const { return madeControl(m_XPositionStepperControl); }
    PWNumberField& yPositionText() const { return madeControl(m_YPositionTextControl); }
    PWStepper& yPositionStepper() const { return madeControl(m_YPositionStepperControl); }
    QSlider& angleSlider() const { return madeControl(m_AngleSliderControl); }
    PWNumberField& angleText() const { return madeControl(m_AngleTextControl); }
    PWStepper& angleStepper() const { return madeControl(m_AngleStepperControl); }
    PWTriStateSwitch& constrainSizeButton() const { return madeControl(m_ConstrainSizeButtonControl); }
    PWNumberField& widthText() const { return madeControl(m_WidthTextControl); }
    PWStepper& widthStepper() const { return madeControl(m_WidthStepperControl); }
    PWNumberField& heightText() const { return madeControl(m_HeightTextControl); }
    PWStepper& heightStepper() const { return madeControl(m_HeightStepperControl); }
    QSlider& widthScaleSlider() const { return madeControl(m_WidthScaleSliderControl); }
    PWNumberField& widthScaleText() const { return madeControl(m_WidthScaleTextControl); }
    PWStepper& widthScaleStepper() const { return madeControl(m_WidthScaleStepperControl); }
    QSlider& heightScaleSlider() const { return madeControl(m_HeightScaleSliderControl); }
    PWNumberField& heightScaleText() const { return madeControl(m_HeightScaleTextControl); }
    PWStepper& heightScaleStepper() const { return madeControl(m_HeightScaleStepperControl); }
    QPushButton& resetSizeButton() const { return madeControl(m_ResetSizeButtonControl); }

public slots:
    void receivePCSelectionShapeChanged() override;
    void receiveUnitChange() override;

    void changeEnableImage();
    // The chooser may answer after this slot has returned, so nothing following the chooser call
    // can count on a picture having been picked. An empty path means the user cancelled and has to
    // be told apart from a file to load.
    void chooseImageButton();
    /// The picture of the file for every selected graphic, as one step; an alert when the file
    /// holds no picture the program reads.
    void putChosenImage(const QString& path);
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
    // Only named here, so its fields can change without touching this header. The full definition
    // must come before the code that defines or calls makeBody, which returns it by value. Since
    // makeBody is static and has no controller to write to, the m_ pointers have to be filled in
    // by a non-static method.
    struct Made;
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    // Unlike enableGraphicsControls, this is no override, so the base class cannot reach it and
    // its calls have to come from this class.
    void enableSubControls(bool enable);
    // Both arguments are plain bools, so swapping them compiles without complaint; keep to the
    // order manual, then okToScale.
    void setManualControlAvailability(bool manual, bool okToScale);
    void clearControls();
    void setupFormatters();
    double fieldMillimetres(const PWNumberField& field) const;
    // The cached value comes in by copy and the method is const, so it cannot update the
    // controller's float. A caller that wants the stepped value remembered must store the result
    // itself, narrowing it from double to float.
    double stepMillimetres(PWNumberField& field, float cached) const;
    // One routine can serve both width and height scale, because the getter, cache, slider and
    // field are all passed in. The getter's bool is separate from the value it writes through its
    // double reference. It is a plain function pointer, so a lambda passed here must capture
    // nothing.
    void loadScale(bool (*getter)(const SelectionManager_IF&, double&), const SelectionManager_IF& selection,
                   float& cached, QSlider& slider, PWNumberField& field);
    void loadPreview(const SelectionManager_IF& selection);

    // Raw pointers that own nothing: the body leaves makePaletteBody in a unique_ptr, so its
    // ownership goes to the caller. Each pointer is good only while its control exists. A new
    // control needs its pointer here, set when the body is made, and an accessor above.
    PWTriStateSwitch* m_EnableImage = nullptr;
    QPushButton* m_ChooseImageControl = nullptr;
    QLabel* m_ImageViewControl = nullptr;
    QLineEdit* m_ImageTypeTextControl = nullptr;
    QLineEdit* m_ImageSizeTextControl = nullptr;
    QLineEdit* m_ImageSourceDPITextControl = nullptr;
    QComboBox* m_ImageUserDPIControl = nullptr;
    QSlider* m_ImageOpacitySliderControl = nullptr;
    PWNumberField* m_ImageOpacityTextControl = nullptr;
    QComboBox* m_ImageFillTypeControl = nullptr;
    QComboBox* m_ImageAlignTypeControl = nullptr;
    PWTriStateSwitch* m_ImageHFlipControl = nullptr;
    PWTriStateSwitch* m_ImageVFlipControl = nullptr;
    PWNumberField* m_XPositionTextControl = nullptr;
    PWStepper* m_XPositionStepperControl = nullptr;
    PWNumberField* m_YPositionTextControl = nullptr;
    PWStepper* m_YPositionStepperControl = nullptr;
    QSlider* m_AngleSliderControl = nullptr;
    PWNumberField* m_AngleTextControl = nullptr;
    PWStepper* m_AngleStepperControl = nullptr;
    PWTriStateSwitch* m_ConstrainSizeButtonControl = nullptr;
    PWNumberField* m_WidthTextControl = nullptr;
    PWStepper* m_WidthStepperControl = nullptr;
    PWNumberField* m_HeightTextControl = nullptr;
    PWStepper* m_HeightStepperControl = nullptr;
    QSlider* m_WidthScaleSliderControl = nullptr;
    PWNumberField* m_WidthScaleTextControl = nullptr;
    PWStepper* m_WidthScaleStepperControl = nullptr;
    QSlider* m_HeightScaleSliderControl = nullptr;
    PWNumberField* m_HeightScaleTextControl = nullptr;
    PWStepper* m_HeightScaleStepperControl = nullptr;
    QPushButton* m_ResetSizeButtonControl = nullptr;

    // Zero is only the starting value and says nothing about a graphic until a load has run. Scale
    // getters deliver doubles but the cache is float, so a scale of 0.1 is kept as about
    // 0.1000000015 and does not compare equal to the double 0.1.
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
