#pragma once

#include "ui/palettes/AppManPaletteController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace Q7_NS {

class Document;
class PageManager;
class PWNumberField;
class PWStepper;

/// The "Page & Spread" inspector: where the user is in the document, moving, duplicating,
/// adding and removing pages or spreads, and where page numbering starts, all as undoable
/// commands.
class PagePaletteController : public AppManPaletteController {
    Q_OBJECT
public:
    /// Item tags of the where-to-add pop-up.
    enum WhereToAdd : int {
        kAddAfterCurrent = 0,
        kAddBeforeCurrent = 1,
        kAddAtEnd = 2,
        kAddSinglePageAtEnd = 3,
        kAddRightPageToLastSpread = 4,
    };
    /// Item tags of the what-to-remove pop-up.
    enum WhatToRemove : int {
        kRemoveCurrent = 0,
        kRemoveAllExceptFirst = 1,
        kRemoveRange = 2,
        kRemoveLastSinglePage = 3,
        kRemoveRightPageFromLastSpread = 4,
    };

    static constexpr const char* kTitle = "Page & Spread";
    static constexpr const char* kOpenStateDefault = "PageInspectorOpen";

    explicit PagePaletteController(QObject* parent = nullptr);
    ~PagePaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    QLabel& currentPageOrSpread() const { return *m_CurrentPageOrSpread; }
    QPushButton& moveUpButton() const { return *m_MoveUpButton; }
    QPushButton& moveDownButton() const { return *m_MoveDownButton; }
    QPushButton& duplicateButton() const { return *m_DuplicateButton; }
    QPushButton& addButton() const { return *m_AddButton; }
    QComboBox& whereToAdd() const { return *m_WhereToAdd; }
    PWNumberField& howManyText() const { return *m_HowManyText; }
    PWStepper& howManyStepper() const { return *m_HowManyStepper; }
    QCheckBox& copyCurrentSwitch() const { return *m_CopyCurrentSwitch; }
    QPushButton& removeButton() const { return *m_RemoveButton; }
    QComboBox& whatToRemove() const { return *m_WhatToRemove; }
    PWNumberField& removeFromText() const { return *m_RemoveFromText; }
    PWNumberField& removeToText() const { return *m_RemoveToText; }
    PWNumberField& startAtPageText() const { return *m_StartAtPageText; }
    PWStepper& startAtPageStepper() const { return *m_StartAtPageStepper; }
    PWNumberField& startPageNumText() const { return *m_StartPageNumText; }
    PWStepper& startPageNumStepper() const { return *m_StartPageNumStepper; }

public slots:
    void processPCChange() override;
    void receivePCCurrentPageChange() override;
    void receivePCPageContextChange() override;
    void receivePCDocumentPageNumberingChange() override;
    void receivePCDocumentPageCountChange() override;

    void clickMoveUpButton();
    void clickMoveDownButton();
    void clickDuplicateButton();
    void clickAddButton();
    void changeWhereToAdd();
    void changeHowManyStepper();
    void clickRemoveButton();
    void changeWhatToRemove();
    void changeRemoveFromText() {}
    void changeRemoveToText() {}
    void changeStartAtPageStepper();
    void changeStartAtPageText();
    void changeStartPageNumStepper();
    void changeStartPageNumText();

private:
    struct Made;
    PagePaletteController(Made made, QObject* parent);
    static Made makeBody();

    void loadControlValues();
    void clearControls();
    /// The move, duplicate, add and remove controls, the how-many field, the copy-current
    /// switch and the range fields.
    void enablePageManagementControls(bool enable);
    void enablePageNumberingControls(bool enable);

    /// The context's document and page set; null while no context is current.
    Document* currentDocument() const;
    PageManager* currentPages() const;
    /// The page controls act on the body pages only; they are off while the masters are shown.
    bool isShowingMasterPages() const;
    /// Steps a numbering field and runs the command for the new value when it changed.
    void stepNumberingField(PWNumberField& field, bool startAtPage);
    void rejectRemoval(bool facing);

    QLabel* m_CurrentPageOrSpread;
    QPushButton* m_MoveUpButton;
    QPushButton* m_MoveDownButton;
    QPushButton* m_DuplicateButton;
    QPushButton* m_AddButton;
    QComboBox* m_WhereToAdd;
    PWNumberField* m_HowManyText;
    PWStepper* m_HowManyStepper;
    QCheckBox* m_CopyCurrentSwitch;
    QPushButton* m_RemoveButton;
    QComboBox* m_WhatToRemove;
    PWNumberField* m_RemoveFromText;
    PWNumberField* m_RemoveToText;
    PWStepper* m_StartAtPageStepper;
    PWNumberField* m_StartAtPageText;
    PWStepper* m_StartPageNumStepper;
    PWNumberField* m_StartPageNumText;
};

} // namespace Q7_NS
