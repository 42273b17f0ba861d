#pragma once

#include "ui/palettes/AppManPaletteController.h"

#include <QSlider>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QComboBox;
class QGridLayout;
class QPushButton;

namespace Q7_NS {

class DocPresentationContext;
class PWColourWell;
class PWNumberField;
class PWStepper;
class PWTriStateSwitch;
class TextStyleAccessor;

/// A two-segment switch (characters, paragraphs) where no segment may be selected.
class PWSegmentedControl : public QWidget {
    Q_OBJECT
public:
    PWSegmentedControl(const QString& first, const QString& second, QWidget* parent = nullptr);
    ~PWSegmentedControl() override;

    /// -1 when no segment is selected.
    int selectedSegment() const;
    /// Selects without announcing; -1 unselects both.
    void setSelectedSegment(int segment);
    /// A click on a segment, as the mouse gives it.
    void clickSegment(int segment);

signals:
    void segmentClicked(int segment);

private:
    QToolButton* m_Segments[2];
};

/// A text-effect toggle drawn with named images: its image while off, its alternate image while
/// on or mixed; a click on a mixed button turns it on, otherwise it inverts.
class PWEffectButton : public QToolButton {
    Q_OBJECT
public:
    enum State : int { kMixed = -1, kOff = 0, kOn = 1 };

    PWEffectButton(int tag, QWidget* parent = nullptr);
    ~PWEffectButton() override;

    int tag() const { return m_Tag; }
    int state() const { return m_State; }
    /// Shows the state without announcing it.
    void setState(int state);
    const QString& imageName() const { return m_Image; }
    const QString& alternateImageName() const { return m_AlternateImage; }
    void setImageName(const QString& name);
    void setAlternateImageName(const QString& name);

protected:
    void nextCheckState() override;

private:
    void showState();

    int m_Tag;
    int m_State = kOff;
    QString m_Image;
    QString m_AlternateImage;
};

/// A slider whose value is a fraction: it moves in steps of a thousandth and keeps a value set in
/// code exactly until the knob is moved.
class PWFloatSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int kStepsPerUnit = 1000;

    explicit PWFloatSlider(QWidget* parent = nullptr);
    ~PWFloatSlider() override;

    void setFloatRange(double minimum, double maximum);
    double floatValue() const;
    /// Moves the knob (announcing the move when it changes position) and keeps the exact value.
    void setFloatValue(double value);

private:
    double m_Exact = 0.0;
    int m_ExactPosition = 0;
};

/// The "Character" inspector: font, size, effects, colour, opacity, tracking, stretch and text
/// shadow of the selected text, the text selection's mode and the removal of character
/// overrides, every change an undoable text command.
class CharactersPaletteController : public AppManPaletteController {
    Q_OBJECT
public:
    /// Tags of the effect buttons; bold is any other tag.
    enum EffectTag : int {
        kBoldTag = 400,
        kItalicTag = 401,
        kUnderlineTag = 402,
        kStrikethroughTag = 403,
        kSubscriptTag = 404,
        kSuperscriptTag = 405,
        kOutlineTag = 406,
    };

    static constexpr const char* kTitle = "Character";
    static constexpr const char* kOpenStateDefault = "CharInspectorOpen";
    static constexpr double kDegreesToRadians = 0.017453292519943295;
    static constexpr double kRadiansToDegrees = 57.29577951308232;

    explicit CharactersPaletteController(QObject* parent = nullptr);
    ~CharactersPaletteController() override;

