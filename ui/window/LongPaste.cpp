#include "ui/window/LongPaste.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/services/InputRefusal.h"
#include "ui/window/IdleContentRelease.h"
#include "ui/window/ImageConversionBar.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_clipboard.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "integration/clipboard/q7_platform_clipboard.h"
#include "integration/clipboard/q7_x_selection_reader.h"
#include "integration/text/q7_file_types.h"
#include "integration/text/q7_platform_utils.h"
#include "integration/text/q7_rtf_reader.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <exception>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace Q7_NS {

namespace {

/// The documents a long paste goes into.
std::set<const Document*>& busyDocuments()
{
    static std::set<const Document*> documents;
    return documents;
}

/// The most a system clipboard's text may hold: beyond it the ordinary paste refuses it.
constexpr qsizetype kLargestText = qsizetype(64) * 1024 * 1024;

/// How a count reads in the strip: "2.1 MB", "600 KB".
QString sizeText(std::size_t characters)
{
    const double megabytes = static_cast<double>(characters) / (1024.0 * 1024.0);
    if (megabytes >= 1.0)
        return QObject::tr("%1 MB").arg(megabytes, 0, 'f', 1);
    return QObject::tr("%1 KB").arg(static_cast<qulonglong>((characters + 1023) / 1024));
}

/// Whether the system clipboard holds plain text alone: no files, pictures or styled text,
/// which the engine's clipboard reads in its own way.
bool plainTextOnly(const QMimeData& data)
{
    if (!data.hasText() || data.hasUrls() || data.hasImage())
        return false;
    for (const QString& format : data.formats()) {
        const QString lower = format.toLower();
        if (lower.contains(QLatin1String("rtf")) || lower == QLatin1String(ClipboardTypes::kPDF) ||
            lower == QLatin1String(ClipboardTypes::kPostScript) || lower.startsWith(QLatin1String("image/")))
            return false;
    }
    return true;
}

/// The clipboard's RTF format when it holds styled text alone (no files or pictures); empty
/// when not.
QString richTextFormat(const QMimeData& data)
{
    if (data.hasUrls() || data.hasImage())
        return QString();
    QString rtf;
    for (const QString& format : data.formats()) {
        const QString lower = format.toLower();
        if (lower == QLatin1String(ClipboardTypes::kPDF) || lower == QLatin1String(ClipboardTypes::kPostScript) ||
            lower.startsWith(QLatin1String("image/")))
            return QString();
        // The names the engine's clipboard reads RTF under, its own first.
        if (lower == QLatin1String(ClipboardTypes::kRTF) ||
            (rtf.isEmpty() && (lower == QLatin1String("text/richtext") || lower == QLatin1String("application/rtf"))))
            rtf = format;
    }
    return rtf;
}

/// Whether another program's clipboard text can be read off the window's thread: on an X
/// display, unless this program holds the clipboard itself (its data is at hand).
bool clipboardReadOffThread()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
           !QGuiApplication::clipboard()->ownsClipboard();
}

QString pastingLabel(std::size_t characters)
{
    return QObject::tr("Pasting %1 of text…").arg(sizeText(characters));
}

} // namespace

/// Where the pasted items come from, a piece at a time.
class LongPaste::Source {
public:
    virtual ~Source() = default;
    /// Appends up to about `count` items; nothing once at the end.
    virtual void take(ContentStream& into, std::size_t count) = 0;
    virtual bool atEnd() const = 0;
    virtual std::size_t done() const = 0;
    virtual std::size_t total() const = 0;
    /// Whether an item taken so far, other than a paragraph mark, has a style index other than
    /// 0: the layout looks through a long text for its fonts only then.
    virtual bool styled() const = 0;
    /// The paste ended (completed or not): what was borrowed goes back.
    virtual void release(bool completed) { (void)completed; }
};

/// Plain text of the system clipboard, turned into items piece by piece: the whole of it at
/// once would hold the window for seconds.
class LongPaste::TextSource final : public Source {
public:
    explicit TextSource(QString text) : m_text(std::move(text)) {}

