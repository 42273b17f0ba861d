#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_text.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QTextDocument;

namespace Q7_NS {

class CSItemStyle;
class CSParaStyle;

/// Moves text between content streams and Qt's strings, attributed text (a QTextDocument whose
/// character and block formats carry the styles, links as anchors) and RTF. Stateless; main
/// thread only. Whatever a function appends to a stream goes through its pushBack, and no
/// closing paragraph mark is added.
namespace PlatformUtils {

/// The character and paragraph attributes of one style pair.
struct TextAttributes {
    QTextCharFormat character;
    QTextBlockFormat paragraph;
};

/// The property under which a character format keeps the engine font's own name, so that a
/// round trip through attributed text finds the very face again (the family and weight that
/// Qt keeps do not always name one face).
inline constexpr int kFontNameProperty = QTextFormat::UserProperty + 1;

std::string stringFromQString(const QString& string);
QString qStringFromString(const std::string& utf8);
/// One element per UTF-16 unit: surrogate pairs are kept as their two units.
CodepointString toCodePointString(const QString& string);
/// A new random UUID in the 36-character form, upper case.
QString createUUIDString();

/// Plain text: line feed, form feed, NEL, U+2029, and a carriage return not followed by a
/// line feed each append a paragraph mark in the default paragraph style; every other code
/// point a plain item of style 0. Lone surrogates and code points a document cannot store
/// become U+FFFD.
void appendQStringToContentStream(const QString& string, ContentStream_IF& stream);
/// Styled items, paragraph marks (one per block but the last) and hyperlink items. A form
/// feed in a block ends a paragraph and puts the next paragraph at the top of a container.
void getContentStreamFromTextDocument(const QTextDocument& document, ContentStream_IF& stream);

/// The items getContentStreamFromTextDocument makes, made a piece at a time, so that a long
/// text can be imported over several turns. The document must outlive it, unchanged.
class TextDocumentImport {
public:
    explicit TextDocumentImport(const QTextDocument& document);
    ~TextDocumentImport();
    TextDocumentImport(const TextDocumentImport&) = delete;
    TextDocumentImport& operator=(const TextDocumentImport&) = delete;

    /// Appends the items of about `count` more of the document's characters (at least one; a
    /// link's characters go together).
    void take(ContentStream_IF& stream, std::size_t count);
    bool atEnd() const;
    /// The characters taken so far, each block's end counted as one: the document's
    /// characterCount() once at the end.
    std::size_t done() const;

private:
    class Importer;
    std::unique_ptr<Importer> m_importer;
};
/// Font (resolved through the font manager; a missing font keeps its name with the default
/// font standing in), size, super/subscript, colour, underline, strikethrough and outline.
/// Attributes the format does not set leave the style as it was.
void setItemStyleFromAttributes(CSItemStyle& style, const QTextCharFormat& format);
/// Alignment, indents, line-height multiple and spacing; then the line height is updated.
void setParaStyleFromAttributes(CSParaStyle& style, const QTextBlockFormat& format);
/// False, the stream unchanged, when the data is not RTF.
bool getContentStreamFromRTFData(ContentStream_IF& stream, const std::string& rtf);

/// The attributed text of [first, last) of stream; an empty range gives an empty document.
/// Each item takes the paragraph style of the mark that ends its paragraph in the stream.
std::unique_ptr<QTextDocument> getTextDocumentFromContentStream(const ContentStream_IF& stream,
                                                                ContentItemPosition first,
                                                                ContentItemPosition last);
/// Index 0 for the character style means the paragraph style's own character style; index 0
/// for the paragraph style the default one. An index the pools never issued counts as 0.
TextAttributes getAttributesForStyleIndices(uint32_t characterIndex, uint32_t paragraphIndex);
std::string getRTFDataFromContentStream(const ContentStream_IF& stream, ContentItemPosition first,
                                        ContentItemPosition last);
/// Paragraph marks and line separators become carriage returns, a page number "#Pn", a link
/// its display text.
QString getQStringFromContentStream(ContentItemPosition first, ContentItemPosition last);

/// The code point an import keeps: U+FFFD for a lone surrogate, a value beyond U+10FFFF or a
/// code point that a document file could not hold.
uint32_t sanitiseImportedCodePoint(uint32_t codePoint);

} // namespace PlatformUtils

} // namespace Q7_NS
