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
    PWTriStateSwitch& enableStroke() const { return *m_EnableStroke; }
    QComboBox& typeControl() const { return *m_TypeControl; }
    QComboBox& joinStyleControl() const { return *m_JoinStyleControl; }
    QComboBox& endStyleFirstControl() const { return *m_EndStyleFirstControl; }
    QComboBox& endStyleLastControl() const { return *m_EndStyleLastControl; }
    QSlider& widthSliderControl() const { return *m_WidthSliderControl; }
    PWNumberField& widthTextControl() const { return *m_WidthTextControl; }
    PWStepper& widthStepperControl() const { return *m_WidthStepperControl; }
    PWColourWell& colourControl() const { return *m_ColourControl; }
    QSlider& opacitySliderControl() const { return *m_OpacitySliderControl; }
    PWNumberField& opacityTextControl() const { return *m_OpacityTextControl; }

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
    StrokePaletteController(Made made, QObject* parent);
    static Made makeBody();

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    void enableSubControls(bool enable);
    void clearControls();
    void sendOpacity(int percent);

    PWTriStateSwitch* m_EnableStroke;
    QComboBox* m_TypeControl;
    QComboBox* m_JoinStyleControl;
    QComboBox* m_EndStyleFirstControl;
    QComboBox* m_EndStyleLastControl;
    QSlider* m_WidthSliderControl;
    PWNumberField* m_WidthTextControl;
    PWStepper* m_WidthStepperControl;
    PWColourWell* m_ColourControl;
    QSlider* m_OpacitySliderControl;
    PWNumberField* m_OpacityTextControl;

    // The width the stepper steps from: the field may be empty while graphics differ.
    float m_StrokeWidth = 0.0F;
};

} // namespace Q7_NS