    void take(ContentStream& into, std::size_t count) override
    {
        const qsizetype size = m_text.size();
        qsizetype end = std::min(size, m_at + static_cast<qsizetype>(count));
        // A piece never ends inside a surrogate pair or between CR and LF: each would make
        // two characters (or two paragraphs) of one.
        while (end < size && end > m_at &&
               (QChar::isHighSurrogate(m_text.at(end - 1).unicode()) || m_text.at(end - 1) == QLatin1Char('\r')))
            ++end;
        PlatformUtils::appendQStringToContentStream(m_text.mid(m_at, end - m_at), into);
        m_at = end;
    }
    bool atEnd() const override { return m_at >= m_text.size(); }
    std::size_t done() const override { return static_cast<std::size_t>(m_at); }
    std::size_t total() const override { return static_cast<std::size_t>(m_text.size()); }
    // Plain text's characters take the style of the place they go to (index 0).
    bool styled() const override { return false; }
    void release(bool) override
    {
        // A 20 MB text is 40 MB to give back to the system: in a later turn, not in the one
        // that moves the paste into the document.
        QTimer::singleShot(0, qApp, [text = std::exchange(m_text, QString())] { (void)text; });
    }

private:
    QString m_text;
    qsizetype m_at = 0;
};

/// The engine clipboard's texts, borrowed for the paste so that no change of the clipboard
/// meanwhile pulls them away, and copied piece by piece; they go back at the end.
class LongPaste::ItemsSource final : public Source {
public:
    ItemsSource(CopyManagerBase& copies, ClipboardTexts texts, uint64_t lentAt, bool foreign)
        : m_copies(&copies), m_texts(std::move(texts)), m_lentAt(lentAt), m_foreign(foreign)
    {
        for (const std::unique_ptr<ContentStream_IF>& text : m_texts)
            if (text != nullptr)
                m_total += text->size();
        seekText();
    }

    void take(ContentStream& into, std::size_t count) override
    {
        for (std::size_t n = 0; n < count && !atEnd(); ++n) {
            const ContentStreamItem_IF& item = **m_item;
            m_styled = m_styled || (!item.isParagraphSeparator() && item.styleIndex() != 0);
            into.appendItem(item.clone());
            ++m_done;
            if (++m_item == m_texts[m_text]->end()) {
                ++m_text;
                seekText();
            }
        }
    }
    bool atEnd() const override { return m_text >= m_texts.size(); }
    std::size_t done() const override { return m_done; }
    std::size_t total() const override { return m_total; }
    bool styled() const override { return m_styled; }
    void release(bool completed) override
    {
        // Fonts of another program's text become recent ones, as with an ordinary paste.
        if (completed && m_foreign)
            for (const std::unique_ptr<ContentStream_IF>& text : m_texts)
                if (text != nullptr)
                    FontManagerImpl::instance().addRecentFontsFromText(text->begin(), text->end());
        m_copies->getClipboard().giveBackContentStreams(std::move(m_texts), m_lentAt);
        m_texts.clear();
        m_text = 0;
    }

private:
    /// Moves to the first item of the current or a later text that has one.
    void seekText()
    {
        while (m_text < m_texts.size() && (m_texts[m_text] == nullptr || m_texts[m_text]->isEmpty()))
            ++m_text;
        if (m_text < m_texts.size())
            m_item = m_texts[m_text]->begin();
    }

    CopyManagerBase* m_copies;
    ClipboardTexts m_texts;
    uint64_t m_lentAt;
    bool m_foreign;
    std::size_t m_text = 0;
    ContentItemPosition m_item;
    std::size_t m_done = 0;
    std::size_t m_total = 0;
    bool m_styled = false;
};

/// Another program's styled text, its RTF read into attributed text and turned into items
/// piece by piece. Its fonts become recent ones once it is pasted, as with an ordinary paste.
class LongPaste::DocumentSource final : public Source {
public:
    DocumentSource(std::unique_ptr<QTextDocument> document, bool foreign)
        : m_document(std::move(document)), m_import(*m_document),
          m_total(static_cast<std::size_t>(m_document->characterCount())), m_foreign(foreign)
    {
    }

