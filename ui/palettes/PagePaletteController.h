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
    QLabel& currentPageOrSpread() const { return madeControl(m_CurrentPageOrSpread); }
    QPushButton& moveUpButton() const { return madeControl(m_MoveUpButton); }
    QPushButton& moveDownButton() const { return madeControl(m_MoveDownButton); }
    QPushButton& duplicateButton() const { return madeControl(m_DuplicateButton); }
    QPushButton& addButton() const { return madeControl(m_AddButton); }
    QComboBox& whereToAdd() const { return madeControl(m_WhereToAdd); }
    PWNumberField& howManyText() const { return madeControl(m_HowManyText); }
    PWStepper& howManyStepper() const { return madeControl(m_HowManyStepper); }
    QCheckBox& copyCurrentSwitch() const { return madeControl(m_CopyCurrentSwitch); }
    QPushButton& removeButton() const { return madeControl(m_RemoveButton); }
    QComboBox& whatToRemove() const { return madeControl(m_WhatToRemove); }
    PWNumberField& removeFromText() const { return madeControl(m_RemoveFromText); }
    PWNumberField& removeToText() const { return madeControl(m_RemoveToText); }
    PWNumberField& startAtPageText() const { return madeControl(m_StartAtPageText); }
    PWStepper& startAtPageStepper() const { return madeControl(m_StartAtPageStepper); }
    PWNumberField& startPageNumText() const { return madeControl(m_StartPageNumText); }
    PWStepper& startPageNumStepper() const { return madeControl(m_StartPageNumStepper); }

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
    static Made makeBody();
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;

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

    QLabel* m_CurrentPageOrSpread = nullptr;
    QPushButton* m_MoveUpButton = nullptr;
    QPushButton* m_MoveDownButton = nullptr;
    QPushButton* m_DuplicateButton = nullptr;
    QPushButton* m_AddButton = nullptr;
    QComboBox* m_WhereToAdd = nullptr;
    PWNumberField* m_HowManyText = nullptr;
    PWStepper* m_HowManyStepper = nullptr;
    QCheckBox* m_CopyCurrentSwitch = nullptr;
    QPushButton* m_RemoveButton = nullptr;
    QComboBox* m_WhatToRemove = nullptr;
    PWNumberField* m_RemoveFromText = nullptr;
    PWNumberField* m_RemoveToText = nullptr;
    PWStepper* m_StartAtPageStepper = nullptr;
    PWNumberField* m_StartAtPageText = nullptr;
    PWStepper* m_StartPageNumStepper = nullptr;
    PWNumberField* m_StartPageNumText = nullptr;
};

} // namespace Q7_NS
