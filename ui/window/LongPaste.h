#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>

class QEvent;

namespace Q7_NS {

class CopyManagerBase;
class DocCMDStream_IF;
class DocPresentationContext;
class Document;
class DocumentProxy;
class Flow;
class PageManager;
class ImageConversionBar;

/// A long text pasted into a document window's text piece by piece over the window's idle
/// turns, so that the window keeps answering; the pieces make one undoable step. The strip
/// over the information bar shows how far it has come, and its Cancel (or Escape) takes back
/// what went in. While it runs nothing else edits the document: keys, clicks and commands in
/// the program's windows are refused with a beep, and the document's autosave waits.
class LongPaste : public QObject {
    Q_OBJECT

public:
    /// From this many characters on a paste goes in piece by piece; below it, at once.
    static constexpr std::size_t kLongPasteCharacters = 256 * 1024;
    /// The time one idle turn spends pasting.
    static constexpr std::chrono::milliseconds kTurnBudget{12};

    /// `strip` may be null (no progress shown).
    LongPaste(Document& document, DocPresentationContext& context, ImageConversionBar* strip,
              DocumentProxy* proxy, QObject* parent = nullptr);
    ~LongPaste() override;
    LongPaste(const LongPaste&) = delete;
    LongPaste& operator=(const LongPaste&) = delete;

    /// Starts pasting the clipboard's text at the window's caret or over its selected text
    /// when it is long; false, with nothing done, when it is not (or there is no text to
    /// paste into): the ordinary paste then does the work. With restyle the text takes the
    /// styles of the place it goes to.
    bool start(CopyManagerBase& copies, bool restyle);
    /// Starts pasting a text (one paragraph per line), however long; false when the window
    /// has no caret or selected text, or the text is empty.
    bool startText(const QString& text, const QString& label);
    bool running() const { return m_source != nullptr; }
    /// Takes back what went in and stops; nothing when not running.
    void cancel();
    /// Whether a long paste into the document runs (in any window).
    static bool busy(const Document& document);
    /// The characters pasted so far, and in all (UTF-16 units for another program's text).
    std::size_t pasted() const;
    std::size_t total() const;

signals:
    /// The paste ended: completed (one step in the history) or taken back.
    void ended(bool completed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Source;
    class TextSource;
    class ItemsSource;

    bool begin(std::unique_ptr<Source> source, bool restyle, const QString& label);
    void step();
    void complete();
    /// Ends the paste; the strip and the program's input go back to normal.
    void finish(bool completed);
    void scheduleStep();
    /// A caret before the item of the index in the window.
    void placeCaret(unsigned long index);

    Document& m_document;
    DocPresentationContext& m_context;
    QPointer<ImageConversionBar> m_strip;
    DocumentProxy* m_proxy;
    std::unique_ptr<Source> m_source;
    std::unique_ptr<DocCMDStream_IF> m_stream;
    PageManager* m_pages = nullptr;
    Flow* m_flow = nullptr;
    /// Where the paste began, and where the next piece goes.
    unsigned long m_startIndex = 0;
    unsigned long m_index = 0;
    bool m_restyle = false;
    /// How many characters one piece takes; follows what a piece costs.
    std::size_t m_pieceCharacters = 16 * 1024;
    bool m_stepScheduled = false;
};

} // namespace Q7_NS
