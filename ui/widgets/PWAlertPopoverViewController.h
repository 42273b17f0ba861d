#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace Q7_NS {

/// The content of a small message popover: one wrapped line or paragraph of text.
class PWAlertPopoverViewController : public QWidget {
    Q_OBJECT
public:
    explicit PWAlertPopoverViewController(QWidget* parent = nullptr);
    ~PWAlertPopoverViewController() override;

    QString userMsg() const;
    /// Shown as plain text, never as markup.
    void setUserMsg(const QString& message);

private:
    QLabel* m_Label;
};

} // namespace Q7_NS
