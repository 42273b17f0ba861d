#pragma once

#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/document/q7_application_manager_if.h"

#include "uikit/PWBackgroundView.h"

#include <QAbstractSlider>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QSlider;

namespace Q7_NS {

class PWNumberField;
class PWNumberFormatter;
class SelectionManager_IF;

/// The pieces that the inspector's palettes build their bodies, loading and commands from.
namespace PaletteControls {

/// The grid of a palette's body, inside the palettes' common margins.
QGridLayout* bodyGrid(QWidget& body, int horizontalSpacing = 6, int verticalSpacing = 4);
/// A label that stands right-aligned against the control after it.
QLabel* fieldLabel(const QString& text, QWidget* parent);
/// A number field with or without step arrows, empty placeholder until the palette enables it.
PWNumberField* numberField(const char* name, bool withStepper, QWidget* parent);
/// Two labelled length fields side by side across a whole row, so that the fields take the
/// row's width rather than the width of the palette's label column.
QHBoxLayout* lengthPair(QLabel* firstLabel, PWNumberField* first, QLabel* secondLabel, PWNumberField* second);
/// A lenient format within the bounds, with up to so many fraction digits and the suffix after
/// numbers of either sign.
PWNumberFormatter numberFormat(double minimum, double maximum, int fractionDigits, const QString& suffix = QString());
/// A whole-number format with a suffix, within the bounds.
PWNumberFormatter wholeNumberFormat(double minimum, double maximum, const QString& suffix);
/// A field of that name (none with null) in the format, with or without step arrows.
PWNumberField* formattedField(const char* name, const PWNumberFormatter& format, bool withStepper, QWidget* parent);
/// A horizontal slider that changes its value only when the knob is let go, so that a drag
/// sends one command; a click on the track or a key sends one per step.
QSlider* commandSlider(const char* name, int minimum, int maximum, QWidget* parent);
/// Places the knob without announcing a change.
void placeSlider(QAbstractSlider& slider, int value);
/// Places the knob at the nearest whole position within the slider's range without announcing
/// a change; a value that is not a number leaves the knob where it is.
void placeSliderRounded(QAbstractSlider& slider, double value);
/// Shows the selection's value when its graphics share one, an empty field when they differ.
void showIfShared(PWNumberField& field, bool shared, double value);
/// Selects the item (-1 none) without announcing a change.
void selectItemQuietly(QComboBox& popUp, int index);

/// A palette's body while its controls are made: the background view, its grid and the row being
/// filled. Each control is made under the body with its object name and placed in one call, so
/// that a palette's body reads as a short table of rows.
class PaletteBody {
public:
    explicit PaletteBody(int horizontalSpacing = 6, int verticalSpacing = 4);

    QWidget* parent() const { return m_body.get(); }
    QGridLayout& grid() const { return *m_grid; }
    int row() const { return m_row; }
    void nextRow() { ++m_row; }

    /// A widget of that class made under the body with the object name (none with null); the
    /// arguments come before the parent, as Qt's constructors take them.
    template <class W, class... Args>
    W* named(const char* name, Args&&... args) const
    {
        auto* widget = new W(std::forward<Args>(args)..., parent());
        if (name)
            widget->setObjectName(QString::fromUtf8(name));
        return widget;
    }
    /// Places the widget in the current row at the column, over the span.
    template <class W>
    W* place(W* widget, int column, int columnSpan = 1, Qt::Alignment alignment = {})
    {
        addToGrid(widget, column, columnSpan, alignment);
        return widget;
    }
    /// A layout across the whole current row (four columns); the row moves on.
    void placeLayout(QLayout* layout, int columnSpan = 4);
    /// A label right-aligned in the first column of the current row.
    void label(const QString& text);
    /// A plain label at the column of the current row (a unit after a field, say).
    void note(const QString& text, int column);
    /// A labelled row: the label, then the control over the span; the row moves on.
    template <class W>
    W* labelledRow(const QString& text, W* control, int columnSpan = 1, Qt::Alignment alignment = {})
    {
        label(text);
        place(control, 1, columnSpan, alignment);
        nextRow();
        return control;
    }
    /// A row of a slider beside its field: the label, the slider, the field and the unit after it
    /// (none when empty); the row moves on.
    void sliderRow(const QString& text, QSlider* slider, PWNumberField* field, const QString& unit = QString());

    /// The finished body at the width it opens at, its height what its rows need; the columns
    /// named share what width is left over.
    std::unique_ptr<PWBackgroundView> finish(int width, std::initializer_list<int> stretchedColumns = {});

private:
    void addToGrid(QWidget* widget, int column, int columnSpan, Qt::Alignment alignment);

    std::unique_ptr<PWBackgroundView> m_body;
    QGridLayout* m_grid;
    int m_row = 0;
};

/// Calls the action for each step taken without dragging (keys, clicks beside the knob) and once
/// when a drag ends, so that a drag is one undo step. For sliders that track their knob.
template <class Action>
void onSliderCommand(QAbstractSlider& slider, QObject* receiver, Action action)
{
    QObject::connect(&slider, &QAbstractSlider::valueChanged, receiver, [&slider, action] {
        if (!slider.isSliderDown())
            action();
    });
    // A knob pressed and let go where it was changes nothing and leaves no undo step.
    auto pressedAt = std::make_shared<int>(slider.value());
    QObject::connect(&slider, &QAbstractSlider::sliderPressed, receiver,
                     [&slider, pressedAt] { *pressedAt = slider.value(); });
    QObject::connect(&slider, &QAbstractSlider::sliderReleased, receiver, [&slider, pressedAt, action] {
        if (slider.value() != *pressedAt)
            action();
    });
}

/// Millimetres to points (the other way is the engine's kMillimetresPerPoint).
inline constexpr double kPointsPerMillimetre = 2.834645669291339;
/// The styles keep angles in radians; the palettes show degrees.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

/// A whole per-cent as the fraction a style stores (through float, as the styles keep it).
double alphaFromPercent(uint32_t percent);
/// A style's fraction as the whole per-cent the controls show, within 0 to 100: fractions
/// outside 0 to 1 (or not numbers) only come from damaged files.
uint32_t percentFromAlpha(double alpha);

/// The working-units index of the application manager as the unit tables take it.
unsigned paletteWorkingUnits();

/// The current context's graphic selection; null without a context or a selected graphic.
const SelectionManager_IF* selectedGraphics(DocPresentationContext_IF* context);
/// Whether there is a context with at least one selected graphic.
inline bool hasSelectedGraphics(DocPresentationContext_IF* context) { return selectedGraphics(context) != nullptr; }

/// Sends the command to the current context's document; without a manager it is dropped.
void sendToCurrentDocument(std::unique_ptr<DocCMD_IF> command);

/// Sends the change of the operation to every selected graphic of the current context as one
/// undoable command; without a context or a selected graphic the manager discards it.
template <class Op>
void sendGraphicCommand(const typename Op::Value& value)
{
    if (ApplicationManager_IF* manager = applicationManager())
        manager->sendPCDocCommand(std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value));
}

} // namespace PaletteControls

} // namespace Q7_NS
