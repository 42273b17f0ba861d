#pragma once

#include "ui/palettes/GraphicPaletteController.h"

class QSlider;

namespace Q7_NS {

class PWColourWell;
class PWNumberField;
class PWTriStateSwitch;

/// The "Shadow" inspector: the drop shadow of the selected graphics (on or off, colour, angle,
/// offset in points, blur, opacity), each change one undoable command.
class ShadowPaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Shadow";
    static constexpr const char* kOpenStateDefault = "ShadowInspectorOpen";
    /// The sliders' and fields' ranges: degrees, points, blur units, per cent.
    static constexpr int kGreatestAngle = 359;
    static constexpr int kGreatestOffset = 50;
    static constexpr int kGreatestBlur = 50;

    explicit ShadowPaletteController(QObject* parent = nullptr);
    ~ShadowPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& hasShadowControl() const { return *m_HasShadowControl; }
    PWColourWell& shadowColourControl() const { return *m_ShadowColourControl; }
    PWNumberField& shadowAngleTextControl() const { return *m_ShadowAngleTextControl; }
    QSlider& shadowAngleSliderControl() const { return *m_ShadowAngleSliderControl; }
    PWNumberField& shadowOffsetTextControl() const { return *m_ShadowOffsetTextControl; }
    QSlider& shadowOffsetSliderControl() const { return *m_ShadowOffsetSliderControl; }
    PWNumberField& shadowBlurTextControl() const { return *m_ShadowBlurTextControl; }
    QSlider& shadowBlurSliderControl() const { return *m_ShadowBlurSliderControl; }
    PWNumberField& shadowOpacityTextControl() const { return *m_ShadowOpacityTextControl; }
    QSlider& shadowOpacitySliderControl() const { return *m_ShadowOpacitySliderControl; }

public slots:
    void changeHasShadowButton();
    void changeShadowColour();
    void changeShadowAngleSlider();
    void changeShadowAngleText();
    void changeShadowOffsetText();
    void changeShadowOffsetSlider();
    void changeShadowBlurText();
    void changeShadowBlurSlider();
    void changeShadowOpacityText();
    void changeShadowOpacitySlider();

private:
    struct Made;
    ShadowPaletteController(Made made, QObject* parent);
    static Made makeBody();

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    void enableShadowSubControls(bool enable);
    void clearControls();
    void sendAngle(int degrees);
    void sendOffset(int points);
    void sendOpacity(int percent);

    PWTriStateSwitch* m_HasShadowControl;
    PWColourWell* m_ShadowColourControl;
    PWNumberField* m_ShadowAngleTextControl;
    QSlider* m_ShadowAngleSliderControl;
    PWNumberField* m_ShadowOffsetTextControl;
    QSlider* m_ShadowOffsetSliderControl;
    PWNumberField* m_ShadowBlurTextControl;
    QSlider* m_ShadowBlurSliderControl;
    PWNumberField* m_ShadowOpacityTextControl;
    QSlider* m_ShadowOpacitySliderControl;
};

} // namespace Q7_NS
