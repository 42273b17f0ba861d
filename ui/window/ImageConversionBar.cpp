#include "ui/window/ImageConversionBar.h"

#include "ui/documents/ConvertingPictures.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolButton>
#include <QEvent>
#include <QFontMetrics>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace Q7_NS {

/// Hands the document's done and undone steps to the bar.
class ImageConversionBar::DocumentWatch final : public DocumentObserverImpl {
public:
    DocumentWatch(Document& document, ImageConversionBar& bar) : m_bar(&bar) { subscribe(&document); }
    void receiveDocumentCommandDone(Document&) override { m_bar->commandDone(); }
    void receiveDocumentCommandUndone(Document&) override { m_bar->commandUndone(); }

private:
    ImageConversionBar* m_bar;
};

ImageConversionBar::ImageConversionBar(Document& document, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_watch(std::make_unique<DocumentWatch>(document, *this)),
      m_message(new QLabel(tr("Converting the picture…"), this)),
      m_progress(new QProgressBar(this)),
      m_cancel(new QToolButton(this)),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    setObjectName("imageConversionBar");
    // It lies over the bar it is given as its parent, at that bar's size: showing it never
    // changes the size of the document view, which would have the whole page drawn again.
    setAutoFillBackground(true);
    if (parent != nullptr) {
        setFont(parent->font());
        parent->installEventFilter(this);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    // A busy bar: neither Ghostscript nor a trial drawing tells how far it has come.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    m_progress->setMaximumHeight(QFontMetrics(font()).height());
    m_cancel->setText(tr("Cancel"));
    m_cancel->setToolTip(tr("Stop converting and take the picture out again (Escape)"));
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, [this] { cancelShown(); });
    // Escape belongs to the tools except while a conversion shows.
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] { cancelShown(); });
    ImageConversions::addListener(this);
    // The pictures of the file just read are converted as the window opens: they are drawn
    // when ready.
    for (const std::shared_ptr<ImageConversion>& conversion : ImageConversions::running())
        if (documentHolds(document, *conversion))
            m_followed.push_back(Followed{conversion, std::nullopt, false, false, true});
    setVisible(false);
}

ImageConversionBar::~ImageConversionBar()
{
    ImageConversions::removeListener(this);
}

std::size_t ImageConversionBar::conversionsShown() const
{
    return static_cast<std::size_t>(std::count_if(m_followed.begin(), m_followed.end(), [](const Followed& f) {
        const std::shared_ptr<ImageConversion> conversion = f.conversion.lock();
        return f.insertedAt && conversion && conversion->state() == ImageConversion::State::Running;
    }));
}

bool ImageConversionBar::documentHolds(Document& document, const ImageConversion& conversion)
{
    return ConvertingPictures::documentHolds(document, conversion);
}

ImageConversionBar::Followed* ImageConversionBar::find(const ImageConversion& conversion)
{
    for (Followed& followed : m_followed)
        if (followed.conversion.lock().get() == &conversion)
            return &followed;
    return nullptr;
}

void ImageConversionBar::conversionStarted(const std::shared_ptr<ImageConversion>& conversion)
{
    if (find(*conversion) == nullptr)
        m_followed.push_back(Followed{conversion, std::nullopt, false, false, false});
    refresh();
}

void ImageConversionBar::commandDone()
{
    for (Followed& followed : m_followed) {
        const std::shared_ptr<ImageConversion> conversion = followed.conversion.lock();
        if (!conversion || followed.fromFile)
            continue;
        if (!followed.insertedAt) {
            // The paste or drop that read the picture has put it into this document.
            if (conversion->state() == ImageConversion::State::Running && documentHolds(m_document, *conversion))
                followed.insertedAt = m_document.getUndoCount();
        } else if (followed.cancelledByUndo && m_document.getUndoCount() >= *followed.insertedAt &&
                   documentHolds(m_document, *conversion)) {
            // A redo brought the picture back.
            followed.cancelledByUndo = false;
            conversion->restart();
        }
    }
    refresh();
}

void ImageConversionBar::commandUndone()
{
    for (Followed& followed : m_followed) {
        const std::shared_ptr<ImageConversion> conversion = followed.conversion.lock();
        if (!conversion || !followed.insertedAt || m_document.getUndoCount() >= *followed.insertedAt)
            continue;
        if (conversion->state() == ImageConversion::State::Running && !documentHolds(m_document, *conversion)) {
            // The undo took the placeholder away: nobody waits for the picture now.
            followed.cancelledByUndo = true;
            conversion->cancel();
        }
    }
    refresh();
}

