/*
 * Shows a form for a print job and turns its widgets into a PrintChoice. The constructor fills the
 * widgets and wires their signals to refresh(), which enables the fields that fit the chosen
 * printer entry. The enabled state of the path field then serves as the mark for printing to a
 * file: takeFirstKeys() and choice() both read it, so refresh() has to run before them. accept()
 * takes the path from choice() and closes the dialog at once, or first puts a question that calls
 * accept() again when the user agrees.
 */
#include "ui/window/PrintDialog.h"

#include "ui/widgets/FileChooser.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Q7_NS {

namespace {

constexpr int kMaximumCopies = 999;

} // namespace

// The constructor adds this text to the pop-up and refresh() compares against it, so both must get
// it from here.
QString PrintDialog::pdfFileEntry() { return tr("PDF File"); }

QString PrintDialog::title() { return tr("Print"); }

PrintDialog::PrintDialog(const PrinterList& printers, int pageCount, const QString& proposedPdfPath, QWidget* parent)
    : QDialog(parent)
    , m_Printer(new QComboBox(this))
    , m_PdfPath(new QLineEdit(proposedPdfPath, this))
    , m_Browse(new QPushButton(tr("Choose..."), this))
    , m_Copies(new QSpinBox(this))
    , m_AllPages(new QRadioButton(pageCount == 1 ? tr("The one page") : tr("All %1 pages").arg(pageCount), this))
    , m_Range(new QRadioButton(tr("From"), this))
    , m_From(new QSpinBox(this))
    , m_To(new QSpinBox(this))
{
    setObjectName("printDialog");
    setWindowTitle(title());
    // Room for a file's path.
    setMinimumWidth(460);
    m_Printer->setObjectName("printer");
    m_PdfPath->setObjectName("pdfPath");
    m_Copies->setObjectName("copies");
    m_From->setObjectName("fromPage");
    m_To->setObjectName("toPage");

    for (const std::string& name : printers.names)
        m_Printer->addItem(QString::fromStdString(name));
    // The PDF entry goes in last, after the queues; the fallback below and refresh() both count on
    // that place.
    m_Printer->addItem(pdfFileEntry());
    const int preferred = m_Printer->findText(QString::fromStdString(printers.defaultName));
    // findText gives -1 for a default that is not listed. With queues A and B and default B, index
    // 1 is taken; with no usable default, count 3 gives index 2, the PDF entry.
    m_Printer->setCurrentIndex(preferred >= 0 && !printers.defaultName.empty() ? preferred : m_Printer->count() - 1);

    m_Copies->setRange(1, kMaximumCopies);
    // A page count of 0 still gives the fields the valid range 1 to 1.
    const int pages = std::max(1, pageCount);
    for (QSpinBox* field : {m_From, m_To})
        field->setRange(1, pages);
    m_From->setValue(1);
    m_To->setValue(pages);
    m_AllPages->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_AllPages);
    group->addButton(m_Range);

    auto* file = new QHBoxLayout;
    file->addWidget(m_PdfPath, 1);
    file->addWidget(m_Browse);
    auto* range = new QHBoxLayout;
    range->addWidget(m_Range);
    range->addWidget(m_From);
    range->addWidget(new QLabel(tr("to"), this));
    range->addWidget(m_To);
    range->addStretch(1);
    auto* pagesColumn = new QVBoxLayout;
    pagesColumn->addWidget(m_AllPages);
    pagesColumn->addLayout(range);

    auto* form = new QFormLayout;
    form->addRow(tr("Printer:"), m_Printer);
    form->addRow(tr("File:"), file);
    form->addRow(tr("Copies:"), m_Copies);
    form->addRow(tr("Pages:"), pagesColumn);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_PrintButton = buttons->addButton(tr("Print"), QDialogButtonBox::AcceptRole);
    m_PrintButton->setObjectName("printButton");
    m_PrintButton->setDefault(true);
    // accept() is virtual, so this connection reaches the override here and its question about
    // replacing a file.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    // Connected only after the fields have their first values: setting the last page earlier would
    // have fired valueChanged and switched the choice from all pages to a range.
    connect(m_Printer, &QComboBox::currentIndexChanged, this, &PrintDialog::refresh);
    connect(m_PdfPath, &QLineEdit::textChanged, this, &PrintDialog::refresh);
    connect(m_Range, &QRadioButton::toggled, this, &PrintDialog::refresh);
    connect(m_Browse, &QPushButton::clicked, this, &PrintDialog::browse);
    // Typing a page number means a range.
    for (QSpinBox* field : {m_From, m_To})
        connect(field, &QSpinBox::valueChanged, this, [this] { m_Range->setChecked(true); });
    // The values set above reached no slot, so the enabled states are worked out once by hand,
    // before takeFirstKeys() reads them.
    refresh();
    takeFirstKeys();
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::refresh()
{
    // The index is checked as well as the text, so a queue that happens to bear the PDF entry's
    // name still counts as a queue.
    const bool toFile = m_Printer->currentText() == pdfFileEntry() && m_Printer->currentIndex() == m_Printer->count() - 1;
    m_PdfPath->setEnabled(toFile);
    m_Browse->setEnabled(toFile);
    // One file holds one copy.
    m_Copies->setEnabled(!toFile);
    m_PrintButton->setEnabled(!toFile || !m_PdfPath->text().trimmed().isEmpty());
}

