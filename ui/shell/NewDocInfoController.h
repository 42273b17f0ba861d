#pragma once

#include "application/q7_new_document.h"

#include <QDialog>
#include <QPageSize>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace Q7_NS {

class PWNumberField;
class UserDefaultsStore_IF;

/// The sheet that asks for a new document's page setup (paper, pages, facing pages, margins,
/// text frames with their columns and gutter) in the working units, and hands it over in
/// millimetres.
class NewDocInfoController : public QDialog {
    Q_OBJECT
public:
    /// `defaults` keeps whether the further options are shown; `workingUnits` is the index of
    /// the unit tables (0 millimetres to 4 picas).
    NewDocInfoController(UserDefaultsStore_IF& defaults, int workingUnits, QWidget* parent = nullptr);
    ~NewDocInfoController() override;

    int numPages() const;
    bool facingPages() const;
    bool createTextContainers() const;
    void getTextContainerInfo(bool& link, int& columns, double& gutterMillimetres) const;
    double leftMarginInMM() const;
    double rightMarginInMM() const;
    double topMarginInMM() const;
    double bottomMarginInMM() const;
    /// The paper chosen, turned to the orientation chosen.
    QPageSize::PageSizeId paperId() const;
    bool isLandscape() const;
    /// Everything above as the settings a document is made from.
    NewDocumentSettings settings() const;

    /// Chooses a paper and orientation, refreshing the paper texts and resetting the margins
    /// to the units' defaults (as choosing a new paper does).
    void setPaper(QPageSize::PageSizeId id, bool landscape);
    bool isFullSize() const { return m_IsFullSize; }
    /// Shows or hides the further options and remembers the choice for the next sheet.
    void toggleOptions();
    /// Commits the field being edited; refuses (beeping, the sheet staying open) settings that
    /// no document can be made from, otherwise accepts.
    void create();

    // The controls, for the window's owner and tests.
    QComboBox* paperControl() const { return m_PaperControl; }
    QComboBox* orientationControl() const { return m_OrientationControl; }
    QLabel* pageNameText() const { return m_PageNameText; }
    QLabel* pageSizeText() const { return m_PageSizeText; }
    PWNumberField* pageCountControl() const { return m_PageCountControl; }
    QCheckBox* facingPagesControl() const { return m_FacingPagesControl; }
    QWidget* moreOptionsContainer() const { return m_MoreOptionsContainer; }
    QPushButton* moreOptionsButton() const { return m_MoreOptionsButton; }
    QCheckBox* createTextContainersControl() const { return m_CreateTextContainersControl; }
    QCheckBox* linkTextContainersControl() const { return m_LinkTextContainersControl; }
    PWNumberField* columnsText() const { return m_ColumnsText; }
    PWNumberField* gutterText() const { return m_GutterText; }
    QLabel* leftMarginLabel() const { return m_LeftMarginLabel; }
    QLabel* rightMarginLabel() const { return m_RightMarginLabel; }
    PWNumberField* leftMarginText() const { return m_LeftMarginText; }
    PWNumberField* rightMarginText() const { return m_RightMarginText; }
    PWNumberField* topMarginText() const { return m_TopMarginText; }
    PWNumberField* bottomMarginText() const { return m_BottomMarginText; }
    QPushButton* createButton() const { return m_CreateButton; }

private:
    void showPaper();
    void resetMargins();
    void enableTextContainerControls(bool enable);
    void changeSpreadEditing();
    double toMillimetres(double value) const;

    UserDefaultsStore_IF& m_Defaults;
    unsigned m_CurrentUnits;
    bool m_IsFullSize = true;
    QComboBox* m_PaperControl;
    QComboBox* m_OrientationControl;
    QLabel* m_PageNameText;
    QLabel* m_PageSizeText;
    PWNumberField* m_PageCountControl;
    QCheckBox* m_FacingPagesControl;
    QWidget* m_MoreOptionsContainer;
    QPushButton* m_MoreOptionsButton;
    QCheckBox* m_CreateTextContainersControl;
    QCheckBox* m_LinkTextContainersControl;
    QLabel* m_ColumnsLabel;
    PWNumberField* m_ColumnsText;
    QLabel* m_GutterLabel;
    PWNumberField* m_GutterText;
    QLabel* m_LeftMarginLabel;
    PWNumberField* m_LeftMarginText;
    QLabel* m_RightMarginLabel;
    PWNumberField* m_RightMarginText;
    PWNumberField* m_TopMarginText;
    PWNumberField* m_BottomMarginText;
    QPushButton* m_CreateButton;
};

} // namespace Q7_NS