    // The palette's controls, as its layout made them; tests work them as a user does.
    PWSegmentedControl& textSelectionMode() const { return *m_TextSelectionMode; }
    QComboBox& fontPopupControl() const { return *m_FontPopupControl; }
    QPushButton& fontPopupLauncherButton() const { return *m_FontPopupLauncherButton; }
    QComboBox& fontRecentsPopupControl() const { return *m_FontRecentsPopupControl; }
    QPushButton& fontRecentsPopupLauncherButton() const { return *m_FontRecentsPopupLauncherButton; }
    QComboBox& fontSizePopupControl() const { return *m_FontSizePopupControl; }
    PWNumberField& fontSizeTextControl() const { return *m_FontSizeTextControl; }
    PWStepper& fontSizeStepperControl() const { return *m_FontSizeStepperControl; }
    QSlider& fontSizeSliderControl() const { return *m_FontSizeSliderControl; }
    PWEffectButton& boldButton() const { return *m_BoldButton; }
    PWEffectButton& italicButton() const { return *m_ItalicButton; }
    PWEffectButton& underlineButton() const { return *m_UnderlineButton; }
    PWEffectButton& strikethroughButton() const { return *m_StrikethroughButton; }
    PWEffectButton& superscriptButton() const { return *m_SuperscriptButton; }
    PWEffectButton& subscriptButton() const { return *m_SubscriptButton; }
    PWEffectButton& outlineButton() const { return *m_OutlineButton; }
    PWColourWell& textColourControl() const { return *m_TextColourControl; }
    PWNumberField& opacityTextControl() const { return *m_OpacityTextControl; }
    QSlider& opacitySliderControl() const { return *m_OpacitySliderControl; }
    PWNumberField& trackingTextControl() const { return *m_TrackingTextControl; }
    QSlider& trackingSliderControl() const { return *m_TrackingSliderControl; }
    PWStepper& trackingStepperControl() const { return *m_TrackingStepperControl; }
    PWNumberField& hStretchTextControl() const { return *m_HStretchTextControl; }
    PWFloatSlider& hStretchSliderControl() const { return *m_HStretchSliderControl; }
    PWStepper& hStretchStepperControl() const { return *m_HStretchStepperControl; }
    PWNumberField& vStretchTextControl() const { return *m_VStretchTextControl; }
    PWFloatSlider& vStretchSliderControl() const { return *m_VStretchSliderControl; }
    PWStepper& vStretchStepperControl() const { return *m_VStretchStepperControl; }
    PWTriStateSwitch& hasShadowControl() const { return *m_HasShadowControl; }
    PWColourWell& shadowColourControl() const { return *m_ShadowColourControl; }
    PWNumberField& shadowAngleTextControl() const { return *m_ShadowAngleTextControl; }
    QSlider& shadowAngleSliderControl() const { return *m_ShadowAngleSliderControl; }
    PWNumberField& shadowOffsetTextControl() const { return *m_ShadowOffsetTextControl; }
    QSlider& shadowOffsetSliderControl() const { return *m_ShadowOffsetSliderControl; }
    PWNumberField& shadowBlurTextControl() const { return *m_ShadowBlurTextControl; }
    QSlider& shadowBlurSliderControl() const { return *m_ShadowBlurSliderControl; }
    PWNumberField& shadowOpacityTextControl() const { return *m_ShadowOpacityTextControl; }
    QSlider& shadowOpacitySliderControl() const { return *m_ShadowOpacitySliderControl; }
    QPushButton& removeOverridesButton() const { return *m_RemoveOverridesButton; }

    /// The values kept between a load and a stepper click.
    float fontSizeInPoints() const { return m_FontSizeInPoints; }
    float overallOpacity() const { return m_OverallOpacity; }
    float tracking() const { return m_Tracking; }
    float hStretch() const { return m_HStretch; }
    float vStretch() const { return m_VStretch; }

    /// 2 when every font of the selection has a face in the state, 1 when some have, 0 none.
    int checkBoldAvailability(bool state);
    int checkItalicAvailability(bool state);
    int getTrackingSliderVal() const { return 0; }

public slots:
    void processPCChange() override;
    void receivePCSelectionChanged() override;

    void loadTextControlValues();
    void enableTextControls(bool on);
    void enableShadowSubControls(bool enable);
    void clearShadowSubControls();
    void clearControls();
    void fillAvailableFontsPopUp();
    void fillRecentFontsPopUp();

