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
    PWTriStateSwitch& enableCorners() const { return *m_EnableCorners; }
    /// The type button of a fillet type 0 to 7.
    QToolButton& cornerButton(int type) const { return *m_CornerButtons.at(static_cast<std::size_t>(type)); }
    QLabel& roundCornerName() const { return *m_RoundCornerName; }
    QLabel& straightCornerName() const { return *m_StraightCornerName; }
    QLabel& loopCornerName() const { return *m_LoopCornerName; }
    QSlider& smoothSlider() const { return *m_SmoothSlider; }
    /// The per cent (0) and exact (1) segments of the unit chooser.
    QToolButton& unitSegment(int segment) const { return *m_UnitSegments.at(static_cast<std::size_t>(segment)); }
    QWidget& unitTypeChooser() const { return *m_UnitTypeChooser; }
    /// The selected segment of the unit chooser; -1 when none is.
    int selectedUnitSegment() const;
    PWNumberField& filletSizeText() const { return *m_FilletSizeText; }
    PWStepper& filletSizeStepper() const { return *m_FilletSizeStepper; }
    QSlider& filletSizeSlider() const { return *m_FilletSizeSlider; }
    PWTriStateSwitch& enableMatchAllToSmallest() const { return *m_EnableMatchAllToSmallest; }
    /// The toggle of an angle range bit 0 to 5.
    QToolButton& angleButton(int bit) const { return *m_AngleButtons.at(static_cast<std::size_t>(bit)); }

    int currentCachedUnits() const { return m_CurrentCachedUnits; }
    double currentCachedSize() const { return m_CurrentCachedSize; }
    double currentCachedMaxPercentSize() const { return m_CurrentCachedMaxPercentSize; }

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
    CornerPaletteController(Made made, QObject* parent);
    static Made makeBody();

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

    PWTriStateSwitch* m_EnableCorners;
    std::array<QToolButton*, 8> m_CornerButtons;
    QLabel* m_RoundCornerName;
    QLabel* m_StraightCornerName;
    QLabel* m_LoopCornerName;
    QSlider* m_SmoothSlider;
    QWidget* m_UnitTypeChooser;
    std::array<QToolButton*, 2> m_UnitSegments;
    PWNumberField* m_FilletSizeText;
    PWStepper* m_FilletSizeStepper;
    QSlider* m_FilletSizeSlider;
    PWTriStateSwitch* m_EnableMatchAllToSmallest;
    PWNumberFormatter m_PercentSizeFormatter;
    PWNumberFormatter m_ExactSizeFormatter;
    std::array<QToolButton*, 6> m_AngleButtons;
};

} // namespace Q7_NS
