#pragma once

#include "ui/widgets/PWNumberField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QTest>

#include <vector>

namespace pw_test {

/// Typed into the number field over what it shows, as a user types, then Return.
inline void type(Q7_NS::PWNumberField& field, const QString& text)
{
    field.lineEdit().selectAll();
    QTest::keyClicks(&field.lineEdit(), text);
    QTest::keyClick(&field.lineEdit(), Qt::Key_Return);
}

/// Chooses the pop-up's item as a user does.
inline void choose(QComboBox& popUp, int index)
{
    popUp.setCurrentIndex(index);
    emit popUp.activated(index);
}

/// One drag of the slider's knob over the positions, let go at the last.
inline void drag(QSlider& slider, const std::vector<int>& positions)
{
    slider.setSliderDown(true);
    for (int position : positions)
        slider.setSliderPosition(position);
    slider.setSliderDown(false);
}

} // namespace pw_test
