#pragma once

#include <QCheckBox>

namespace Q7_NS {

/// A check box that can show a mixed state for a selection whose values differ. Only its
/// owner sets the mixed state; a click on a mixed switch turns it on, otherwise it inverts.
class PWTriStateSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit PWTriStateSwitch(QWidget* parent = nullptr);
    explicit PWTriStateSwitch(const QString& text, QWidget* parent = nullptr);
    ~PWTriStateSwitch() override;

    bool isMixed() const { return checkState() == Qt::PartiallyChecked; }
    void setMixed() { setCheckState(Qt::PartiallyChecked); }

protected:
    void nextCheckState() override;
};

} // namespace Q7_NS
