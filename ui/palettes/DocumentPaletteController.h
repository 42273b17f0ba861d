#pragma once

#include "ui/palettes/AppManPaletteController.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Q7_NS {

class Document;
class PWNumberField;
class PWStepper;

/// The "Document" inspector: the page size of the current document, and its margins, bleed,
/// cut marks, grid, title and author, each change an undoable command.
class DocumentPaletteController : public AppManPaletteController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Document";
    static constexpr const char* kOpenStateDefault = "DocInspectorOpen";

    explicit DocumentPaletteController(QObject* parent = nullptr);
    ~DocumentPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    QPushButton& pageSizeButton() const { return *m_PageSizeButton; }
    QLabel& pageSizeText() const { return *m_PageSizeText; }
    QLabel& leftMarginLabel() const { return *m_LeftMarginLabel; }
    PWNumberField& leftMarginText() const { return *m_LeftMarginText; }
    PWStepper& leftMarginStepper() const { return *m_LeftMarginStepper; }
    QLabel& rightMarginLabel() const { return *m_RightMarginLabel; }
    PWNumberField& rightMarginText() const { return *m_RightMarginText; }
    PWStepper& rightMarginStepper() const { return *m_RightMarginStepper; }
    PWNumberField& topMarginText() const { return *m_TopMarginText; }
    PWStepper& topMarginStepper() const { return *m_TopMarginStepper; }
    PWNumberField& bottomMarginText() const { return *m_BottomMarginText; }
    PWStepper& bottomMarginStepper() const { return *m_BottomMarginStepper; }
    QCheckBox& useBleedSwitch() const { return *m_UseBleedSwitch; }
    QLabel& leftBleedLabel() const { return *m_LeftBleedLabel; }
    PWNumberField& leftBleedText() const { return *m_LeftBleedText; }
    PWStepper& leftBleedStepper() const { return *m_LeftBleedStepper; }
    QLabel& rightBleedLabel() const { return *m_RightBleedLabel; }
    PWNumberField& rightBleedText() const { return *m_RightBleedText; }
    PWStepper& rightBleedStepper() const { return *m_RightBleedStepper; }
    PWNumberField& topBleedText() const { return *m_TopBleedText; }
    PWStepper& topBleedStepper() const { return *m_TopBleedStepper; }
    PWNumberField& bottomBleedText() const { return *m_BottomBleedText; }
    PWStepper& bottomBleedStepper() const { return *m_BottomBleedStepper; }
    QCheckBox& useCutMarksSwitch() const { return *m_UseCutMarksSwitch; }
    PWNumberField& cutMarkLengthText() const { return *m_CutMarkLengthText; }
    PWStepper& cutMarkLengthStepper() const { return *m_CutMarkLengthStepper; }
    PWNumberField& horizGridSpaceText() const { return *m_HorizGridSpaceTextControl; }
    PWStepper& horizGridSpaceStepper() const { return *m_HorizGridSpaceStepperControl; }
    PWNumberField& vertGridSpaceText() const { return *m_VertGridSpaceTextControl; }
    PWStepper& vertGridSpaceStepper() const { return *m_VertGridSpaceStepperControl; }
    PWNumberField& gridLineFreqText() const { return *m_GridLineFreqTextControl; }
    PWStepper& gridLineFreqStepper() const { return *m_GridLineFreqStepperControl; }
    QComboBox& gridAnchorPoint() const { return *m_GridAnchorPointControl; }
    QLineEdit& titleText() const { return *m_Title; }
    QLineEdit& authorText() const { return *m_Author; }
    int currentUnits() const { return m_CurrentUnits; }