void ImageConversionBar::cancelConversions()
{
    std::vector<std::shared_ptr<ImageConversion>> cancelled;
    for (Followed& followed : m_followed) {
        std::shared_ptr<ImageConversion> conversion = followed.conversion.lock();
        if (conversion && followed.insertedAt && conversion->state() == ImageConversion::State::Running) {
            followed.cancelledByUser = true;
            cancelled.push_back(std::move(conversion));
        }
    }
    // Each cancel tells conversionEnded, which takes the insertion back: the latest first, so
    // that pictures pasted one after another all go.
    for (auto conversion = cancelled.rbegin(); conversion != cancelled.rend(); ++conversion)
        (*conversion)->cancel();
    refresh();
}

void ImageConversionBar::conversionEnded(const std::shared_ptr<ImageConversion>& conversion)
{
    Followed* followed = find(*conversion);
    if (followed == nullptr)
        return;
    const Followed copy = *followed;
    const ImageConversion::State state = conversion->state();
    if (state == ImageConversion::State::Cancelled && copy.cancelledByUndo) {
        refresh(); // kept: a redo starts it again
        return;
    }
    std::erase_if(m_followed, [&conversion](const Followed& f) { return f.conversion.lock() == conversion; });
    if (copy.fromFile) {
        redrawDocument();
    } else if (copy.insertedAt) {
        if (state == ImageConversion::State::Finished) {
            redrawDocument();
        } else if (state == ImageConversion::State::Failed) {
            takeBackInsertion(copy, *conversion);
            // The alert comes on the loop's next turn: the window draws what the undo left
            // first, and neither step holds it for long.
            QTimer::singleShot(0, this, [this, reason = conversion->failureReason()] { showFailure(reason); });
        } else if (copy.cancelledByUser) {
            takeBackInsertion(copy, *conversion);
        }
    }
    refresh();
}

void ImageConversionBar::takeBackInsertion(const Followed& followed, const ImageConversion& conversion)
{
    // Only the insertion itself is taken back, by an undo, so that the history holds every
    // change; when other steps came after it the placeholder stays, with its bytes.
    if (followed.insertedAt && m_document.getUndoCount() == *followed.insertedAt &&
        documentHolds(m_document, conversion))
        m_document.undo();
    else
        redrawDocument();
}

void ImageConversionBar::redrawDocument()
{
    if (m_context == nullptr)
        return;
    // Posted at once: no command or event comes with a conversion's end to draw the window,
    // which would otherwise show the placeholder until the next one.
    m_context->requestRedraw(RA_FullModelRedraw);
    m_context->performRedraw();
}

void ImageConversionBar::showFailure(const std::string& reason)
{
    q7Log("ImageConversionBar::showFailure() CONVERSION FAILED: %s, line %d", reason.c_str(), __LINE__);
    // Window-modal and not waited for: the window goes on answering behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Unable to Use Image"),
                                tr("The picture could not be converted.") + "\n\n" + QString::fromStdString(reason),
                                QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void ImageConversionBar::showTask(const QString& label, std::function<void()> cancel, const QString& cancelTip,
                                  bool measured)
{
    m_taskLabel = label;
    m_taskCancel = std::move(cancel);
    m_progress->setRange(0, measured ? 100 : 0);
    m_progress->setValue(0);
    m_cancel->setToolTip(cancelTip.isEmpty() ? tr("Stop and take back what went in so far (Escape)") : cancelTip);
    refresh();
}

void ImageConversionBar::setTaskProgress(int percent)
{
    if (taskShown())
        m_progress->setValue(std::clamp(percent, 0, 100));
}

void ImageConversionBar::endTask()
{
    m_taskLabel.clear();
    m_taskCancel = nullptr;
    // Hidden first where nothing else is shown: a progress bar repaints itself at once when its
    // range changes, and with it the view beneath, in the turn that ended the task (a long
    // paste's last one, which has just laid the text out).
    refresh();
    // Back to a busy bar: neither Ghostscript nor a trial drawing tells how far it has come.
    m_progress->setRange(0, 0);
    m_cancel->setToolTip(tr("Stop converting and take the picture out again (Escape)"));
}

void ImageConversionBar::cancelShown()
{
    if (taskShown()) {
        // Copied first: the task's end clears it while it runs.
        const std::function<void()> cancel = m_taskCancel;
        cancel();
        return;
    }
    cancelConversions();
}

void ImageConversionBar::refresh()
{
    std::erase_if(m_followed, [](const Followed& f) { return f.conversion.expired(); });
    if (taskShown()) {
        m_message->setText(m_taskLabel);
        if (parentWidget() != nullptr) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        setVisible(true);
        m_escape->setEnabled(true);
        return;
    }
    const std::size_t shown = conversionsShown();
    if (shown > 1)
        m_message->setText(tr("Converting %1 pictures…").arg(shown));
    else
        m_message->setText(tr("Converting the picture…"));
    if (shown > 0 && parentWidget() != nullptr) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    setVisible(shown > 0);
    m_escape->setEnabled(shown > 0);
}

bool ImageConversionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace Q7_NS