    void changeFontPopup(QComboBox& sender);
    void changeFontSizeText();
    void changeFontSizeStepper();
    void changeFontSizePopup();
    void changeFontSizeSlider();
    void changeTextEffect(PWEffectButton& sender);
    void changeTextColour();
    void changeOpacityText();
    void changeOpacitySlider();
    void changeTrackingText();
    void changeTrackingSlider();
    void changeTrackingStepper();
    void changeHStretchSlider();
    void changeHStretchText();
    void changeHStretchStepper();
    void changeVStretchSlider();
    void changeVStretchText();
    void changeVStretchStepper();
    void changeHasShadowButton();
    void changeShadowColour();
    void changeShadowAngleSlider();
    void changeShadowAngleText();
    void changeShadowOffsetText();
    void changeShadowOffsetSlider();
    void changeShadowBlurText();
    void changeShadowBlurSlider();
    void changeShadowOpacityText();
    void changeShadowOpacitySlider();
    void changeRemoveOverrides();
    void changeTextSelectionMode();

private:
    // The body's rows, top to bottom; each fills the grid from the row given and moves it on.
    void makeFontRows(QGridLayout& grid, int& row);
    void makeStyleRows(QGridLayout& grid, int& row);
    void makeShadowRows(QGridLayout& grid, int& row);
    void connectControls();

    /// The current context when it is a document window's, which keeps a text selection and
    /// its style summary; null otherwise.
    DocPresentationContext* textContext() const;
    TextStyleAccessor* summary() const;
    bool hasTextSelection() const;
    bool hasNonEmptyTextRange() const;
    template <class Styler, class Value>
    void sendCharacterChange(const Value& value);
    void showFontTitle(const QString& title);

    PWSegmentedControl* m_TextSelectionMode;
    QComboBox* m_FontPopupControl;
    QPushButton* m_FontPopupLauncherButton;
    QComboBox* m_FontRecentsPopupControl;
    QPushButton* m_FontRecentsPopupLauncherButton;
    QComboBox* m_FontSizePopupControl;
    PWNumberField* m_FontSizeTextControl;
    PWStepper* m_FontSizeStepperControl;
    QSlider* m_FontSizeSliderControl;
    PWEffectButton* m_BoldButton;
    PWEffectButton* m_ItalicButton;
    PWEffectButton* m_UnderlineButton;
    PWEffectButton* m_StrikethroughButton;
    PWEffectButton* m_SuperscriptButton;
    PWEffectButton* m_SubscriptButton;
    PWEffectButton* m_OutlineButton;
    PWColourWell* m_TextColourControl;
    PWNumberField* m_OpacityTextControl;
    QSlider* m_OpacitySliderControl;
    PWNumberField* m_TrackingTextControl;
    QSlider* m_TrackingSliderControl;
    PWStepper* m_TrackingStepperControl;
    PWNumberField* m_HStretchTextControl;
    PWFloatSlider* m_HStretchSliderControl;
    PWStepper* m_HStretchStepperControl;
    PWNumberField* m_VStretchTextControl;
    PWFloatSlider* m_VStretchSliderControl;
    PWStepper* m_VStretchStepperControl;
    PWTriStateSwitch* m_HasShadowControl;
    PWColourWell* m_ShadowColourControl;
    PWNumberField* m_ShadowAngleTextControl;
    QSlider* m_ShadowAngleSliderControl;
    PWNumberField* m_ShadowOffsetTextControl;
    QSlider* m_ShadowOffsetSliderControl;
    PWNumberField* m_ShadowBlurTextControl;
    QSlider* m_ShadowBlurSliderControl;
    PWNumberField* m_ShadowOpacityTextControl;
    QSlider* m_ShadowOpacitySliderControl;
    QPushButton* m_RemoveOverridesButton;

    float m_FontSizeInPoints = 12.0F;
    float m_OverallOpacity = 100.0F;
    float m_Tracking = 0.0F;
    float m_HStretch = 100.0F;
    float m_VStretch = 100.0F;
};

} // namespace Q7_NS