void PrintDialog::takeFirstKeys()
{
    if (!m_PdfPath->isEnabled()) {
        m_Printer->setFocus();
        return;
    }
    // As an export dialog starts on its file's name, selected: a name typed at once takes its
    // place, in the proposed folder and with the suffix, and Return prints to it.
    m_PdfPath->setFocus();
    const QString path = m_PdfPath->text();
    // Without a slash lastIndexOf gives -1, so the name starts at 0. For "/tmp/Report.pdf" the
    // start is 5 and the end 15 - 4 = 11, which selects "Report"; a bare ".pdf" is selected whole.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype nameEnd = path.size();
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && nameEnd - 4 > nameStart)
        nameEnd -= 4;
    m_PdfPath->setSelection(int(nameStart), int(nameEnd - nameStart));
}

void PrintDialog::browse()
{
    // The answer comes through a callback, by which time the dialog may be gone; hence the
    // QPointer. An empty list leaves the path as it was.
    FileChooser::askToSave(this, tr("Print to PDF File"), m_PdfPath->text(), QStringLiteral("pdf"),
                           {tr("PDF files (*.pdf)")}, [self = QPointer<PrintDialog>(this)](const QStringList& files) {
                               if (self.isNull() || files.isEmpty())
                                   return;
                               // The chooser asked already when the file is there.
                               self->m_replaceAgreed = files.front();
                               self->m_PdfPath->setText(files.front());
                           });
}

void PrintDialog::accept()
{
    const QString path = choice().pdfPath;
    // The agreement holds for this one exact path, suffix included; a path edited afterwards is
    // asked about again if its file exists.
    if (path.isEmpty() || !QFileInfo(path).isFile() || path == m_replaceAgreed)
        return QDialog::accept();
    // One question at a time: a further accept while it is up does nothing.
    if (m_replaceQuestion)
        return;
    m_replaceQuestion = FileChooser::askToReplace(this, path, [this, path] {
        m_replaceAgreed = path;
        accept();
    });
}

PrintChoice PrintDialog::choice() const
{
    PrintChoice choice;
    // For a file, copies stays at 1 and printer stays empty. "/tmp/a" becomes "/tmp/a.pdf", while
    // "/tmp/a.PDF" is kept as typed.
    if (m_PdfPath->isEnabled()) {
        choice.pdfPath = m_PdfPath->text().trimmed();
        if (!choice.pdfPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            choice.pdfPath += QStringLiteral(".pdf");
    } else {
        choice.printer = m_Printer->currentText();
        choice.copies = m_Copies->value();
    }
    // The two ends may be entered in either order: from 7 to 3 gives pages 3 to 7. With all pages
    // chosen both stay 0.
    if (m_Range->isChecked()) {
        choice.firstPage = std::min(m_From->value(), m_To->value());
        choice.lastPage = std::max(m_From->value(), m_To->value());
    }
    return choice;
}

} // namespace Q7_NS
