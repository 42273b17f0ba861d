#pragma once

#include "core_engine/commands/q7_text_range_ref.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class QTimer;

namespace Q7_NS {

class CopyManagerBase;
class ContentStream;
class DocPresentationContext;
class Document;
class DocumentProxy;
class ImageConversionBar;
class InputRefusal;
class XSelectionReader;

/// A long text pasted into a document window's text: its items are made piece by piece over
/// the window's idle turns, so that the window keeps answering, then moved into the document
/// at once as one undoable step. Another program's text on the X clipboard is read off the
/// window's thread first; a read that takes more than a moment goes on behind the strip too.
/// The strip over the information bar shows how far it has come,
/// and its Cancel (or Escape) stops it with nothing pasted. While it runs nothing else edits the document: keys, clicks and commands in
/// the program's windows are refused with a beep, and the document's autosave waits.
class LongPaste : public QObject {
    Q_OBJECT

public:
    /// From this many characters on a paste goes in piece by piece; below it, at once.
    static constexpr std::size_t kLongPasteCharacters = 256 * 1024;
    /// The time one idle turn spends pasting.
    static constexpr std::chrono::milliseconds kTurnBudget{12};
    /// How long a paste waits for another program's text before reading on behind the strip.
    static constexpr std::chrono::milliseconds kReadWait{40};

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
    /// Starts pasting styled text given as RTF, however long: it is read into attributed text
    /// off the window's thread, then pasted as a text is. False as for startText.
    bool startRTF(std::string rtf, bool restyle);
    bool running() const { return m_source != nullptr || m_reader != nullptr || m_parse != nullptr; }
    /// Stops with nothing pasted; nothing when not running.
    void cancel();
    /// Whether a long paste into the document runs (in any window).
    static bool busy(const Document& document);
    /// The characters pasted so far, and in all (UTF-16 units for another program's text).
    std::size_t pasted() const;
    std::size_t total() const;
    /// The turns the current or the last paste has taken to make its items so far.
    std::size_t turns() const { return m_turns; }

signals:
    /// The paste ended: completed (one step in the history) or taken back.
    void ended(bool completed);

private:
    class Source;
    class TextSource;
    class ItemsSource;
    class DocumentSource;
    class RTFParse;

    /// Takes the window's caret or selected text as the paste's place and holds the document
    /// as the paste does; false when there is no such place.
    bool hold(bool restyle, const QString& label);
    bool begin(std::unique_ptr<Source> source, bool restyle, const QString& label);
    /// Pastes the text (or with `rtf` the RTF) of the clipboard's owner, read off the window's
    /// thread; false when the ordinary paste is to read it instead (short text, or no text in
    /// the forms asked for).
    bool startReading(bool restyle, bool rtf);
    void parseEnded();
    /// The reader ended (or shows how far it came): the text goes on to be pasted, or the user
    /// hears why not.
    void pollReader();
    void readEnded();
    /// Tells the user, in an alert the window does not wait for, why nothing was pasted.
    void tellReadFailure(const QString& reason);
    void tellTooLarge();
    void alert(const QString& message);
    void step();
    void complete();
    /// Ends the paste; the strip and the program's input go back to normal.
    void finish(bool completed);
    void scheduleStep();
    /// Lets go of items a piece at a time over the coming turns.
    static void dispose(std::unique_ptr<ContentStream> items);

    Document& m_document;
    DocPresentationContext& m_context;
    QPointer<ImageConversionBar> m_strip;
    DocumentProxy* m_proxy;
    std::unique_ptr<Source> m_source;
    /// Another program's text being read for the paste; the items come once it is.
    std::unique_ptr<XSelectionReader> m_reader;
    bool m_readingRTF = false;
    /// Another program's RTF being read into attributed text.
    std::unique_ptr<RTFParse> m_parse;
    QTimer* m_readPoll = nullptr;
    /// Runs the next turn of making items.
    QTimer* m_stepTimer = nullptr;
    /// Keeps keys, clicks and drops out of the program's windows while the paste runs.
    std::unique_ptr<InputRefusal> m_refusal;
    /// The items made so far, all going in at the end.
    std::unique_ptr<ContentStream> m_items;
    /// The caret or the selected text the paste was asked for at.
    TextRangeRef m_target;
    bool m_replacesRange = false;
    bool m_restyle = false;
    /// How many characters one piece takes; follows what a piece costs.
    static constexpr std::size_t kFirstPieceCharacters = 16 * 1024;
    std::size_t m_pieceCharacters = kFirstPieceCharacters;
    std::size_t m_turns = 0;
};

} // namespace Q7_NS
