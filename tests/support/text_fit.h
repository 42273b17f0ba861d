#pragma once

// Whether the texts of a window fit their controls: what a user would see cut off. For the
// suites that build widgets (header only: the shared support library has no Qt).

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWNumberFormatter.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pw_test {

/// A value of three whole digits (or the field's bound, when nearer), the widest a length,
/// angle or per cent usually takes; below zero too where the field allows it.
inline std::vector<double> sampleValues(const Q7_NS::PWNumberFormatter& format)
{
    std::vector<double> samples;
    for (const double wanted : {123.45, -123.45}) {
        double value = wanted;
        if (format.maximum())
            value = std::min(value, *format.maximum());
        if (format.minimum())
            value = std::max(value, *format.minimum());
        if ((wanted < 0.0) == (value < 0.0))
            samples.push_back(value);
    }
    return samples;
}

/// Puts a sample value into every number field under the root (the widest, when there are two).
inline void fillNumberFieldsWithSamples(QWidget& root)
{
    for (Q7_NS::PWNumberField* field : root.findChildren<Q7_NS::PWNumberField*>()) {
        double widest = 0.0;
        int widestAdvance = -1;
        for (const double value : sampleValues(field->formatter())) {
            const int advance = field->lineEdit().fontMetrics().horizontalAdvance(field->formatter().stringFromNumber(value));
            if (advance > widestAdvance) {
                widestAdvance = advance;
                widest = value;
            }
        }
        field->setFloatValue(widest);
    }
}

/// The width a line edit leaves its text (Qt keeps two pixels either side inside the frame).
inline int textRoomOf(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

/// One line for each visible text under the root that its control cuts: a label, a button or a
/// pop-up narrower than its size hint asks, a line edit whose text or placeholder is wider
/// than its room. `where` names the part of the window a control belongs to.
inline std::vector<QString> cutTexts(QWidget& root, const std::function<QString(const QWidget&)>& where)
{
    std::vector<QString> cut;
    const auto report = [&](const QWidget& widget, const QString& text, int needs, int has) {
        // A field's own line edit goes by the field's name.
        const QWidget* named = widget.objectName().isEmpty() && widget.parentWidget() ? widget.parentWidget() : &widget;
        cut.push_back(QStringLiteral("%1: %2 %3 \"%4\" needs %5 px, has %6")
                          .arg(where(widget), QString::fromUtf8(widget.metaObject()->className()), named->objectName(),
                               text)
                          .arg(needs)
                          .arg(has));
    };
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root) || widget->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            if (label->width() < label->sizeHint().width())
                report(*label, label->text(), label->sizeHint().width(), label->width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty())
                continue;
            if (button->width() < button->sizeHint().width())
                report(*button, button->text(), button->sizeHint().width(), button->width());
        } else if (auto* popUp = qobject_cast<QComboBox*>(widget)) {
            if (popUp->count() == 0 || popUp->isEditable())
                continue;
            // The size hint may have been taken before the items changed: the item shown must
            // fit the field the pop-up draws it in as well.
            QStyleOptionComboBox option;
            option.initFrom(popUp);
            option.rect = popUp->rect();
            option.frame = popUp->hasFrame();
            option.currentText = popUp->currentText();
            const QRect field =
                popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp);
            const int iconWidth = popUp->itemIcon(popUp->currentIndex()).isNull() ? 0 : popUp->iconSize().width() + 4;
            const int textNeeds = popUp->fontMetrics().horizontalAdvance(popUp->currentText()) + iconWidth;
            const int needs = std::max(popUp->sizeHint().width(), popUp->width() - field.width() + textNeeds);
            if (popUp->width() < needs)
                report(*popUp, popUp->currentText(), needs, popUp->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            const int room = textRoomOf(*edit);
            // A number field shows the mixed-values placeholder whenever the selection differs,
            // so it has to fit whether or not it is showing now.
            const bool inNumberField = qobject_cast<Q7_NS::PWNumberField*>(edit->parentWidget()) != nullptr;
            const QString mixed = inNumberField ? Q7_NS::PWNumberField::kMixedPlaceholder : QString();
            for (const QString& text : {edit->text(), edit->placeholderText(), mixed}) {
                const int needs = edit->fontMetrics().horizontalAdvance(text);
                if (!text.isEmpty() && needs > room)
                    report(*edit, text, needs, room);
            }
        }
    }
    return cut;
}

/// The contrast of two colours as the web's accessibility guidelines measure it (1 to 21).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace pw_test