public slots:
    void processPCChange() override;
    void receivePCDocumentPageSizeChange() override;
    void receivePCDocumentMarginChange() override;
    void receivePCDocumentBleedChange() override;
    void receivePCDocumentGridChange() override;
    void receiveUnitChange() override;

    void clickPageSizeButton() {}
    void changeLeftMarginText();
    void changeLeftMarginStepper();
    void changeRightMarginText();
    void changeRightMarginStepper();
    void changeTopMarginText();
    void changeTopMarginStepper();
    void changeBottomMarginText();
    void changeBottomMarginStepper();
    void changeUseBleedSwitch();
    void changeTopBleedText();
    void changeTopBleedStepper();
    void changeBottomBleedText();
    void changeBottomBleedStepper();
    void changeLeftBleedText();
    void changeLeftBleedStepper();
    void changeRightBleedText();
    void changeRightBleedStepper();
    void changeUseCutMarksSwitch();
    void changeCutMarkLengthText();
    void changeCutMarkLengthStepper();
    void changeHorizGridSpaceText();
    void changeHorizGridSpaceStepper();
    void changeVertGridSpaceText();
    void changeVertGridSpaceStepper();
    void changeGridLineFreqText();
    void changeGridLineFreqStepper();
    void changeGridAnchorPoint() {}
    void changeTitleText();
    void changeAuthorText();

private:
    struct Made;
    DocumentPaletteController(Made made, QObject* parent);
    static Made makeBody();

    class DocumentListener;

    void setupFormatters();
    void loadControlValues();
    void enableControls(bool flag);
    void enableBleedControls(bool flag);
    void clearControls();
    /// The title and author shown again unless the user is typing in them: no group
    /// notification tells of them, so the palette hears the document's commands instead.
    void loadInfoFields();

    /// The context's document; null while no context is current.
    Document* currentDocument() const;
    /// The document the controls were loaded from, which the handlers change: the context's,
    /// until another context becomes current. Null while there is none or once it is gone.
    Document* shownDocument() const;
    /// Commits what the user typed and did not finish, to the document shown.
    void finishEditing();
    /// A typed length in millimetres.
    double typedMillimetres(const PWNumberField& field) const;
    /// The field's value after its stepper's waiting step, in millimetres.
    double steppedMillimetres(PWNumberField& field) const;
    /// A grid spacing typed below its field's least value counts as that value.
    double typedGridSpacing(const PWNumberField& field) const;
    /// Sends the command to the document when it changes the value; otherwise the fields show
    /// the stored values again (a typed value may have been moved into bounds).
    template <class Command>
    void sendIfChanged(Document& document, const typename Command::Value& current, typename Command::Value value);

    QPushButton* m_PageSizeButton;
    QLabel* m_PageSizeText;
    QLabel* m_LeftMarginLabel;
    PWNumberField* m_LeftMarginText;
    PWStepper* m_LeftMarginStepper;
    QLabel* m_RightMarginLabel;
    PWNumberField* m_RightMarginText;
    PWStepper* m_RightMarginStepper;
    PWNumberField* m_TopMarginText;
    PWStepper* m_TopMarginStepper;
    PWNumberField* m_BottomMarginText;
    PWStepper* m_BottomMarginStepper;
    QCheckBox* m_UseBleedSwitch;
    QLabel* m_LeftBleedLabel;
    PWNumberField* m_LeftBleedText;
    PWStepper* m_LeftBleedStepper;
    QLabel* m_RightBleedLabel;
    PWNumberField* m_RightBleedText;
    PWStepper* m_RightBleedStepper;
    PWNumberField* m_TopBleedText;
    PWStepper* m_TopBleedStepper;
    PWNumberField* m_BottomBleedText;
    PWStepper* m_BottomBleedStepper;
    QCheckBox* m_UseCutMarksSwitch;
    PWNumberField* m_CutMarkLengthText;
    PWStepper* m_CutMarkLengthStepper;
    PWNumberField* m_HorizGridSpaceTextControl;
    PWStepper* m_HorizGridSpaceStepperControl;
    PWNumberField* m_VertGridSpaceTextControl;
    PWStepper* m_VertGridSpaceStepperControl;
    PWNumberField* m_GridLineFreqTextControl;
    PWStepper* m_GridLineFreqStepperControl;
    QComboBox* m_GridAnchorPointControl;
    QLineEdit* m_Title;
    QLineEdit* m_Author;
    int m_CurrentUnits = 0;

    std::unique_ptr<DocumentListener> m_DocumentListener;
};

} // namespace Q7_NS
