#pragma once

#include "ui/palettes/GraphicPaletteController.h"

class QComboBox;
class QSlider;

namespace Q7_NS {

class PWColourWell;
class PWNumberField;
class PWStepper;
class PWTriStateSwitch;

/// The "Stroke" inspector: the outline of the selected graphics (on or off, line style, join,
/// line ends, width in points, colour, opacity), each change one undoable command.
class StrokePaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Stroke";
    static constexpr const char* kOpenStateDefault = "StrokeInspectorOpen";
    /// The field's bounds in points; the logarithmic slider needs a positive least width.
    static constexpr double kLeastWidthPoints = 0.1;
    static constexpr double kGreatestWidthPoints = 100.0;
    static constexpr double kWidthStepPoints = 0.5;

    explicit StrokePaletteController(QObject* parent = nullptr);
    ~StrokePaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& enableStroke() const { return madeControl(m_EnableStroke); }
    QComboBox& typeControl() const { return madeControl(m_TypeControl); }
    QComboBox& joinStyleControl() const { return madeControl(m_JoinStyleControl); }
    QComboBox& endStyleFirstControl() const { return madeControl(m_EndStyleFirstControl); }
    QComboBox& endStyleLastControl() const { return madeControl(m_EndStyleLastControl); }
    QSlider& widthSliderControl() const { return madeControl(m_WidthSliderControl); }
    PWNumberField& widthTextControl() const { return madeControl(m_WidthTextControl); }
    PWStepper& widthStepperControl() const { return madeControl(m_WidthStepperControl); }
    PWColourWell& colourControl() const { return madeControl(m_ColourControl); }
    QSlider& opacitySliderControl() const { return madeControl(m_OpacitySliderControl); }
    PWNumberField& opacityTextControl() const { return madeControl(m_OpacityTextControl); }

public slots:
    void changeEnableStroke();
    void changeType();
    void changeJoinStyle();
    void changeFirstEndStyle();
    void changeLastEndStyle();
    void changeWidthSlider();
    void changeWidthText();
    void changeWidthStepper();
    void changeColour();
    void changeOpacitySlider();
    void changeOpacityText();

private:
    struct Made;
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    void enableSubControls(bool enable);
    void clearControls();
    void sendOpacity(int percent);

    PWTriStateSwitch* m_EnableStroke = nullptr;
    QComboBox* m_TypeControl = nullptr;
    QComboBox* m_JoinStyleControl = nullptr;
    QComboBox* m_EndStyleFirstControl = nullptr;
    QComboBox* m_EndStyleLastControl = nullptr;
    QSlider* m_WidthSliderControl = nullptr;
    PWNumberField* m_WidthTextControl = nullptr;
    PWStepper* m_WidthStepperControl = nullptr;
    PWColourWell* m_ColourControl = nullptr;
    QSlider* m_OpacitySliderControl = nullptr;
    PWNumberField* m_OpacityTextControl = nullptr;

    // The width the stepper steps from: the field may be empty while graphics differ.
    float m_StrokeWidth = 0.0F;
};

} // namespace Q7_NS
