/*
 * Builds a modal dialog with a fixed message, an optional summary line, a read-only trace and one
 * button, and runs it in its own event loop. The texts are to be set before runModal(), which
 * returns only once the dialog has ended. The button and the window's close both end it through
 * reject(); what happens to the process afterwards is left to the caller.
 */
#include "ui/shell/ExceptionReportPanelController.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Q7_NS {

ExceptionReportPanelController::ExceptionReportPanelController()
{
    setObjectName(QStringLiteral("ExceptionPanel"));
    setWindowTitle(tr("Pagewick Vuzuzuzaz Error"));
    setWindowModality(Qt::ApplicationModal);

    auto* message = new QLabel(tr("Pagewick Vuzuzuzaz has met an error it cannot recover from and will quit. "
                                  "The stack trace below shows where the error happened."),
                               this);
    message->setWordWrap(true);
    m_Summary = new QLabel(this);
    m_Summary->setWordWrap(true);
    m_Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until setExceptionSummary() is given a text that is not empty.
    m_Summary->hide();
    m_StackTrace = new QPlainTextEdit(this);
    m_StackTrace->setReadOnly(true);
    // Without wrapping, each line of the trace stays one line on screen, and long ones scroll
    // sideways.
    m_StackTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_StackTrace->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(this);
    m_QuitButton = buttons->addButton(tr("Quit"), QDialogButtonBox::RejectRole);
    m_QuitButton->setDefault(true);
    // The button's own click is connected, so the box's rejected signal is not needed.
    connect(m_QuitButton, &QPushButton::clicked, this, &ExceptionReportPanelController::cancelButtonPressed);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(m_Summary);
    // The stretch of 1 gives the trace the spare height when the panel grows.
    layout->addWidget(m_StackTrace, 1);
    layout->addWidget(buttons);
    resize(640, 400);
}

ExceptionReportPanelController::~ExceptionReportPanelController() = default;

ExceptionReportPanelController& ExceptionReportPanelController::sharedInstance()
{
    // Never freed: the panel is the last window before the process ends.
    static auto* instance = new ExceptionReportPanelController();
    // Each call returns the same panel, so texts set earlier stay until they are replaced.
    return *instance;
}

void ExceptionReportPanelController::setStackTrace(const QString& trace)
{
    m_StackTrace->setPlainText(trace);
}

QString ExceptionReportPanelController::stackTrace() const
{
    return m_StackTrace->toPlainText();
}

void ExceptionReportPanelController::setExceptionSummary(const QString& summary)
{
    m_Summary->setText(summary);
    m_Summary->setVisible(!summary.isEmpty());
}

void ExceptionReportPanelController::runModal()
{
    exec();
    hide();
}

void ExceptionReportPanelController::cancelButtonPressed()
{
    reject();
}

void ExceptionReportPanelController::closeEvent(QCloseEvent* event)
{
    // The base class's handler is not called; reject() is what makes exec() return.
    event->accept();
    reject();
}

} // namespace Q7_NS
