#pragma once

#include "ui/palettes/AppManPaletteController.h"
#include "ui/widgets/PWNumberFormatter.h"

#include <cstdint>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSlider;

namespace Q7_NS {

class PWNumberField;
class PWStepper;
class TextStyleAccessor;

/// The "Paragraph" inspector: alignment, top of container, hyphenation, tab stop, spacing,
/// line spacing and indents of the paragraphs the text selection or caret touches, changed
/// with undoable paragraph commands.
class ParagraphPaletteController : public AppManPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Paragraph";
    static constexpr const char* kOpenStateDefault = "ParaInspectorOpen";
    /// Tags of the alignment cells, in the order of the alignment menu.
    static constexpr int kFirstAlignmentTag = 1000;
    static constexpr int kLastAlignmentTag = 1006;
    /// Items of the line-spacing kind pop-up.
    enum LineSpacingItem : int { kAutoItem = 0, kMultipleItem = 1, kExactItem = 2 };
    /// Bounds of the fields the palette fixes, in millimetres.
    static constexpr float kMinimumTabStop = 1.0F;
    static constexpr float kMaximumTabStop = 100.0F;
    static constexpr float kMinimumIndent = 0.0F;
    static constexpr float kMaximumIndent = 500.0F;

    explicit ParagraphPaletteController(QObject* parent = nullptr);
    ~ParagraphPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    QButtonGroup& textJustifyMatrix() const { return *m_TextJustifyMatrixControl; }
    /// The alignment cell of the tag; null for another tag.
    QAbstractButton* alignmentCell(int tag) const;
    QCheckBox& enableTopOfColumn() const { return *m_EnableTopOfColumn; }
    QCheckBox& enableHyphenation() const { return *m_EnableHyphenation; }
    PWNumberField& tabstopDistText() const { return *m_TabstopDistTextControl; }
    PWStepper& tabstopDistStepper() const { return *m_TabstopDistStepperControl; }
    QSlider& spaceBeforeParaSlider() const { return *m_SpaceBeforeParaSliderControl; }
    PWNumberField& spaceBeforeParaText() const { return *m_SpaceBeforeParaTextControl; }
    PWStepper& spaceBeforeParaStepper() const { return *m_SpaceBeforeParaStepperControl; }
    QSlider& spaceAfterParaSlider() const { return *m_SpaceAfterParaSliderControl; }
    PWNumberField& spaceAfterParaText() const { return *m_SpaceAfterParaTextControl; }
    PWStepper& spaceAfterParaStepper() const { return *m_SpaceAfterParaStepperControl; }
    QSlider& lineSpaceSlider() const { return *m_LineSpaceSliderControl; }
    PWNumberField& lineSpaceText() const { return *m_LineSpaceTextControl; }
    PWStepper& lineSpaceStepper() const { return *m_LineSpaceStepperControl; }
    QComboBox& lineSpacingType() const { return *m_LineSpacingTypeControl; }
    QSlider& firstIndentSlider() const { return *m_FirstIndentSliderControl; }
    PWNumberField& firstIndentText() const { return *m_FirstIndentTextControl; }
    PWStepper& firstIndentStepper() const { return *m_FirstIndentStepperControl; }
    QSlider& leftIndentSlider() const { return *m_LeftIndentSliderControl; }
    PWNumberField& leftIndentText() const { return *m_LeftIndentTextControl; }
    PWStepper& leftIndentStepper() const { return *m_LeftIndentStepperControl; }
    QSlider& rightIndentSlider() const { return *m_RightIndentSliderControl; }
    PWNumberField& rightIndentText() const { return *m_RightIndentTextControl; }
    PWStepper& rightIndentStepper() const { return *m_RightIndentStepperControl; }

    /// A line spacing as shown (a multiple, or points) in the stored form of the current kind:
    /// per cent for multiples (one decimal kept), tenths of a point otherwise, within 16 bits.
    int convertLocalLineSpacingToQ7(float localValue) const;

public slots:
    void processPCChange() override;
    void receivePCSelectionChanged() override;
    void receiveUnitChange() override;

