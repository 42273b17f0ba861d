#pragma once

#include "ui/palettes/GraphicPaletteController.h"

class QButtonGroup;
class QRadioButton;
class QSlider;

namespace Q7_NS {

class PWNumberField;
class PWStepper;
class PWTriStateSwitch;

/// The "Shape" inspector: opacity, text wrap, position, size and angle of all the selected
/// graphics at once, each change one undoable command.
class ObjectPaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    /// Button ids of the wrap-kind choice; any other id means bounding box.
    enum TextWrapCell : int { kBoundingBoxCell = 1101, kTightShapeCell = 1104 };

    static constexpr const char* kTitle = "Shape";
    static constexpr const char* kOpenStateDefault = "ObjectInspectorOpen";

    explicit ObjectPaletteController(QObject* parent = nullptr);
    ~ObjectPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    QSlider& overallOpacitySlider() const { return *m_OverallOpacitySliderControl; }
    PWNumberField& overallOpacityText() const { return *m_OverallOpacityTextControl; }
    PWTriStateSwitch& enableTextWrap() const { return *m_EnableTextWrap; }
    QButtonGroup& textWrapMatrix() const { return *m_TextWrapMatrixControl; }
    PWNumberField& textWrapSpaceText() const { return *m_TextWrapSpaceTextControl; }
    PWStepper& textWrapSpaceStepper() const { return *m_TextWrapSpaceStepperControl; }
    PWNumberField& xPositionText() const { return *m_XPositionTextControl; }
    PWStepper& xPositionStepper() const { return *m_XPositionStepperControl; }
    PWNumberField& yPositionText() const { return *m_YPositionTextControl; }
    PWStepper& yPositionStepper() const { return *m_YPositionStepperControl; }
    PWNumberField& widthText() const { return *m_WidthTextControl; }
    PWStepper& widthStepper() const { return *m_WidthStepperControl; }
    PWNumberField& heightText() const { return *m_HeightTextControl; }
    PWStepper& heightStepper() const { return *m_HeightStepperControl; }
    PWNumberField& angleText() const { return *m_AngleTextControl; }
    QSlider& angleSlider() const { return *m_AngleSliderControl; }
    /// The id of the checked wrap-kind button, -1 when none is.
    int selectedTextWrapCell() const;

public slots:
    void receivePCSelectionShapeChanged() override;
    void receivePCSelectionLocationChanged() override;
    void receiveUnitChange() override;

    void changeOverallOpacitySlider();
    void changeOverallOpacityText();
    void changeEnableTextWrap();
    void changeTextWrapMatrix();
    void changeTextWrapSpaceText();
    void changeTextWrapSpaceStepper();
    void changeXPositionText();
    void changeXPositionStepper();
    void changeYPositionText();
    void changeYPositionStepper();
    void changeWidthText();
    void changeWidthStepper();
    void changeHeightText();
    void changeHeightStepper();
    void changeAngleText();
    void changeAngleSlider();

private:
    struct Made;
    ObjectPaletteController(Made made, QObject* parent);
    static Made makeBody();

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    void enableTextWrapSubControls(bool enable);
    void clearControls();
    void clearTextWrapSubControls();
    void setupFormatters();
    void sendOpacity(int percent);
    /// The typed length of a field, in millimetres.
    double fieldMillimetres(const PWNumberField& field) const;
    /// A step of a length field from its cached value, in millimetres, kept within its bounds.
    double stepMillimetres(PWNumberField& field, float cached) const;

    QSlider* m_OverallOpacitySliderControl;
    PWNumberField* m_OverallOpacityTextControl;
    PWTriStateSwitch* m_EnableTextWrap;
    QButtonGroup* m_TextWrapMatrixControl;
    PWNumberField* m_TextWrapSpaceTextControl;
    PWStepper* m_TextWrapSpaceStepperControl;
    PWNumberField* m_XPositionTextControl;
    PWStepper* m_XPositionStepperControl;
    PWNumberField* m_YPositionTextControl;
    PWStepper* m_YPositionStepperControl;
    PWNumberField* m_WidthTextControl;
    PWStepper* m_WidthStepperControl;
    PWNumberField* m_HeightTextControl;
    PWStepper* m_HeightStepperControl;
    PWNumberField* m_AngleTextControl;
    QSlider* m_AngleSliderControl;

    float m_TextWrapSpace = 0.0F;
    float m_XPos = 0.0F;
    float m_YPos = 0.0F;
    float m_Width = 0.0F;
    float m_Height = 0.0F;
    unsigned m_CurrentUnits = 0;
};

} // namespace Q7_NS
