/*
 * Shows the working units in a painted corner square and lets a click change them. The press opens
 * a menu whose entries carry a table index; the chosen index goes into the configuration, which is
 * then told to notify. The label isn't touched on that path: receiveUnitChange() reads the value
 * back from the configuration, stores it and repaints, and does so only once setupQ7() has run.
 */
#include "ui/services/UnitChooser.h"

#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_user_defaults_store_if.h"
#include "core_engine/document/q7_app_runtime_config.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace Q7_NS {

namespace {

struct UnitEntry {
    const char* title;
    const char* label;
};

// The position in this table is the units value itself, in the configuration and in the stored
// default: 2 reads "i.n". Reordering the rows would change what stored numbers mean.
constexpr std::array<UnitEntry, 4> kUnits{{
    {"Millimetres", "mm"},
    {"Inches", "i/n"},
    {"Inches (decimal)", "i.n"},
    {"Points", "pt"},
}};

} // namespace

UnitChooser::UnitChooser(AppRuntimeConfig& config, UserDefaultsStore_IF* defaults, QWidget* parent)
    : QWidget(parent), m_Config(&config), m_Defaults(defaults)
{
    setFixedSize(kSize, kSize);
    setToolTip(tr("Set Current Units"));
}

QString UnitChooser::labelForUnits(int units)
{
    // The configuration's value is not checked before it gets here; -1 or 4 gives a null string,
    // and the corner is painted without a label.
    if (units < 0 || units >= static_cast<int>(kUnits.size()))
        return QString();
    return QString::fromLatin1(kUnits[static_cast<std::size_t>(units)].label);
}

void UnitChooser::setupQ7()
{
    // Set before the call, which returns at once while the flag is false.
    m_SetUp = true;
    receiveUnitChange();
}

void UnitChooser::receiveUnitChange()
{
    if (!m_SetUp)
        return;
    const int units = m_Config->getWorkingUnits();
    if (m_Defaults) {
        m_Defaults->setObject("WorkingUnits", PropertyValue(units));
        m_Defaults->synchronize();
    }
    m_Label = labelForUnits(units);
    update();
}

void UnitChooser::changeUnits(int units)
{
    // Set first, so that whoever reads the units back on the notification gets the new value.
    m_Config->setWorkingUnits(units);
    m_Config->notifyUnitChange();
}

QMenu* UnitChooser::makePopupMenu(QWidget* parent) const
{
    auto* menu = new QMenu(tr("Contextual Menu"), parent);
    // An action group is exclusive by default, so one tick at most shows; a units value outside
    // the table ticks none.
    auto* group = new QActionGroup(menu);
    const int current = m_Config->getWorkingUnits();
    for (int units = 0; units < static_cast<int>(kUnits.size()); ++units) {
        QAction* action = menu->addAction(tr(kUnits[static_cast<std::size_t>(units)].title));
        action->setCheckable(true);
        action->setChecked(units == current);
        action->setData(units);
        group->addAction(action);
    }
    return menu;
}

void UnitChooser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PW_UIColourManager::rulerBackgroundColour());
    painter.setPen(PW_UIColourManager::rulerTickColour());
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    painter.drawLine(rect().topRight(), rect().bottomRight());
    // Eight pixels: the label has to fit the 18-pixel corner.
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    painter.setPen(PW_UIColourManager::rulerPrimaryLabelColour());
    painter.drawText(rect(), Qt::AlignCenter, m_Label);
}

void UnitChooser::mousePressEvent(QMouseEvent* event)
{
    QMenu* menu = makePopupMenu(this);
    // popup() returns at once, so the menu has to outlive this call; without the attribute each
    // press would leave one more child menu behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { changeUnits(action->data().toInt()); });
    menu->popup(event->globalPosition().toPoint());
}

} // namespace Q7_NS
