/*
 * Makes the widgets, number formats and grid rows that palette bodies are put together from, and
 * carries values between those widgets and the document. PaletteBody owns the background view
 * while rows are added to it, and its finish gives the view away, so that call comes last. The
 * functions that place a knob or select an item block the widget's signals, so showing a selection
 * through them is not taken for a user's change. Commands go the other way, through the
 * application manager.
 */
#include "ui/palettes/PaletteControls.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWNumberFormatter.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_app_runtime_config.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace Q7_NS::PaletteControls {

// Passing the body to the layout's constructor installs the grid as the body's layout and makes
// the body its owner, so the body must not have a layout yet.
QGridLayout* bodyGrid(QWidget& body, int horizontalSpacing, int verticalSpacing)
{
    auto* grid = new QGridLayout(&body);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(horizontalSpacing);
    grid->setVerticalSpacing(verticalSpacing);
    return grid;
}

// The view has to stay declared before the grid pointer: members are initialised in declaration
// order, and bodyGrid is handed the view.
PaletteBody::PaletteBody(int horizontalSpacing, int verticalSpacing)
    : m_body(std::make_unique<PWBackgroundView>()),
      m_grid(bodyGrid(*m_body, horizontalSpacing, verticalSpacing))
{
}

// Leaves m_row alone, so that several widgets can go into one row before nextRow.
void PaletteBody::addToGrid(QWidget* widget, int column, int columnSpan, Qt::Alignment alignment)
{
    m_grid->addWidget(widget, m_row, column, 1, columnSpan, alignment);
}

void PaletteBody::placeLayout(QLayout* layout, int columnSpan)
{
    m_grid->addLayout(layout, m_row, 0, 1, columnSpan);
    nextRow();
}

void PaletteBody::label(const QString& text)
{
    addToGrid(new QLabel(text, parent()), 0, 1, Qt::AlignRight);
}

void PaletteBody::note(const QString& text, int column)
{
    addToGrid(new QLabel(text, parent()), column, 1, {});
}

void PaletteBody::sliderRow(const QString& text, QSlider* slider, PWNumberField* field, const QString& unit)
{
    label(text);
    addToGrid(slider, 1, 1, {});
    addToGrid(field, 2, 1, {});
    if (!unit.isEmpty())
        note(unit, 3);
    nextRow();
}

std::unique_ptr<PWBackgroundView> PaletteBody::finish(int width, std::initializer_list<int> stretchedColumns)
{
    for (int column : stretchedColumns)
        m_grid->setColumnStretch(column, 1);
    // The size hint counts the rows placed so far, so rows must be complete by now.
    m_body->resize(width, m_body->sizeHint().height());
    // Moving the view out leaves m_body null, and parent() returns null from then on.
    return std::move(m_body);
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

PWNumberField* numberField(const char* name, bool withStepper, QWidget* parent)
{
    auto* field = new PWNumberField(parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setHasStepper(withStepper);
    field->setPlaceholder(QString());
    return field;
}

// The row comes back without a parent; putting it into a layout, as placeLayout does, gives it an
// owner. The equal stretch shares spare width between the two fields.
QHBoxLayout* lengthPair(QLabel* firstLabel, PWNumberField* first, QLabel* secondLabel, PWNumberField* second)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(firstLabel);
    row->addWidget(first, 1);
    row->addSpacing(4);
    row->addWidget(secondLabel);
    row->addWidget(second, 1);
    return row;
}

PWNumberFormatter numberFormat(double minimum, double maximum, int fractionDigits, const QString& suffix)
{
    PWNumberFormatter format;
    format.setMinimum(minimum);
    format.setMaximum(maximum);
    format.setMaximumFractionDigits(fractionDigits);
    format.setPositiveSuffix(suffix);
    format.setNegativeSuffix(suffix);
    format.setLenient(true);
    return format;
}

PWNumberFormatter wholeNumberFormat(double minimum, double maximum, const QString& suffix)
{
    return numberFormat(minimum, maximum, 0, suffix);
}

PWNumberField* formattedField(const char* name, const PWNumberFormatter& format, bool withStepper, QWidget* parent)
{
    auto* field = new PWNumberField(parent);
    if (name)
        field->setObjectName(QString::fromUtf8(name));
    field->setFormatter(format);
    field->setHasStepper(withStepper);
    return field;
}

QSlider* commandSlider(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromUtf8(name));
    slider->setRange(minimum, maximum);
    // Without tracking a drag changes the value once, when the knob is let go: one undo step
    // for the whole drag instead of one per pixel.
    slider->setTracking(false);
    return slider;
}

void placeSlider(QAbstractSlider& slider, int value)
{
    const QSignalBlocker quiet(slider);
    slider.setValue(value);
}

void placeSliderRounded(QAbstractSlider& slider, double value)
{
    if (!std::isfinite(value))
        return;
    const QSignalBlocker quiet(slider);
    // Rounding comes first, then the clamp, then the cast: on a slider from 0 to 100, 41.6 places
    // the knob at 42 and 250 at 100.
    slider.setValue(static_cast<int>(std::clamp<double>(std::round(value), slider.minimum(), slider.maximum())));
}

void showIfShared(PWNumberField& field, bool shared, double value)
{
    if (shared)
        field.setFloatValue(value);
    else
        field.setStringValue(QString());
}

void selectItemQuietly(QComboBox& popUp, int index)
{
    const QSignalBlocker quiet(popUp);
    popUp.setCurrentIndex(index);
}

double alphaFromPercent(uint32_t percent)
{
    return static_cast<double>(static_cast<float>(percent)) * 0.01;
}

uint32_t percentFromAlpha(double alpha)
{
    // The clamp works on the signed number, so a fraction of -0.2 ends at 0 instead of wrapping to
    // a huge unsigned value. Infinity counts as 0, like NaN.
    return static_cast<uint32_t>(std::clamp(percentFromFraction(std::isfinite(alpha) ? alpha : 0.0), 0, 100));
}

unsigned paletteWorkingUnits()
{
    const int units = currentWorkingUnits();
    // A negative index is replaced by millimetres before the cast, which would turn it into a very
    // large unsigned one.
    return checkedUnitIndex(units < 0 ? unsigned{kUnitsMillimetres} : static_cast<unsigned>(units));
}

const SelectionManager_IF* selectedGraphics(DocPresentationContext_IF* context)
{
    if (!context)
        return nullptr;
    const SelectionManager_IF& selection = context->getSelectionManager();
    // The pointer refers to the context's own selection manager and is not the caller's to delete.
    return selection.numSelectedGraphics() > 0 ? &selection : nullptr;
}

void sendToCurrentDocument(std::unique_ptr<DocCMD_IF> command)
{
    if (ApplicationManager_IF* manager = applicationManager())
        manager->sendPCDocCommand(std::move(command));
}

} // namespace Q7_NS::PaletteControls
