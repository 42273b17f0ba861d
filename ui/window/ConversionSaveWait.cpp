#include "ui/window/ConversionSaveWait.h"

#include "ui/services/ConvertingPictures.h"
#include "ui/window/DocWindow_IF.h"
#include "ui/window/ImageConversionBar.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"

#include <QLabel>
#include <QWidget>

#include <set>

namespace Q7_NS {

namespace {

/// The documents whose save waits for their pictures.
std::set<const Document*>& waitingDocuments()
{
    static std::set<const Document*> documents;
    return documents;
}

} // namespace

std::vector<std::shared_ptr<ImageConversion>> ConversionSaveWait::running(Document& document)
{
    std::vector<std::shared_ptr<ImageConversion>> found;
    for (std::shared_ptr<ImageConversion>& conversion : ImageConversions::running())
        if (conversion->state() == ImageConversion::State::Running &&
            ConvertingPictures::documentHolds(document, *conversion))
            found.push_back(std::move(conversion));
    return found;
}

bool ConversionSaveWait::waiting(const Document& document) { return waitingDocuments().contains(&document); }

QString ConversionSaveWait::label(std::size_t pictures)
{
    if (pictures > 1)
        return tr("Saving once %1 pictures are converted…").arg(pictures);
    return tr("Saving once the picture is converted…");
}

bool ConversionSaveWait::waitBeforeSave(DocWindow_IF& window)
{
    Document& document = window.document();
    // A save that waits already writes whatever another would: this one adds nothing.
    if (waiting(document))
        return false;
    if (running(document).empty())
        return true;
    ConversionSaveWait wait(window);
    return wait.run();
}

ConversionSaveWait::ConversionSaveWait(DocWindow_IF& window)
    : m_document(window.document()), m_window(&window.windowWidget()), m_strip(window.conversionBar())
{
}

ConversionSaveWait::~ConversionSaveWait()
{
    ImageConversions::removeListener(this);
    waitingDocuments().erase(&m_document);
    if (m_strip != nullptr)
        m_strip->endTask();
    // Last: what was kept for after the save may run from here on, once the save has written.
    m_hold.reset();
}

bool ConversionSaveWait::run()
{
    waitingDocuments().insert(&m_document);
    ImageConversions::addListener(this);
    m_hold = std::make_unique<SaveCommitWait::Hold>();
    connect(m_window, &QObject::destroyed, &m_loop, &QEventLoop::quit);
    std::size_t pictures = running(m_document).size();
    q7Log("ConversionSaveWait::run() THE SAVE WAITS FOR %zu PICTURES, line %d", pictures, __LINE__);
    if (m_strip != nullptr)
        m_strip->showTask(label(pictures), [this] { cancel(); },
                          tr("Stop converting, take the picture out again and save the rest (Escape)"),
                          /*measured=*/false);
    // Another picture may come in while the save waits (through an alert's answer, say): the
    // save waits for that one too.
    while (!m_window.isNull() && (pictures = running(m_document).size()) > 0) {
        if (m_strip != nullptr)
            m_strip->message()->setText(label(pictures));
        m_loop.exec();
    }
    return !m_window.isNull();
}

void ConversionSaveWait::cancel()
{
    // The pictures the user put in go as the strip's Cancel takes them, through the history;
    // those of the file itself then stop too, and keep the bytes they were read from.
    if (m_strip != nullptr)
        m_strip->cancelConversions();
    for (const std::shared_ptr<ImageConversion>& conversion : running(m_document))
        conversion->cancel();
    m_loop.quit();
}

void ConversionSaveWait::conversionStarted(const std::shared_ptr<ImageConversion>&) { m_loop.quit(); }

void ConversionSaveWait::conversionEnded(const std::shared_ptr<ImageConversion>&)
{
    // The loop looks again at what still runs.
    m_loop.quit();
}

} // namespace Q7_NS
