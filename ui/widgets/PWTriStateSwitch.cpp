/*
 * A check box that has three states but whose clicks lead only to on or off.
 */
#include "ui/widgets/PWTriStateSwitch.h"

namespace Q7_NS {

PWTriStateSwitch::PWTriStateSwitch(QWidget* parent)
    : PWTriStateSwitch(QString(), parent)
{
}

PWTriStateSwitch::PWTriStateSwitch(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setTristate(true);
}

PWTriStateSwitch::~PWTriStateSwitch() = default;

void PWTriStateSwitch::nextCheckState()
{
    // Mixed is not Checked, so it goes to Checked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace Q7_NS
