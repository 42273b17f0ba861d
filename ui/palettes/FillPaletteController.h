#pragma once

#include "ui/palettes/GraphicPaletteController.h"

class QComboBox;
class QRadioButton;
class QSlider;

namespace Q7_NS {

class PWColourWell;
class PWNumberField;
class PWTriStateSwitch;

/// The "Fill" inspector: whether the selected graphics are filled, flat or with a two-colour
/// gradient, the colours, opacities, gradient type and angle, each change one undoable command.
class FillPaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    /// The fill type codes of the graphic style, which are the radio buttons' tags.
    enum FillType : int { kFlatFill = 0, kGradientFill = 1 };
    /// The gradient type codes, which are the pop-up's item indices.
    enum GradType : int { kLinearGradient = 0, kRadialGradient = 1 };

    static constexpr const char* kTitle = "Fill";
    static constexpr const char* kOpenStateDefault = "FillInspectorOpen";

    explicit FillPaletteController(QObject* parent = nullptr);
    ~FillPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& enableFill() const { return madeControl(m_EnableFill); }
    QRadioButton& flatFillRadio() const { return madeControl(m_FlatFillRadioControl); }
    QRadioButton& gradFillRadio() const { return madeControl(m_GradFillRadioControl); }
    PWColourWell& flatColour() const { return madeControl(m_FlatColourControl); }
    QSlider& flatOpacitySlider() const { return madeControl(m_FlatFillOpacitySliderControl); }
    PWNumberField& flatOpacityText() const { return madeControl(m_FlatFillOpacityTextControl); }
    PWColourWell& primaryColour() const { return madeControl(m_GradPrimaryColourControl); }
    QSlider& primaryOpacitySlider() const { return madeControl(m_GradPrimaryOpacitySliderControl); }
    PWNumberField& primaryOpacityText() const { return madeControl(m_GradPrimaryOpacityTextControl); }
    PWColourWell& secondaryColour() const { return madeControl(m_GradSecondaryColourControl); }
    QSlider& secondaryOpacitySlider() const { return madeControl(m_GradSecondaryOpacitySliderControl); }
    PWNumberField& secondaryOpacityText() const { return madeControl(m_GradSecondaryOpacityTextControl); }
    QComboBox& gradType() const { return madeControl(m_GradTypeControl); }
    QSlider& gradAngleSlider() const { return madeControl(m_GradAngleSliderControl); }
    PWNumberField& gradAngleText() const { return madeControl(m_GradAngleTextControl); }

    /// Tag of a fill-type radio button (the code it stands for).
    static int tagOf(const QRadioButton& radio);

public slots:
    void changeEnableFill();
    void changeFillType(int tag);
    void changeFlatFillColour();
    void changeFlatFillOpacitySlider();
    void changeFlatFillOpacityText();
    void changePrimaryFillColour();
    void changePrimaryFillOpacitySlider();
    void changePrimaryFillOpacityText();
    void changeSecondaryFillColour();
    void changeSecondaryFillOpacitySlider();
    void changeSecondaryFillOpacityText();
    void changeGradType();
    void changeGradAngleSlider();
    void changeGradAngleText();

private:
    struct Made;
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

    void loadGraphicsControlValues() override;
    void selectFillButton(int fillType);
    void enableGraphicsControls(bool enable) override;
    void enableSubControls(bool enable);
    void clearControls();

    /// Connects a slider so that a drag ends in one call of the action (the field follows the
    /// knob meanwhile) and each click or key step is one call.
    void connectSlider(QSlider& slider, PWNumberField& field, void (FillPaletteController::*action)());

    PWTriStateSwitch* m_EnableFill = nullptr;
    QRadioButton* m_FlatFillRadioControl = nullptr;
    QRadioButton* m_GradFillRadioControl = nullptr;
    PWColourWell* m_FlatColourControl = nullptr;
    QSlider* m_FlatFillOpacitySliderControl = nullptr;
    PWNumberField* m_FlatFillOpacityTextControl = nullptr;
    PWColourWell* m_GradPrimaryColourControl = nullptr;
    QSlider* m_GradPrimaryOpacitySliderControl = nullptr;
    PWNumberField* m_GradPrimaryOpacityTextControl = nullptr;
    PWColourWell* m_GradSecondaryColourControl = nullptr;
    QSlider* m_GradSecondaryOpacitySliderControl = nullptr;
    PWNumberField* m_GradSecondaryOpacityTextControl = nullptr;
    QComboBox* m_GradTypeControl = nullptr;
    QSlider* m_GradAngleSliderControl = nullptr;
    PWNumberField* m_GradAngleTextControl = nullptr;
};

} // namespace Q7_NS