    void take(ContentStream& into, std::size_t count) override
    {
        const ContentStream& items = into;
        // The last item before the piece: the piece's own items follow it.
        const bool wasEmpty = items.isEmpty();
        ContentItemPosition last = items.end();
        if (!wasEmpty)
            --last;
        m_import.take(into, count);
        if (!m_foreign)
            return;
        // The styles the piece used, each once: the fonts are looked up only at the end.
        for (ContentItemPosition item = wasEmpty ? items.begin() : std::next(last); item != items.end(); ++item) {
            const ContentStreamItem_IF& current = **item;
            const auto index = static_cast<uint32_t>(current.styleIndex());
            if (current.isParagraphSeparator())
                m_paragraphStyles.insert(index);
            else if (index != 0 && index != m_lastCharacterStyle)
                m_characterStyles.insert(index);
            // Runs of one style are the rule: each run is noted once.
            if (!current.isParagraphSeparator())
                m_lastCharacterStyle = index;
        }
    }
    bool atEnd() const override { return m_import.atEnd(); }
    std::size_t done() const override { return std::min(m_import.done(), m_total); }
    std::size_t total() const override { return m_total; }
    bool styled() const override { return true; }
    void release(bool completed) override
    {
        if (completed && m_foreign) {
            ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
            FontManagerImpl& fonts = FontManagerImpl::instance();
            for (const uint32_t index : m_paragraphStyles)
                fonts.addRecentFont(styles.getCSParaStyleHandle(index)->itemStyle.font.font);
            for (const uint32_t index : m_characterStyles)
                fonts.addRecentFont(styles.getCSItemStyleHandle(index)->font.font);
        }
        // The attributed text of a long paste takes a while to give back: in a later turn.
        QTimer::singleShot(0, qApp, [document = std::shared_ptr<QTextDocument>(std::move(m_document))] {
            (void)document;
        });
    }

private:
    std::unique_ptr<QTextDocument> m_document;
    PlatformUtils::TextDocumentImport m_import;
    std::size_t m_total;
    bool m_foreign;
    std::set<uint32_t> m_paragraphStyles;
    std::set<uint32_t> m_characterStyles;
    uint32_t m_lastCharacterStyle = 0;
};

/// RTF read into attributed text on a worker thread: a long one would hold the window for
/// seconds. The attributed text is handed to the window's thread when done; destroying the
/// parse stops the worker, which gives up within moments, and waits for it.
class LongPaste::RTFParse {
public:
    explicit RTFParse(std::string bytes)
        : m_bytes(std::move(bytes)), m_window(QThread::currentThread()), m_worker([this] { run(); })
    {
    }
    ~RTFParse()
    {
        m_stop.store(true);
        m_worker.join();
    }
    RTFParse(const RTFParse&) = delete;
    RTFParse& operator=(const RTFParse&) = delete;

    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    /// Once finished: the attributed text, null when the data was not RTF.
    std::unique_ptr<QTextDocument> take() { return std::move(m_document); }

private:
    void run()
    {
        std::unique_ptr<QTextDocument> document = readRTF(m_bytes, &m_stop);
        std::string().swap(m_bytes);
        if (document != nullptr)
            document->moveToThread(m_window);
        m_document = std::move(document);
        m_finished.store(true, std::memory_order_release);
    }

    std::string m_bytes;
    QThread* m_window;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::unique_ptr<QTextDocument> m_document;
    // Last: the worker starts once everything it uses is made.
    std::thread m_worker;
};

