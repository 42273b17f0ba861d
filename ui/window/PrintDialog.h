#pragma once

#include "integration/pdf/q7_cups_printing.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace Q7_NS {

/// What the print dialog settled: a queue or a PDF file, the copies and the pages.
struct PrintChoice {
    /// The queue; empty when the pages go to a PDF file.
    QString printer;
    /// The PDF file written instead of a queue; empty when printing on a queue.
    QString pdfPath;
    int copies = 1;
    /// Body pages from 1, both included; 0 and 0 for all of them.
    int firstPage = 0;
    int lastPage = 0;
};

/// The print dialog: the printer (every CUPS queue, or a PDF file), the number of copies and
/// which pages. It offers the default queue first and, without any queue, the PDF file; printing
/// over a file that is there asks first. Its file chooser and question run no loop of their own.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const PrinterList& printers, int pageCount, const QString& proposedPdfPath, QWidget* parent = nullptr);
    ~PrintDialog() override;

    PrintChoice choice() const;

    QComboBox& printerPopUp() { return *m_Printer; }
    QLineEdit& pdfPathField() { return *m_PdfPath; }
    QSpinBox& copiesField() { return *m_Copies; }
    QRadioButton& allPagesButton() { return *m_AllPages; }
    QRadioButton& rangeButton() { return *m_Range; }
    QSpinBox& fromField() { return *m_From; }
    QSpinBox& toField() { return *m_To; }
    QPushButton& printButton() { return *m_PrintButton; }

    /// The entry of the printer pop-up that writes a PDF file.
    static QString pdfFileEntry();
    /// The dialog's title.
    static QString title();
    /// The question whether to replace the PDF file, while it is up (for tests); null otherwise.
    QMessageBox* replaceQuestion() const { return m_replaceQuestion.data(); }

public slots:
    void accept() override;

private:
    void refresh();
    /// Gives the keyboard to where the user goes on: the printer pop-up, or with a PDF file
    /// the file's name.
    void takeFirstKeys();
    void browse();

    QComboBox* m_Printer;
    QLineEdit* m_PdfPath;
    QPushButton* m_Browse;
    QSpinBox* m_Copies;
    QRadioButton* m_AllPages;
    QRadioButton* m_Range;
    QSpinBox* m_From;
    QSpinBox* m_To;
    QPushButton* m_PrintButton;
    QPointer<QMessageBox> m_replaceQuestion;
    /// The file the user already agreed to replace, in the file chooser or the question.
    QString m_replaceAgreed;
};

} // namespace Q7_NS
