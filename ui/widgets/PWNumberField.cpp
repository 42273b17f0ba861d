#include "ui/widgets/PWNumberField.h"

#include "ui/widgets/PWStepper.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QValidator>
#include <QWheelEvent>

namespace Q7_NS {

namespace {

/// Lets through only the keys after which the text can still become a number within bounds.
class FormatterValidator : public QValidator {
public:
    FormatterValidator(const PWNumberFormatter& formatter, QObject* parent)
        : QValidator(parent)
        , m_Formatter(formatter)
    {
    }

    State validate(QString& input, int& /*position*/) const override
    {
        switch (m_Formatter.check(input)) {
        case PWNumberFormatter::TextCheck::Acceptable:
            return Acceptable;
        case PWNumberFormatter::TextCheck::Intermediate:
            return Intermediate;
        case PWNumberFormatter::TextCheck::Invalid:
            return Invalid;
        }
        return Invalid;
    }

    /// Called when typing ends on a text that is not yet acceptable: a number outside the
    /// bounds is moved into them; anything else is left for the field to ignore.
    void fixup(QString& input) const override
    {
        const std::optional<double> typed = m_Formatter.numberFromString(input);
        if (typed)
            input = m_Formatter.stringFromNumber(m_Formatter.clamped(*typed));
    }

private:
    const PWNumberFormatter& m_Formatter;
};

} // namespace

const QString PWNumberField::kMixedPlaceholder = QStringLiteral("<mult>");

PWNumberField::PWNumberField(QWidget* parent)
    : QWidget(parent)
    , m_Edit(new QLineEdit(this))
    , m_Stepper(new PWStepper(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_Edit, 1);
    layout->addWidget(m_Stepper);
    m_Edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_Edit->setPlaceholderText(kMixedPlaceholder);
    m_Edit->setValidator(new FormatterValidator(m_Formatter, m_Edit));
    setFocusProxy(m_Edit);
    connect(m_Edit, &QLineEdit::textEdited, this, [this] { m_Typed = true; });
    connect(m_Edit, &QLineEdit::editingFinished, this, &PWNumberField::commitTypedText);
    connect(m_Stepper, &PWStepper::stepped, this, &PWNumberField::stepRequested);
}

PWNumberField::~PWNumberField()
{
    // QWidget's destructor takes the keyboard focus from the line edit, which still lives then:
    // it would validate with the formatter, already destroyed, and finish its edit through this
    // field, by then no longer one. A field being destroyed commits nothing, so the edit goes
    // first, while the field is whole.
    disconnect(m_Edit, nullptr, this, nullptr);
    delete m_Edit;
}

void PWNumberField::setFormatter(const PWNumberFormatter& formatter)
{
    const bool empty = isEmpty();
    m_Formatter = formatter;
    if (!empty)
        setFloatValue(m_Value);
}

void PWNumberField::setFloatValue(double value)
{
    m_Value = value;
    m_Edit->setText(m_Formatter.stringFromNumber(value));
    m_Typed = false;
}

void PWNumberField::setStringValue(const QString& text)
{
    m_Edit->setText(text);
    m_Typed = false;
}

QString PWNumberField::stringValue() const
{
    return m_Edit->text();
}

QString PWNumberField::placeholder() const
{
    return m_Edit->placeholderText();
}

void PWNumberField::setPlaceholder(const QString& placeholder)
{
    m_Edit->setPlaceholderText(placeholder);
}

bool PWNumberField::hasStepper() const
{
    return !m_Stepper->isHidden();
}

void PWNumberField::setHasStepper(bool hasStepper)
{
    m_Stepper->setHidden(!hasStepper);
}

void PWNumberField::wheelEvent(QWheelEvent* event)
{
    if (!hasStepper() || !isEnabled() || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // One notch is 120 eighths of a degree, as every wheel reports it.
    constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
    m_WheelTurned += event->angleDelta().y();
    while (m_WheelTurned >= kNotch || m_WheelTurned <= -kNotch) {
        const bool up = m_WheelTurned > 0;
        m_WheelTurned += up ? -kNotch : kNotch;
        m_Stepper->click(up ? PWStepper::Direction::Up : PWStepper::Direction::Down);
    }
    event->accept();
}

void PWNumberField::commitTypedText()
{
    // Leaving a field that was not edited commits nothing: its text came from the owner.
    if (!m_Typed)
        return;
    const std::optional<double> typed = m_Formatter.numberFromString(m_Edit->text());
    if (!typed)
        return;
    const double value = m_Formatter.clamped(*typed);
    setFloatValue(value);
    emit valueCommitted(value);
}

} // namespace Q7_NS
