#pragma once

#include "ui/widgets/ColourSettingText.h"
#include "ui/widgets/PWNumberFormatter.h"

#include <QColor>
#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QFrame;

namespace Q7_NS {

class PWNumberField;
class PWStepper;
class PWUserDefaultsManager;
class UserDefaultsStore_IF;

/// The preferences window: start-up, autosave period and the default text settings, edited
/// locally and applied (settings, font manager, default styles) only when Done is pressed.
class PreferencesWindowController : public QDialog {
    Q_OBJECT

public:
    /// Line-spacing modes as stored.
    static constexpr int32_t kScaled = 0;
    static constexpr int32_t kExact = 1;
    static constexpr int32_t kAutomatic = 2;

    /// Loads the values from `defaults` and `store` (both must outlive the window).
    PreferencesWindowController(PWUserDefaultsManager& defaults, UserDefaultsStore_IF& store,
                                QWidget* parent = nullptr);
    ~PreferencesWindowController() override;

    /// Sets the edited size and single line spacing (size x 1.2).
    void setLocalFontSizeInPoints(float points);
    /// The line-spacing value as stored: tenths of a point (exact) or percent (scaled).
    int16_t convertLocalLineSpacingToQ7(float value) const;

    float fontSizeInPoints() const { return m_FontSizeInPoints; }
    float singleLineSpacingInPoints() const { return m_SingleLineSpacingInPoints; }
    float currentLocalLineSpacingValue() const { return m_CurrentLocalLineSpacingValue; }
    int32_t currentLocalLineSpacingType() const { return m_CurrentLocalLineSpacingType; }

    // The controls, for keyboard focus order and for tests.
    QCheckBox* showWelcomeScreenCheckbox() const { return m_ShowWelcomeScreenCheckbox; }
    QButtonGroup* showChooserOrNewDoc() const { return m_ShowChooserOrNewDoc; }
    PWNumberField* autoSavePeriod() const { return m_AutoSavePeriod; }
    QComboBox* fontPopupControl() const { return m_FontPopupControl; }
    QPushButton* fontPopupLauncherButton() const { return m_FontPopupLauncherButton; }
    QComboBox* fontSizePopupControl() const { return m_FontSizePopupControl; }
    PWNumberField* fontSizeTextControl() const { return m_FontSizeTextControl; }
    QPushButton* textColourControl() const { return m_TextColourControl; }
    PWNumberField* lineSpaceTextControl() const { return m_LineSpaceTextControl; }
    QComboBox* lineSpacingTypeControl() const { return m_LineSpacingTypeControl; }
    QPushButton* doneButton() const { return m_DoneButton; }
    QPushButton* cancelButton() const { return m_CancelButton; }
    QColor textColour() const { return m_TextColour; }
    void setTextColour(const QColor& colour);

signals:
    /// Done stored a new autosave period (seconds) for the running documents to follow.
    void autosavePeriodChanged(int seconds);

public:
    using QDialog::done;
    /// Commits and closes. Cancel, Escape and the close button discard the edits.
    void done();
    void cancel();

private:
    void buildControls();
    void fillAvailableFontSizePopUp();
    void loadDefaults();
    void loadLineSpacingDefaults();
    void setupLineSpacingControlsFromLocalValues();
    void showFontSize();
    void changeFontPopup();
    void changeFontSizeStepper();
    void changeFontSizeText(double value);
    void changeFontSizePopup(int index);
    void changeLineSpacePopup(int index);
    void changeLineSpaceText(double value);
    void changeLineSpaceStepper();
    void commitChanges();

    PWUserDefaultsManager& m_defaults;
    UserDefaultsStore_IF& m_store;

    QCheckBox* m_ShowWelcomeScreenCheckbox = nullptr;
    QButtonGroup* m_ShowChooserOrNewDoc = nullptr;
    PWNumberField* m_AutoSavePeriod = nullptr;
    QComboBox* m_FontPopupControl = nullptr;
    QPushButton* m_FontPopupLauncherButton = nullptr;
    QComboBox* m_FontSizePopupControl = nullptr;
    PWNumberField* m_FontSizeTextControl = nullptr;
    PWStepper* m_FontSizeStepperControl = nullptr;
    QPushButton* m_TextColourControl = nullptr;
    PWNumberField* m_LineSpaceTextControl = nullptr;
    PWStepper* m_LineSpaceStepperControl = nullptr;
    QComboBox* m_LineSpacingTypeControl = nullptr;
    PWNumberFormatter m_ScaledLineSpacingFormatter;
    PWNumberFormatter m_ExactLineSpacingFormatter;
    QPushButton* m_DoneButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
    float m_FontSizeInPoints = 12.0F;
    float m_SingleLineSpacingInPoints = 14.4F;
    float m_CurrentLocalLineSpacingValue = 1.0F;
    int32_t m_CurrentLocalLineSpacingType = kAutomatic;
    QFrame* m_BottomBarBackground = nullptr;
    QColor m_TextColour;
};

} // namespace Q7_NS
