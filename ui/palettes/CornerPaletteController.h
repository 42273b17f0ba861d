#pragma once

#include "ui/palettes/GraphicPaletteController.h"
#include "ui/widgets/PWNumberFormatter.h"

#include <array>
#include <cstdint>

class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace Q7_NS {

class PWNumberField;
class PWStepper;
class PWTriStateSwitch;

/// The "Corner" inspector: whether the selected graphics have decorated corners, and the
/// decoration's type, smoothing, size, matching and angle ranges, each change one undoable
/// command on every selected graphic.
class CornerPaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Corner";
    static constexpr const char* kOpenStateDefault = "CornerInspectorOpen";
    /// The size slider's positions; the scale is logarithmic over them.
    static constexpr int kSizeSliderSteps = 1000;
    /// The largest exact size the field, stepper and slider offer, in millimetres.
    static constexpr double kMaximumExactSize = 5000.0;

    explicit CornerPaletteController(QObject* parent = nullptr);
    ~CornerPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWTriStateSwitch& enableCorners() const { return madeControl(m_EnableCorners); }
    /// The type button of a fillet type 0 to 7.
    QToolButton& cornerButton(int type) const { return *made(m_CornerButtons).at(static_cast<std::size_t>(type)); }
    QLabel& roundCornerName() const { return madeControl(m_RoundCornerName); }
    QLabel& straightCornerName() const { return madeControl(m_StraightCornerName); }
    QLabel& loopCornerName() const { return madeControl(m_LoopCornerName); }
    QSlider& smoothSlider() const { return madeControl(m_SmoothSlider); }
    /// The per cent (0) and exact (1) segments of the unit chooser.
    QToolButton& unitSegment(int segment) const { return *made(m_UnitSegments).at(static_cast<std::size_t>(segment)); }
    QWidget& unitTypeChooser() const { return madeControl(m_UnitTypeChooser); }
    /// The selected segment of the unit chooser; -1 when none is.
    int selectedUnitSegment() const;
    PWNumberField& filletSizeText() const { return madeControl(m_FilletSizeText); }
    PWStepper& filletSizeStepper() const { return madeControl(m_FilletSizeStepper); }
    QSlider& filletSizeSlider() const { return madeControl(m_FilletSizeSlider); }
    PWTriStateSwitch& enableMatchAllToSmallest() const { return madeControl(m_EnableMatchAllToSmallest); }
    /// The toggle of an angle range bit 0 to 5.
    QToolButton& angleButton(int bit) const { return *made(m_AngleButtons).at(static_cast<std::size_t>(bit)); }

    int currentCachedUnits() const { return made(m_CurrentCachedUnits); }
    double currentCachedSize() const { return made(m_CurrentCachedSize); }
    double currentCachedMaxPercentSize() const { return made(m_CurrentCachedMaxPercentSize); }

public slots:
    void receivePCSelectionShapeChanged() override;
    void receiveUnitChange() override;

    void changeEnableFillets();
    /// The type of the button's tag.
    void filletButtonClicked(int type);
    void changeFilletSmoothSlider();
    void changeSizeUnitsSegControl();
    void changeSizeTextControl();
    void changeSizeStepper();
    void changeSizeSlider();
    void changeMatchAllToSmallestButton();
    /// The angle button of that tag, after the click toggled it.
    void angleSelectorButtonClicked(int bit);

private:
    struct Made;
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

    void loadGraphicsControlValues() override;
    void setFilletTypeSelected(int type);
    void enableGraphicsControls(bool enable) override;
    void enableSubControls(bool enable);
    void clearControls();
    void setupFormatters();
    void selectUnitSegment(int segment);
    void setSizeSliderPosition(double size, double upperBound);

    int m_CurrentCachedUnits = 0;
    int m_CurrentCachedSizeUnits = 0;
    double m_CurrentCachedSize = 0.0;
    double m_CurrentCachedMaxPercentSize = 100.0;
    uint32_t m_CurrentCachedApplyToAngleRange = 0;

    PWTriStateSwitch* m_EnableCorners = nullptr;
    std::array<QToolButton*, 8> m_CornerButtons{};
    QLabel* m_RoundCornerName = nullptr;
    QLabel* m_StraightCornerName = nullptr;
    QLabel* m_LoopCornerName = nullptr;
    QSlider* m_SmoothSlider = nullptr;
    QWidget* m_UnitTypeChooser = nullptr;
    std::array<QToolButton*, 2> m_UnitSegments{};
    PWNumberField* m_FilletSizeText = nullptr;
    PWStepper* m_FilletSizeStepper = nullptr;
    QSlider* m_FilletSizeSlider = nullptr;
    PWTriStateSwitch* m_EnableMatchAllToSmallest = nullptr;
    PWNumberFormatter m_PercentSizeFormatter;
    PWNumberFormatter m_ExactSizeFormatter;
    std::array<QToolButton*, 6> m_AngleButtons{};
};

} // namespace Q7_NS