LongPaste::LongPaste(Document& document, DocPresentationContext& context, ImageConversionBar* strip,
                     DocumentProxy* proxy, QObject* parent)
    : QObject(parent), m_document(document), m_context(context), m_strip(strip), m_proxy(proxy),
      m_readPoll(new QTimer(this)), m_stepTimer(new QTimer(this))
{
    m_readPoll->setInterval(20);
    connect(m_readPoll, &QTimer::timeout, this, &LongPaste::pollReader);
    // A timer of its own rather than a posted call: posted calls that post the next keep the
    // event loop's timers (the layout slices, the caret, the autosave) waiting at idle
    // priority, while timers due together take turns.
    m_stepTimer->setSingleShot(true);
    m_stepTimer->setInterval(0);
    connect(m_stepTimer, &QTimer::timeout, this, &LongPaste::step);
}

LongPaste::~LongPaste()
{
    // A window closing mid-paste pastes nothing.
    cancel();
}

bool LongPaste::busy(const Document& document) { return busyDocuments().contains(&document); }

std::size_t LongPaste::pasted() const { return m_source ? m_source->done() : 0; }
std::size_t LongPaste::total() const { return m_source ? m_source->total() : 0; }

bool LongPaste::start(CopyManagerBase& copies, bool restyle)
{
    if (running() || busy(m_document) || !copies.isSetup() || !m_context.canSelectText() ||
        m_context.selection().getTextSelection() == nullptr)
        return false;
    Clipboard& clipboard = copies.getClipboard();
    if (clipboard.numContentStreams() == 0)
        return false;
    if (clipboard.isPlatformDataPending()) {
        // Another program's plain text is read here, piece by piece, rather than by the engine's
        // clipboard, which would turn all of it into items at once. Only the formats are asked
        // for first, which is quick: pictures, styled text and files keep the engine's way.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr)
            return false;
        if (const QString rtf = richTextFormat(*data); !rtf.isEmpty()) {
            if (clipboardReadOffThread())
                return startReading(restyle, true);
            QByteArray bytes = data->data(rtf);
            // Short text goes the ordinary way, and text beyond the bound to its refusal.
            if (static_cast<std::size_t>(bytes.size()) < kLongPasteCharacters || bytes.size() > kLargestText)
                return false;
            return startRTF(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), restyle);
        }
        if (!plainTextOnly(*data))
            return false;
        if (clipboardReadOffThread())
            return startReading(restyle, false);
        QString text = data->text();
        // Short text goes the ordinary way, and text beyond the bound to its refusal. A UTF-16
        // unit is at most three bytes of UTF-8: only text near the bound is measured.
        if (static_cast<std::size_t>(text.size()) < kLongPasteCharacters || text.size() > kLargestText ||
            (text.size() > kLargestText / 3 && text.toUtf8().size() > kLargestText))
            return false;
        const QString label = pastingLabel(static_cast<std::size_t>(text.size()));
        return begin(std::make_unique<TextSource>(std::move(text)), restyle, label);
    }
    std::size_t characters = 0;
    for (const std::unique_ptr<ContentStream_IF>& text : clipboard.getContentStreams())
        if (text != nullptr)
            characters += text->size();
    if (characters < kLongPasteCharacters)
        return false;
    const QString label = pastingLabel(characters);
    const uint64_t generation = clipboard.generation();
    return begin(std::make_unique<ItemsSource>(copies, clipboard.lendContentStreams(), generation,
                                               !copies.hasOwnData() && !restyle),
                 restyle, label);
}

bool LongPaste::startText(const QString& text, const QString& label)
{
    if (running() || busy(m_document) || text.isEmpty() || !m_context.canSelectText() ||
        m_context.selection().getTextSelection() == nullptr)
        return false;
    return begin(std::make_unique<TextSource>(text), false, label);
}

