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
    QSlider& overallOpacitySlider() const { return madeControl(m_OverallOpacitySliderControl); }
    PWNumberField& overallOpacityText() const { return madeControl(m_OverallOpacityTextControl); }
    PWTriStateSwitch& enableTextWrap() const { return madeControl(m_EnableTextWrap); }
    QButtonGroup& textWrapMatrix() const { return madeControl(m_TextWrapMatrixControl); }
    PWNumberField& textWrapSpaceText() const { return madeControl(m_TextWrapSpaceTextControl); }
    PWStepper& textWrapSpaceStepper() const { return madeControl(m_TextWrapSpaceStepperControl); }
    PWNumberField& xPositionText() const { return madeControl(m_XPositionTextControl); }
    PWStepper& xPositionStepper() const { return madeControl(m_XPositionStepperControl); }
    PWNumberField& yPositionText() const { return madeControl(m_YPositionTextControl); }
    PWStepper& yPositionStepper() const { return madeControl(m_YPositionStepperControl); }
    PWNumberField& widthText() const { return madeControl(m_WidthTextControl); }
    PWStepper& widthStepper() const { return madeControl(m_WidthStepperControl); }
    PWNumberField& heightText() const { return madeControl(m_HeightTextControl); }
    PWStepper& heightStepper() const { return madeControl(m_HeightStepperControl); }
    PWNumberField& angleText() const { return madeControl(m_AngleTextControl); }
    QSlider& angleSlider() const { return madeControl(m_AngleSliderControl); }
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
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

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

    QSlider* m_OverallOpacitySliderControl = nullptr;
    PWNumberField* m_OverallOpacityTextControl = nullptr;
    PWTriStateSwitch* m_EnableTextWrap = nullptr;
    QButtonGroup* m_TextWrapMatrixControl = nullptr;
    PWNumberField* m_TextWrapSpaceTextControl = nullptr;
    PWStepper* m_TextWrapSpaceStepperControl = nullptr;
    PWNumberField* m_XPositionTextControl = nullptr;
    PWStepper* m_XPositionStepperControl = nullptr;
    PWNumberField* m_YPositionTextControl = nullptr;
    PWStepper* m_YPositionStepperControl = nullptr;
    PWNumberField* m_WidthTextControl = nullptr;
    PWStepper* m_WidthStepperControl = nullptr;
    PWNumberField* m_HeightTextControl = nullptr;
    PWStepper* m_HeightStepperControl = nullptr;
    PWNumberField* m_AngleTextControl = nullptr;
    QSlider* m_AngleSliderControl = nullptr;

    float m_TextWrapSpace = 0.0F;
    float m_XPos = 0.0F;
    float m_YPos = 0.0F;
    float m_Width = 0.0F;
    float m_Height = 0.0F;
    unsigned m_CurrentUnits = 0;
};

} // namespace Q7_NS
