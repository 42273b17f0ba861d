#pragma once

#include <QDialog>
#include <QString>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Q7_NS {

/// The panel that shows the stack trace of an error the program cannot recover from; the
/// last window the process shows before it quits.
class ExceptionReportPanelController : public QDialog {
    Q_OBJECT

public:
    ExceptionReportPanelController();
    ~ExceptionReportPanelController() override;

    /// The process-wide panel, made on first use; needs a QApplication.
    static ExceptionReportPanelController& sharedInstance();

    void setStackTrace(const QString& trace);
    QString stackTrace() const;
    /// The line naming the exception; an empty one hides it.
    void setExceptionSummary(const QString& summary);
    /// Shows the panel application-modal until the user quits or closes it, then hides it.
    void runModal();
    /// Ends the modal run.
    void cancelButtonPressed();

    QPushButton* quitButton() const { return m_QuitButton; }

protected:
    /// Closing the window ends the modal run as the quit button does.
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_Summary = nullptr;
    QPlainTextEdit* m_StackTrace = nullptr;
    QPushButton* m_QuitButton = nullptr;
};

} // namespace Q7_NS