    void changeTextAlignOrJustify();
    void changeEnableTopOfColumn();
    void changeEnableHyphenation();
    void changeTabstopDistText();
    void changeTabstopDistStepper();
    void changeSpaceBeforeParaSlider();
    void changeSpaceBeforeParaText();
    void changeSpaceBeforeParaStepper();
    void changeSpaceAfterParaSlider();
    void changeSpaceAfterParaText();
    void changeSpaceAfterParaStepper();
    void changeLineSpaceText();
    void changeLineSpaceSlider();
    void changeLineSpaceStepper();
    void changeLineSpacePopup();
    void changeFirstIndentSlider();
    void changeFirstIndentText();
    void changeFirstIndentStepper();
    void changeLeftIndentSlider();
    void changeLeftIndentText();
    void changeLeftIndentStepper();
    void changeRightIndentSlider();
    void changeRightIndentText();
    void changeRightIndentStepper();

private:
    struct Made;
    ParagraphPaletteController(Made made, QObject* parent);
    static Made makeBody();

    /// The context has a text selection; a caret is enough.
    bool hasTextSelection() const;
    /// The current context's summary of its text selection, brought up to date; null without
    /// a context that keeps one.
    TextStyleAccessor* textStyleSummary() const;
    void loadTextControlValues();
    void enableTextControls(bool on);
    void clearControls();
    void setupFormatters();
    /// Sends one command per click or key step, and one when a drag lets go of the knob.
    void connectSlider(QSlider& slider, void (ParagraphPaletteController::*action)());
    /// The unit's factor from millimetres (row 0 of the conversion table).
    double millimetresToCurrentUnits(double millimetres) const;
    float typedMillimetres(const PWNumberField& field) const;
    void sendLineSpacing(int value, int type);

    QButtonGroup* m_TextJustifyMatrixControl;
    QCheckBox* m_EnableTopOfColumn;
    QCheckBox* m_EnableHyphenation;
    PWNumberField* m_TabstopDistTextControl;
    PWStepper* m_TabstopDistStepperControl;
    QSlider* m_SpaceBeforeParaSliderControl;
    PWNumberField* m_SpaceBeforeParaTextControl;
    PWStepper* m_SpaceBeforeParaStepperControl;
    QSlider* m_SpaceAfterParaSliderControl;
    PWNumberField* m_SpaceAfterParaTextControl;
    PWStepper* m_SpaceAfterParaStepperControl;
    QSlider* m_LineSpaceSliderControl;
    PWNumberField* m_LineSpaceTextControl;
    PWStepper* m_LineSpaceStepperControl;
    QComboBox* m_LineSpacingTypeControl;
    PWNumberFormatter m_ScaledLineSpacingFormatter;
    PWNumberFormatter m_ExactLineSpacingFormatter;
    QSlider* m_FirstIndentSliderControl;
    PWNumberField* m_FirstIndentTextControl;
    PWStepper* m_FirstIndentStepperControl;
    QSlider* m_LeftIndentSliderControl;
    PWNumberField* m_LeftIndentTextControl;
    PWStepper* m_LeftIndentStepperControl;
    QSlider* m_RightIndentSliderControl;
    PWNumberField* m_RightIndentTextControl;
    PWStepper* m_RightIndentStepperControl;

    float m_TabStopDist = 0.0F;
    float m_FirstIndent = 0.0F;
    float m_LeftIndent = 0.0F;
    float m_RightIndent = 0.0F;
    int m_SpaceBeforeParaInPoints = 0;
    int m_SpaceAfterParaInPoints = 0;
    float m_SingleLineSpacingInPoints = 0.0F;
    float m_CurrentLocalLineSpacing = 1.0F;
    int m_CurrentLineSpacingType = 2;
    int m_CurrentUnits = 0;
};

} // namespace Q7_NS
