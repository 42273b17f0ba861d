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
    PWSegmentedControl& textSelectionMode() const { return madeControl(m_TextSelectionMode); }
    QComboBox& fontPopupControl() const { return madeControl(m_FontPopupControl); }
    QPushButton& fontPopupLauncherButton() const { return madeControl(m_FontPopupLauncherButton); }
    QComboBox& fontRecentsPopupControl() const { return madeControl(m_FontRecentsPopupControl); }
    QPushButton& fontRecentsPopupLauncherButton() const { return madeControl(m_FontRecentsPopupLauncherButton); }
    QComboBox& fontSizePopupControl() const { return madeControl(m_FontSizePopupControl); }
    PWNumberField& fontSizeTextControl() const { return madeControl(m_FontSizeTextControl); }
    PWStepper& fontSizeStepperControl() const { return madeControl(m_FontSizeStepperControl); }
    QSlider& fontSizeSliderControl() const { return madeControl(m_FontSizeSliderControl); }
    PWEffectButton& boldButton() const { return madeControl(m_BoldButton); }
    PWEffectButton& italicButton() const { return madeControl(m_ItalicButton); }
    PWEffectButton& underlineButton() const { return madeControl(m_UnderlineButton); }
    PWEffectButton& strikethroughButton() const { return madeControl(m_StrikethroughButton); }
    PWEffectButton& superscriptButton() const { return madeControl(m_SuperscriptButton); }
    PWEffectButton& subscriptButton() const { return madeControl(m_SubscriptButton); }
    PWEffectButton& outlineButton() const { return madeControl(m_OutlineButton); }
    PWColourWell& textColourControl() const { return madeControl(m_TextColourControl); }
    PWNumberField& opacityTextControl() const { return madeControl(m_OpacityTextControl); }
    QSlider& opacitySliderControl() const { return madeControl(m_OpacitySliderControl); }
    PWNumberField& trackingTextControl() const { return madeControl(m_TrackingTextControl); }
    QSlider& trackingSliderControl() const { return madeControl(m_TrackingSliderControl); }
    PWStepper& trackingStepperControl() const { return madeControl(m_TrackingStepperControl); }
    PWNumberField& hStretchTextControl() const { return madeControl(m_HStretchTextControl); }
    PWFloatSlider& hStretchSliderControl() const { return madeControl(m_HStretchSliderControl); }
    PWStepper& hStretchStepperControl() const { return madeControl(m_HStretchStepperControl); }
    PWNumberField& vStretchTextControl() const { return madeControl(m_VStretchTextControl); }
    PWFloatSlider& vStretchSliderControl() const { return madeControl(m_VStretchSliderControl); }
    PWStepper& vStretchStepperControl() const { return madeControl(m_VStretchStepperControl); }
    PWTriStateSwitch& hasShadowControl() const { return madeControl(m_HasShadowControl); }
    PWColourWell& shadowColourControl() const { return madeControl(m_ShadowColourControl); }
    PWNumberField& shadowAngleTextControl() const { return madeControl(m_ShadowAngleTextControl); }
    QSlider& shadowAngleSliderControl() const { return madeControl(m_ShadowAngleSliderControl); }
    PWNumberField& shadowOffsetTextControl() const { return madeControl(m_ShadowOffsetTextControl); }
    QSlider& shadowOffsetSliderControl() const { return madeControl(m_ShadowOffsetSliderControl); }
    PWNumberField& shadowBlurTextControl() const { return madeControl(m_ShadowBlurTextControl); }
    QSlider& shadowBlurSliderControl() const { return madeControl(m_ShadowBlurSliderControl); }
    PWNumberField& shadowOpacityTextControl() const { return madeControl(m_ShadowOpacityTextControl); }
    QSlider& shadowOpacitySliderControl() const { return madeControl(m_ShadowOpacitySliderControl); }
    QPushButton& removeOverridesButton() const { return madeControl(m_RemoveOverridesButton); }

    /// The values kept between a load and a stepper click (the body made first).
    float fontSizeInPoints() const { return made(m_FontSizeInPoints); }
    float overallOpacity() const { return made(m_OverallOpacity); }
    float tracking() const { return made(m_Tracking); }
    float hStretch() const { return made(m_HStretch); }
    float vStretch() const { return made(m_VStretch); }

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
    std::unique_ptr<PWBackgroundView> makePaletteBody() override;
    /// The context's state, then the text selection's, as a palette made at the start loads.
    void syncPaletteBody() override;
    // The body's rows, top to bottom; each fills the grid from the row given and moves it on.
    void makeFontRows(QWidget* body, QGridLayout& grid, int& row);
    void makeStyleRows(QWidget* body, QGridLayout& grid, int& row);
    void makeShadowRows(QWidget* body, QGridLayout& grid, int& row);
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

    PWSegmentedControl* m_TextSelectionMode = nullptr;
    QComboBox* m_FontPopupControl = nullptr;
    QPushButton* m_FontPopupLauncherButton = nullptr;
    QComboBox* m_FontRecentsPopupControl = nullptr;
    QPushButton* m_FontRecentsPopupLauncherButton = nullptr;
    QComboBox* m_FontSizePopupControl = nullptr;
    PWNumberField* m_FontSizeTextControl = nullptr;
    PWStepper* m_FontSizeStepperControl = nullptr;
    QSlider* m_FontSizeSliderControl = nullptr;
    PWEffectButton* m_BoldButton = nullptr;
    PWEffectButton* m_ItalicButton = nullptr;
    PWEffectButton* m_UnderlineButton = nullptr;
    PWEffectButton* m_StrikethroughButton = nullptr;
    PWEffectButton* m_SuperscriptButton = nullptr;
    PWEffectButton* m_SubscriptButton = nullptr;
    PWEffectButton* m_OutlineButton = nullptr;
    PWColourWell* m_TextColourControl = nullptr;
    PWNumberField* m_OpacityTextControl = nullptr;
    QSlider* m_OpacitySliderControl = nullptr;
    PWNumberField* m_TrackingTextControl = nullptr;
    QSlider* m_TrackingSliderControl = nullptr;
    PWStepper* m_TrackingStepperControl = nullptr;
    PWNumberField* m_HStretchTextControl = nullptr;
    PWFloatSlider* m_HStretchSliderControl = nullptr;
    PWStepper* m_HStretchStepperControl = nullptr;
    PWNumberField* m_VStretchTextControl = nullptr;
    PWFloatSlider* m_VStretchSliderControl = nullptr;
    PWStepper* m_VStretchStepperControl = nullptr;
    PWTriStateSwitch* m_HasShadowControl = nullptr;
    PWColourWell* m_ShadowColourControl = nullptr;
    PWNumberField* m_ShadowAngleTextControl = nullptr;
    QSlider* m_ShadowAngleSliderControl = nullptr;
    PWNumberField* m_ShadowOffsetTextControl = nullptr;
    QSlider* m_ShadowOffsetSliderControl = nullptr;
    PWNumberField* m_ShadowBlurTextControl = nullptr;
    QSlider* m_ShadowBlurSliderControl = nullptr;
    PWNumberField* m_ShadowOpacityTextControl = nullptr;
    QSlider* m_ShadowOpacitySliderControl = nullptr;
    QPushButton* m_RemoveOverridesButton = nullptr;

    float m_FontSizeInPoints = 12.0F;
    float m_OverallOpacity = 100.0F;
    float m_Tracking = 0.0F;
    float m_HStretch = 100.0F;
    float m_VStretch = 100.0F;
};

} // namespace Q7_NS