bool LongPaste::startReading(bool restyle, bool rtf)
{
    XSelectionReader::Options options;
    options.largestBytes = kMaxInsertedTextBytes;
    options.rtf = rtf;
    auto reader = std::make_unique<XSelectionReader>(options);
    if (reader->waitFor(kReadWait)) {
        switch (reader->outcome()) {
        case XSelectionReader::Outcome::Read: {
            if (rtf) {
                std::string bytes = reader->takeBytes();
                if (bytes.size() < kLongPasteCharacters)
                    return false;
                return startRTF(std::move(bytes), restyle);
            }
            QString text = reader->takeText();
            // Short text goes the ordinary way, at once, as any paste.
            if (static_cast<std::size_t>(text.size()) < kLongPasteCharacters)
                return false;
            const QString label = pastingLabel(static_cast<std::size_t>(text.size()));
            return begin(std::make_unique<TextSource>(std::move(text)), restyle, label);
        }
        case XSelectionReader::Outcome::TooLarge:
            // The ordinary paste would read all of it first, only to refuse it.
            tellTooLarge();
            return true;
        default:
            // No text the reader could take: the ordinary paste looks for itself.
            return false;
        }
    }
    // The owner takes longer: the read goes on behind the strip, the window answering.
    if (!hold(restyle, tr("Pasting text…")))
        return false;
    m_reader = std::move(reader);
    m_readingRTF = rtf;
    m_readPoll->start();
    return true;
}

bool LongPaste::startRTF(std::string rtf, bool restyle)
{
    if (running() || busy(m_document) || rtf.empty() || !m_context.canSelectText() ||
        m_context.selection().getTextSelection() == nullptr || !hold(restyle, tr("Pasting text…")))
        return false;
    m_parse = std::make_unique<RTFParse>(std::move(rtf));
    m_readPoll->start();
    return true;
}

void LongPaste::parseEnded()
{
    m_readPoll->stop();
    std::unique_ptr<QTextDocument> document = m_parse->take();
    m_parse.reset();
    if (document == nullptr) {
        finish(false);
        tellReadFailure(tr("The styled text on the clipboard is not RTF that can be read."));
        return;
    }
    const QString label = pastingLabel(static_cast<std::size_t>(document->characterCount()));
    m_source = std::make_unique<DocumentSource>(std::move(document), !m_restyle);
    if (m_strip != nullptr)
        m_strip->showTask(label, [this] { cancel(); });
    scheduleStep();
}

void LongPaste::pollReader()
{
    if (m_reader == nullptr) {
        if (m_parse != nullptr && m_parse->finished())
            parseEnded();
        else if (m_parse == nullptr)
            m_readPoll->stop();
        return;
    }
    if (m_reader->finished()) {
        readEnded();
        return;
    }
    // Owners sending in increments announce the size first; the rest of the strip is the paste's.
    const std::uint64_t announced = m_reader->announced();
    if (m_strip != nullptr && announced > 0)
        m_strip->setTaskProgress(static_cast<int>(
            std::min<std::uint64_t>(99, m_reader->received() * 100 / announced)));
}

void LongPaste::readEnded()
{
    m_readPoll->stop();
    const XSelectionReader::Outcome outcome = m_reader->outcome();
    QString text = m_reader->takeText();
    std::string rtf = m_reader->takeBytes();
    m_reader.reset();
    using Outcome = XSelectionReader::Outcome;
    if (outcome == Outcome::Read && m_readingRTF && !rtf.empty()) {
        // Already holding the document: the parse goes on behind the same strip.
        m_parse = std::make_unique<RTFParse>(std::move(rtf));
        m_readPoll->start();
        return;
    }
    if (outcome == Outcome::Read && !text.isEmpty()) {
        const QString label = pastingLabel(static_cast<std::size_t>(text.size()));
        m_source = std::make_unique<TextSource>(std::move(text));
        if (m_strip != nullptr)
            m_strip->showTask(label, [this] { cancel(); });
        scheduleStep();
        return;
    }
    finish(false);
    switch (outcome) {
    case Outcome::TooLarge:
        tellTooLarge();
        break;
    case Outcome::NoOwner:
        tellReadFailure(tr("No program holds the clipboard's text any more."));
        break;
    case Outcome::OwnerGone:
        tellReadFailure(tr("The program that held the text went away before sending all of it."));
        break;
    case Outcome::TimedOut:
        tellReadFailure(tr("The program that holds the text stopped answering."));
        break;
    case Outcome::NoText:
        tellReadFailure(tr("The clipboard holds no text in a form that can be pasted."));
        break;
    case Outcome::Failed:
        tellReadFailure(tr("The clipboard could not be reached."));
        break;
    case Outcome::Read:
    case Outcome::Reading:
    case Outcome::Cancelled:
        break;
    }
}

