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
    QButtonGroup& textJustifyMatrix() const { return madeControl(m_TextJustifyMatrixControl); }
    /// The alignment cell of the tag; null for another tag.
    QAbstractButton* alignmentCell(int tag) const;
    QCheckBox& enableTopOfColumn() const { return madeControl(m_EnableTopOfColumn); }
    QCheckBox& enableHyphenation() const { return madeControl(m_EnableHyphenation); }
    PWNumberField& tabstopDistText() const { return madeControl(m_TabstopDistTextControl); }
    PWStepper& tabstopDistStepper() const { return madeControl(m_TabstopDistStepperControl); }
    QSlider& spaceBeforeParaSlider() const { return madeControl(m_SpaceBeforeParaSliderControl); }
    PWNumberField& spaceBeforeParaText() const { return madeControl(m_SpaceBeforeParaTextControl); }
    PWStepper& spaceBeforeParaStepper() const { return madeControl(m_SpaceBeforeParaStepperControl); }
    QSlider& spaceAfterParaSlider() const { return madeControl(m_SpaceAfterParaSliderControl); }
    PWNumberField& spaceAfterParaText() const { return madeControl(m_SpaceAfterParaTextControl); }
    PWStepper& spaceAfterParaStepper() const { return madeControl(m_SpaceAfterParaStepperControl); }
    QSlider& lineSpaceSlider() const { return madeControl(m_LineSpaceSliderControl); }
    PWNumberField& lineSpaceText() const { return madeControl(m_LineSpaceTextControl); }
    PWStepper& lineSpaceStepper() const { return madeControl(m_LineSpaceStepperControl); }
    QComboBox& lineSpacingType() const { return madeControl(m_LineSpacingTypeControl); }
    QSlider& firstIndentSlider() const { return madeControl(m_FirstIndentSliderControl); }
    PWNumberField& firstIndentText() const { return madeControl(m_FirstIndentTextControl); }
    PWStepper& firstIndentStepper() const { return madeControl(m_FirstIndentStepperControl); }
    QSlider& leftIndentSlider() const { return madeControl(m_LeftIndentSliderControl); }
    PWNumberField& leftIndentText() const { return madeControl(m_LeftIndentTextControl); }
    PWStepper& leftIndentStepper() const { return madeControl(m_LeftIndentStepperControl); }
    QSlider& rightIndentSlider() const { return madeControl(m_RightIndentSliderControl); }
    PWNumberField& rightIndentText() const { return madeControl(m_RightIndentTextControl); }
    PWStepper& rightIndentStepper() const { return madeControl(m_RightIndentStepperControl); }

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
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;
    /// The context's state, then the text selection's, as a palette made at the start loads.
    void syncPaletteBody() override;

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

    QButtonGroup* m_TextJustifyMatrixControl = nullptr;
    QCheckBox* m_EnableTopOfColumn = nullptr;
    QCheckBox* m_EnableHyphenation = nullptr;
    PWNumberField* m_TabstopDistTextControl = nullptr;
    PWStepper* m_TabstopDistStepperControl = nullptr;
    QSlider* m_SpaceBeforeParaSliderControl = nullptr;
    PWNumberField* m_SpaceBeforeParaTextControl = nullptr;
    PWStepper* m_SpaceBeforeParaStepperControl = nullptr;
    QSlider* m_SpaceAfterParaSliderControl = nullptr;
    PWNumberField* m_SpaceAfterParaTextControl = nullptr;
    PWStepper* m_SpaceAfterParaStepperControl = nullptr;
    QSlider* m_LineSpaceSliderControl = nullptr;
    PWNumberField* m_LineSpaceTextControl = nullptr;
    PWStepper* m_LineSpaceStepperControl = nullptr;
    QComboBox* m_LineSpacingTypeControl = nullptr;
    PWNumberFormatter m_ScaledLineSpacingFormatter;
    PWNumberFormatter m_ExactLineSpacingFormatter;
    QSlider* m_FirstIndentSliderControl = nullptr;
    PWNumberField* m_FirstIndentTextControl = nullptr;
    PWStepper* m_FirstIndentStepperControl = nullptr;
    QSlider* m_LeftIndentSliderControl = nullptr;
    PWNumberField* m_LeftIndentTextControl = nullptr;
    PWStepper* m_LeftIndentStepperControl = nullptr;
    QSlider* m_RightIndentSliderControl = nullptr;
    PWNumberField* m_RightIndentTextControl = nullptr;
    PWStepper* m_RightIndentStepperControl = nullptr;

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
