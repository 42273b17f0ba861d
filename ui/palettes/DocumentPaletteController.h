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
    QPushButton& pageSizeButton() const { return madeControl(m_PageSizeButton); }
    QLabel& pageSizeText() const { return madeControl(m_PageSizeText); }
    QLabel& leftMarginLabel() const { return madeControl(m_LeftMarginLabel); }
    PWNumberField& leftMarginText() const { return madeControl(m_LeftMarginText); }
    PWStepper& leftMarginStepper() const { return madeControl(m_LeftMarginStepper); }
    QLabel& rightMarginLabel() const { return madeControl(m_RightMarginLabel); }
    PWNumberField& rightMarginText() const { return madeControl(m_RightMarginText); }
    PWStepper& rightMarginStepper() const { return madeControl(m_RightMarginStepper); }
    PWNumberField& topMarginText() const { return madeControl(m_TopMarginText); }
    PWStepper& topMarginStepper() const { return madeControl(m_TopMarginStepper); }
    PWNumberField& bottomMarginText() const { return madeControl(m_BottomMarginText); }
    PWStepper& bottomMarginStepper() const { return madeControl(m_BottomMarginStepper); }
    QCheckBox& useBleedSwitch() const { return madeControl(m_UseBleedSwitch); }
    QLabel& leftBleedLabel() const { return madeControl(m_LeftBleedLabel); }
    PWNumberField& leftBleedText() const { return madeControl(m_LeftBleedText); }
    PWStepper& leftBleedStepper() const { return madeControl(m_LeftBleedStepper); }
    QLabel& rightBleedLabel() const { return madeControl(m_RightBleedLabel); }
    PWNumberField& rightBleedText() const { return madeControl(m_RightBleedText); }
    PWStepper& rightBleedStepper() const { return madeControl(m_RightBleedStepper); }
    PWNumberField& topBleedText() const { return madeControl(m_TopBleedText); }
    PWStepper& topBleedStepper() const { return madeControl(m_TopBleedStepper); }
    PWNumberField& bottomBleedText() const { return madeControl(m_BottomBleedText); }
    PWStepper& bottomBleedStepper() const { return madeControl(m_BottomBleedStepper); }
    QCheckBox& useCutMarksSwitch() const { return madeControl(m_UseCutMarksSwitch); }
    PWNumberField& cutMarkLengthText() const { return madeControl(m_CutMarkLengthText); }
    PWStepper& cutMarkLengthStepper() const { return madeControl(m_CutMarkLengthStepper); }
    PWNumberField& horizGridSpaceText() const { return madeControl(m_HorizGridSpaceTextControl); }
    PWStepper& horizGridSpaceStepper() const { return madeControl(m_HorizGridSpaceStepperControl); }
    PWNumberField& vertGridSpaceText() const { return madeControl(m_VertGridSpaceTextControl); }
    PWStepper& vertGridSpaceStepper() const { return madeControl(m_VertGridSpaceStepperControl); }
    PWNumberField& gridLineFreqText() const { return madeControl(m_GridLineFreqTextControl); }
    PWStepper& gridLineFreqStepper() const { return madeControl(m_GridLineFreqStepperControl); }
    QComboBox& gridAnchorPoint() const { return madeControl(m_GridAnchorPointControl); }
    QLineEdit& titleText() const { return madeControl(m_Title); }
    QLineEdit& authorText() const { return madeControl(m_Author); }
    int currentUnits() const { return made(m_CurrentUnits); }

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
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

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

    QPushButton* m_PageSizeButton = nullptr;
    QLabel* m_PageSizeText = nullptr;
    QLabel* m_LeftMarginLabel = nullptr;
    PWNumberField* m_LeftMarginText = nullptr;
    PWStepper* m_LeftMarginStepper = nullptr;
    QLabel* m_RightMarginLabel = nullptr;
    PWNumberField* m_RightMarginText = nullptr;
    PWStepper* m_RightMarginStepper = nullptr;
    PWNumberField* m_TopMarginText = nullptr;
    PWStepper* m_TopMarginStepper = nullptr;
    PWNumberField* m_BottomMarginText = nullptr;
    PWStepper* m_BottomMarginStepper = nullptr;
    QCheckBox* m_UseBleedSwitch = nullptr;
    QLabel* m_LeftBleedLabel = nullptr;
    PWNumberField* m_LeftBleedText = nullptr;
    PWStepper* m_LeftBleedStepper = nullptr;
    QLabel* m_RightBleedLabel = nullptr;
    PWNumberField* m_RightBleedText = nullptr;
    PWStepper* m_RightBleedStepper = nullptr;
    PWNumberField* m_TopBleedText = nullptr;
    PWStepper* m_TopBleedStepper = nullptr;
    PWNumberField* m_BottomBleedText = nullptr;
    PWStepper* m_BottomBleedStepper = nullptr;
    QCheckBox* m_UseCutMarksSwitch = nullptr;
    PWNumberField* m_CutMarkLengthText = nullptr;
    PWStepper* m_CutMarkLengthStepper = nullptr;
    PWNumberField* m_HorizGridSpaceTextControl = nullptr;
    PWStepper* m_HorizGridSpaceStepperControl = nullptr;
    PWNumberField* m_VertGridSpaceTextControl = nullptr;
    PWStepper* m_VertGridSpaceStepperControl = nullptr;
    PWNumberField* m_GridLineFreqTextControl = nullptr;
    PWStepper* m_GridLineFreqStepperControl = nullptr;
    QComboBox* m_GridAnchorPointControl = nullptr;
    QLineEdit* m_Title = nullptr;
    QLineEdit* m_Author = nullptr;
    int m_CurrentUnits = 0;

    std::unique_ptr<DocumentListener> m_DocumentListener;
};

} // namespace Q7_NS
