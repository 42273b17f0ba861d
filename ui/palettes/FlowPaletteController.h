/*
 * Declares the palette that edits the columns of one text frame. Its slots form two groups: the
 * receive slots refresh the fields after a change of selection or unit, and the change slots are
 * connected to the controls and send commands. The control pointers are null until makePaletteBody
 * has run, so the change slots make the body before they touch a control.
 */
#pragma once

#include "ui/palettes/GraphicPaletteController.h"

class QLabel;

namespace Q7_NS {

class BoundedLayoutContainer;
class DE_IF;
class PathLayoutContainer;
class PWNumberField;
class PWStepper;

/// The "Text Column" inspector: the number of columns, column width, gutter and inset of the
/// one selected text frame, in the working units, changed with undoable commands.
class FlowPaletteController : public GraphicPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Text Column";
    static constexpr const char* kOpenStateDefault = "FlowInspectorOpen";
    /// Bounds of the column width and gutter fields, in millimetres.
    static constexpr float kMinimumColumnWidth = 0.1F;
    // Also serves setupFormatters as the upper limit of the path fields.
    static constexpr float kMaximumColumnWidth = 10000.0F;
    static constexpr float kMinimumGutter = 0.0F;
    static constexpr float kMaximumGutter = 10000.0F;

    explicit FlowPaletteController(QObject* parent = nullptr);
    ~FlowPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWNumberField& noColumnsText() const { return madeControl(m_NoColumnsTextControl); }
    PWStepper& noColumnsStepper() const { return madeControl(m_NoColumnsStepperControl); }
    PWNumberField& columnWidthText() const { return madeControl(m_ColumnWidthTextControl); }
    PWStepper& columnWidthStepper() const { return madeControl(m_ColumnWidthStepperControl); }
    PWNumberField& gutterText() const { return madeControl(m_GutterTextControl); }
    PWStepper& gutterStepper() const { return madeControl(m_GutterStepperControl); }
    PWNumberField& insetText() const { return madeControl(m_InsetTextControl); }
    PWStepper& insetStepper() const { return madeControl(m_InsetStepperControl); }
    PWNumberField& startDistanceText() const { return madeControl(m_StartDistanceTextControl); }
    PWStepper& startDistanceStepper() const { return madeControl(m_StartDistancerStepperControl); }
    PWNumberField& endDistanceText() const { return madeControl(m_EndDistanceTextControl); }
    PWStepper& endDistanceStepper() const { return madeControl(m_EndDistanceStepperControl); }
    PWNumberField& pathLengthText() const { return madeControl(m_PathLengthTextControl); }
    QLabel* headerMessage() const { return made(m_HeaderMessage); }
    // The body is made first because makePaletteBody stores its own label in m_HeaderMessage and,
    // run later, would overwrite the one given here. The label is not taken into ownership.
    void setHeaderMessage(QLabel* message)
    {
        makePaletteBodyIfNeeded();
        m_HeaderMessage = message;
    }

public slots:
    void receivePCSelectionShapeChanged() override;
    void receivePCSelectionBoundedLCChanged() override;
    void receivePCSelectionPathLCChanged() override;
    void receiveUnitChange() override;

    void changeNoColumnsText();
    void changeNoColumnsStepper();
    void changeColumnWidthText();
    void changeColumnWidthStepper();
    void changeGutterText();
    void changeGutterStepper();
    void changeInsetText();
    void changeInsetStepper();

private:
    // Defined in the source file, where the layout code that fills it lives.
    struct Made;
    // Static, so it cannot touch the palette's members; makePaletteBody copies the pointers over.
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

    /// The one selected graphic when it is neither a group nor missing; null otherwise.
    DE_IF* selectedSingleGraphic() const;
    bool validBoundedLayoutContainer() const;
    bool validPathLayoutContainer() const;
    /// The selected graphic's text frame when the selection is valid for this palette.
    bool getSelectedBoundedLayoutContainer(BoundedLayoutContainer*& container) const;
    // Like its bounded counterpart, it writes container only when it returns true.
    bool getSelectedPathLayoutContainer(PathLayoutContainer*& container) const;

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool on) override;
    // Needs the body and an up-to-date m_CurrentUnits.
    void setupFormatters();
    void sendColumnWidth(float millimetres);
    void sendGutter(float millimetres);
    void sendInset(float millimetres);
    // Takes a plain count and raises anything below 1 to 1, unlike the three above, which take
    // millimetres.
    void sendNoColumns(int count);

    // Pointers into the body, null until makePaletteBody has run and not deleted by this class.
    // The steppers are parts of their fields.
    PWNumberField* m_NoColumnsTextControl = nullptr;
    PWStepper* m_NoColumnsStepperControl = nullptr;
    PWNumberField* m_ColumnWidthTextControl = nullptr;
    PWStepper* m_ColumnWidthStepperControl = nullptr;
    PWNumberField* m_GutterTextControl = nullptr;
    PWStepper* m_GutterStepperControl = nullptr;
    PWNumberField* m_InsetTextControl = nullptr;
    PWStepper* m_InsetStepperControl = nullptr;
    PWNumberField* m_StartDistanceTextControl = nullptr;
    PWStepper* m_StartDistancerStepperControl = nullptr;
    PWNumberField* m_EndDistanceTextControl = nullptr;
    PWStepper* m_EndDistanceStepperControl = nullptr;
    PWNumberField* m_PathLengthTextControl = nullptr;
    QLabel* m_HeaderMessage = nullptr;

    // The count a step starts from, set by a load, by typing and by stepping.
    int m_NoColumns = 1;
    // This and the next two are in working units, not millimetres. After a change of unit they
    // hold old figures until the next load.
    float m_ColumnWidth = 0.0F;
    float m_Gutter = 0.0F;
    float m_Inset = 0.0F;
    // Kept as int and cast to unsigned for the unit functions. Setting it alone changes nothing on
    // screen: setupFormatters and a load have to follow.
    int m_CurrentUnits = 0;
};

} // namespace Q7_NS