void LongPaste::tellReadFailure(const QString& reason)
{
    q7Log("LongPaste: THE CLIPBOARD'S TEXT COULD NOT BE READ: %s, line %d", reason.toUtf8().constData(), __LINE__);
    alert(tr("The text on the clipboard could not be pasted.") + QStringLiteral("\n\n") + reason);
}

void LongPaste::tellTooLarge()
{
    q7Log("LongPaste: THE CLIPBOARD'S TEXT IS LARGER THAN %llu MB, line %d",
          static_cast<unsigned long long>(kMaxInsertedTextMegabytes), __LINE__);
    // As the engine's clipboard says of text it refuses.
    alert(tr("The text is too large to insert: it holds more than %1 MB, and at most %1 MB of text can be inserted.")
              .arg(static_cast<qulonglong>(kMaxInsertedTextMegabytes)));
}

void LongPaste::alert(const QString& message)
{
    // Window-modal and not waited for: the window goes on answering behind it.
    QWidget* window = m_strip != nullptr ? m_strip->window() : nullptr;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Unable to Insert Text"), message, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (window != nullptr)
        box->setWindowModality(Qt::WindowModal);
    box->open();
}

bool LongPaste::hold(bool restyle, const QString& label)
{
    const TextRangeRef caret = m_context.selection().hasTextRange() ? m_context.getSelectedTextRange()
                                                                     : m_context.getCaretTextRange();
    if (caret.m_Flow == nullptr || caret.m_PageManager == nullptr)
        return false;
    m_target = caret;
    m_replacesRange = m_context.selection().hasTextRange();
    m_items = std::make_unique<ContentStream>();
    m_restyle = restyle;
    // What pieces cost follows the paste's own text, never the one before it.
    m_pieceCharacters = kFirstPieceCharacters;
    m_turns = 0;
    busyDocuments().insert(&m_document);
    if (m_proxy != nullptr)
        m_proxy->setAutosaveHeld(true);
    // The strip's own Cancel stays in use, and Escape cancels.
    m_refusal = std::make_unique<InputRefusal>(
        [this](QObject* receiver) { return m_strip != nullptr && receiver == m_strip; }, [this] { cancel(); });
    if (m_strip != nullptr)
        m_strip->showTask(label, [this] { cancel(); });
    return true;
}

bool LongPaste::begin(std::unique_ptr<Source> source, bool restyle, const QString& label)
{
    if (!hold(restyle, label)) {
        source->release(false);
        return false;
    }
    m_source = std::move(source);
    scheduleStep();
    return true;
}

void LongPaste::scheduleStep()
{
    // The window's input, paints and layout slices come between two turns.
    if (!m_stepTimer->isActive())
        m_stepTimer->start();
}

void LongPaste::step()
{
    if (m_source == nullptr)
        return;
    ++m_turns;
    QElapsedTimer turn;
    turn.start();
    const auto budget = static_cast<qint64>(kTurnBudget.count());
    // The items are made here, a piece at a time; the document takes them all at the end in one
    // move. Putting each piece into the flow instead would lay out the paragraph that grows
    // with every piece again and again.
    while (!m_source->atEnd() && turn.elapsed() < budget) {
        QElapsedTimer piece;
        piece.start();
        m_source->take(*m_items, m_pieceCharacters);
        // Pieces of about a third of a turn: several per turn, none holding it long.
        const qint64 spent = std::max<qint64>(1, piece.elapsed());
        const double wanted = static_cast<double>(m_pieceCharacters) * static_cast<double>(budget) / 3.0 /
                              static_cast<double>(spent);
        // At most twice as much each time: a piece done within the clock's one millisecond
        // tells little of what a piece four times the size costs.
        m_pieceCharacters = std::clamp<std::size_t>(
            std::min(static_cast<std::size_t>(wanted), 2 * m_pieceCharacters), 1024, 1024 * 1024);
    }
    if (m_strip != nullptr && m_source->total() > 0)
        m_strip->setTaskProgress(static_cast<int>(100.0 * static_cast<double>(m_source->done()) /
                                                  static_cast<double>(m_source->total())));
    if (m_source->atEnd())
        complete();
    else
        scheduleStep();
}

