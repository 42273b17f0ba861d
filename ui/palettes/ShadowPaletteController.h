/*
 * Declares the palette that shows and edits the shadow of the selected graphics. The base class
 * drives it through the private overrides, which build the body, load the values and enable the
 * controls; the public slots carry the user's edits the other way. The body is made late, so the
 * control pointers start out null.
 */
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
    // Handed to finishGraphicSetUp together with the title, as the name for the open state;
    // changing the text would lose touch with any state kept under it.
    static constexpr const char* kOpenStateDefault = "ShadowInspectorOpen";
    /// The sliders' and fields' ranges: degrees, points, blur units, per cent.
    static constexpr int kGreatestAngle = 359;
    // Serves as the maximum of both the slider and the field, so the two cannot drift apart.
    static constexpr int kGreatestOffset = 50;
    static constexpr int kGreatestBlur = 50;

    explicit ShadowPaletteController(QObject* parent = nullptr);
    ~ShadowPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& hasShadowControl() const { return madeControl(m_HasShadowControl); }
    // Like its neighbours, goes through madeControl because the pointer itself may still be null.
    PWColourWell& shadowColourControl() const { return madeControl(m_ShadowColourControl); }
    PWNumberField& shadowAngleTextControl() const { return madeControl(m_ShadowAngleTextControl); }
    QSlider& shadowAngleSliderControl() const { return madeControl(m_ShadowAngleSliderControl); }
    PWNumberField& shadowOffsetTextControl() const { return madeControl(m_ShadowOffsetTextControl); }
    QSlider& shadowOffsetSliderControl() const { return madeControl(m_ShadowOffsetSliderControl); }
    PWNumberField& shadowBlurTextControl() const { return madeControl(m_ShadowBlurTextControl); }
    QSlider& shadowBlurSliderControl() const { return madeControl(m_ShadowBlurSliderControl); }
    PWNumberField& shadowOpacityTextControl() const { return madeControl(m_ShadowOpacityTextControl); }
    QSlider& shadowOpacitySliderControl() const { return madeControl(m_ShadowOpacitySliderControl); }

public slots:
    // Ignores the checkbox's own state and works out the new one from the selection; does nothing
    // when no graphics are selected.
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
    // Carries the new body and its controls from the static makeBody, which has no object to store
    // them in, to makePaletteBody.
    struct Made;
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool enable) override;
    void enableShadowSubControls(bool enable);
    void clearControls();
    void sendAngle(int degrees);
    void sendOffset(int points);
    // Negative values are raised to 0 before conversion to alpha.
    void sendOpacity(int percent);

    // These pointers do not own their widgets; makePaletteBody sets them all together and hands
    // the body to its caller.
    PWTriStateSwitch* m_HasShadowControl = nullptr;
    PWColourWell* m_ShadowColourControl = nullptr;
    PWNumberField* m_ShadowAngleTextControl = nullptr;
    QSlider* m_ShadowAngleSliderControl = nullptr;
    PWNumberField* m_ShadowOffsetTextControl = nullptr;
    QSlider* m_ShadowOffsetSliderControl = nullptr;
    PWNumberField* m_ShadowBlurTextControl = nullptr;
    QSlider* m_ShadowBlurSliderControl = nullptr;
    PWNumberField* m_ShadowOpacityTextControl = nullptr;
    QSlider* m_ShadowOpacitySliderControl = nullptr;
};

} // namespace Q7_NS
