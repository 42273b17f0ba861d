#pragma once

#include <QString>
#include <QWidget>

class QMenu;

namespace Q7_NS {

class AppRuntimeConfig;
class UserDefaultsStore_IF;

/// The small control in the corner between a window's rulers that shows the working units of
/// the whole program and changes them from a menu; it stores them as the WorkingUnits default.
class UnitChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 18;

    /// The configuration and the defaults (neither owned) outlive the chooser; without
    /// defaults the units are not stored.
    UnitChooser(AppRuntimeConfig& config, UserDefaultsStore_IF* defaults, QWidget* parent = nullptr);

    /// The label of a working-units value ("mm", "i/n", "i.n", "pt"); empty for others.
    static QString labelForUnits(int units);
    /// From now on unit changes are shown and stored; shows the current units.
    void setupQ7();
    bool isQ7Setup() const { return m_SetUp; }
    /// Shows and stores the configuration's current units (nothing before setupQ7).
    void receiveUnitChange();
    /// Makes the units current for the whole program and tells every observer.
    void changeUnits(int units);
    QString label() const { return m_Label; }
    /// The four units in value order, the current one ticked.
    QMenu* makePopupMenu(QWidget* parent) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AppRuntimeConfig* m_Config;
    UserDefaultsStore_IF* m_Defaults;
    bool m_SetUp = false;
    QString m_Label;
};

} // namespace Q7_NS
