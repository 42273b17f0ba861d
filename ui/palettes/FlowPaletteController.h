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
    static constexpr float kMaximumColumnWidth = 10000.0F;
    static constexpr float kMinimumGutter = 0.0F;
    static constexpr float kMaximumGutter = 10000.0F;

    explicit FlowPaletteController(QObject* parent = nullptr);
    ~FlowPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWNumberField& noColumnsText() const { return *m_NoColumnsTextControl; }
    PWStepper& noColumnsStepper() const { return *m_NoColumnsStepperControl; }
    PWNumberField& columnWidthText() const { return *m_ColumnWidthTextControl; }
    PWStepper& columnWidthStepper() const { return *m_ColumnWidthStepperControl; }
    PWNumberField& gutterText() const { return *m_GutterTextControl; }
    PWStepper& gutterStepper() const { return *m_GutterStepperControl; }
    PWNumberField& insetText() const { return *m_InsetTextControl; }
    PWStepper& insetStepper() const { return *m_InsetStepperControl; }
    PWNumberField& startDistanceText() const { return *m_StartDistanceTextControl; }
    PWStepper& startDistanceStepper() const { return *m_StartDistancerStepperControl; }
    PWNumberField& endDistanceText() const { return *m_EndDistanceTextControl; }
    PWStepper& endDistanceStepper() const { return *m_EndDistanceStepperControl; }
    PWNumberField& pathLengthText() const { return *m_PathLengthTextControl; }
    QLabel* headerMessage() const { return m_HeaderMessage; }
    void setHeaderMessage(QLabel* message) { m_HeaderMessage = message; }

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
    struct Made;
    FlowPaletteController(Made made, QObject* parent);
    static Made makeBody();

    /// The one selected graphic when it is neither a group nor missing; null otherwise.
    DE_IF* selectedSingleGraphic() const;
    bool validBoundedLayoutContainer() const;
    bool validPathLayoutContainer() const;
    /// The selected graphic's text frame when the selection is valid for this palette.
    bool getSelectedBoundedLayoutContainer(BoundedLayoutContainer*& container) const;
    bool getSelectedPathLayoutContainer(PathLayoutContainer*& container) const;

    void loadGraphicsControlValues() override;
    void enableGraphicsControls(bool on) override;
    void setupFormatters();
    void sendColumnWidth(float millimetres);
    void sendGutter(float millimetres);
    void sendInset(float millimetres);
    void sendNoColumns(int count);

    PWNumberField* m_NoColumnsTextControl;
    PWStepper* m_NoColumnsStepperControl;
    PWNumberField* m_ColumnWidthTextControl;
    PWStepper* m_ColumnWidthStepperControl;
    PWNumberField* m_GutterTextControl;
    PWStepper* m_GutterStepperControl;
    PWNumberField* m_InsetTextControl;
    PWStepper* m_InsetStepperControl;
    PWNumberField* m_StartDistanceTextControl;
    PWStepper* m_StartDistancerStepperControl;
    PWNumberField* m_EndDistanceTextControl;
    PWStepper* m_EndDistanceStepperControl;
    PWNumberField* m_PathLengthTextControl;
    QLabel* m_HeaderMessage;

    int m_NoColumns = 1;
    float m_ColumnWidth = 0.0F;
    float m_Gutter = 0.0F;
    float m_Inset = 0.0F;
    int m_CurrentUnits = 0;
};

} // namespace Q7_NS
