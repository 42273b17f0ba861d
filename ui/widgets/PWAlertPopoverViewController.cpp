#include "ui/widgets/PWAlertPopoverViewController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Q7_NS {

PWAlertPopoverViewController::PWAlertPopoverViewController(QWidget* parent)
    : QWidget(parent)
    , m_Label(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_Label);
    // Font names may contain "<" or "&": the message is never read as rich text.
    m_Label->setTextFormat(Qt::PlainText);
    m_Label->setWordWrap(true);
    m_Label->setMaximumWidth(320);
}

PWAlertPopoverViewController::~PWAlertPopoverViewController() = default;

QString PWAlertPopoverViewController::userMsg() const
{
    return m_Label->text();
}

void PWAlertPopoverViewController::setUserMsg(const QString& message)
{
    m_Label->setText(message);
}

} // namespace Q7_NS