void LongPaste::complete()
{
    std::unique_ptr<ContentStream> items = std::move(m_items);
    const auto count = static_cast<unsigned long>(items->size());
    if (count == 0) {
        finish(false);
        return;
    }
    // As an ordinary paste: the selected text goes and the text comes, one step in the
    // history. In the window's own context when it is still the one worked in, so that the
    // caret follows; else at the place the paste was asked for.
    auto stream = std::make_unique<CommandStreamExecAll>();
    ActingContext acting(m_context);
    ApplicationManager_IF* manager = applicationManager();
    const bool current = manager != nullptr && manager->getCurrentPC() == &m_context;
    const bool styled = m_source == nullptr || m_source->styled();
    bool placed = true;
    if (m_replacesRange) {
        std::unique_ptr<DocCMD_IF> deletion;
        if (current)
            deletion = std::make_unique<SelectionCMD_DeleteSelectedText>(
                SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/true));
        else
            deletion = std::make_unique<DocCMD_DeleteText>(m_target, /*keepFinalSeparator=*/true);
        placed = m_document.executeStreamStep(*stream, std::move(deletion), StepKeeping::Keep);
    }
    if (placed) {
        std::unique_ptr<DocCMD_IF> insertion;
        // The items stay where they are when no caret takes them.
        if (std::unique_ptr<DocCMDText_IF> atCaret =
                current ? SelectionCMD_InsertText::createDocCMD(std::move(*items), m_restyle, styled) : nullptr)
            insertion = std::make_unique<SelectionCMD_InsertText>(std::move(atCaret), count);
        else
            insertion = std::make_unique<DocCMD_InsertText>(
                TextRangeRef(*m_target.m_PageManager, *m_target.m_Flow, m_target.m_Start), std::move(*items),
                m_restyle, styled);
        placed = m_document.executeStreamStep(*stream, std::move(insertion), StepKeeping::Keep);
    }
    // A step that failed cleared the history; the stream is not recorded.
    if (placed)
        m_document.addCommand(std::move(stream));
    else
        q7Log("LongPaste::complete() THE PASTE FAILED, line %d", __LINE__);
    // What did not go in is let go of a piece at a time, as cancel does.
    if (!items->isEmpty())
        dispose(std::move(items));
    finish(placed);
}

void LongPaste::cancel()
{
    if (!running())
        return;
    // A read or a parse under way stops at once; nothing of it is kept.
    if (m_reader != nullptr) {
        m_readPoll->stop();
        m_reader->cancel();
        m_reader.reset();
    }
    if (m_parse != nullptr) {
        m_readPoll->stop();
        m_parse.reset();
    }
    // Nothing went into the document yet: the items made so far are let go of, and that alone.
    if (m_items)
        dispose(std::move(m_items));
    finish(false);
}

void LongPaste::dispose(std::unique_ptr<ContentStream> items)
{
    // Millions of items deleted at once would hold the window as long as making them did: the
    // program's release queue frees them over the coming idle turns.
    if (IdleContentRelease* release = IdleContentRelease::instance())
        release->queue().take(std::move(*items));
}

void LongPaste::finish(bool completed)
{
    if (m_source)
        m_source->release(completed);
    m_source.reset();
    busyDocuments().erase(&m_document);
    if (m_proxy != nullptr)
        m_proxy->setAutosaveHeld(false);
    m_refusal.reset();
    if (m_strip != nullptr)
        m_strip->endTask();
    emit ended(completed);
}

} // namespace Q7_NS
