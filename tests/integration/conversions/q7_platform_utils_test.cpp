/*
 * Checks the conversions between the engine's content streams and Qt's strings, text documents and
 * formats, in both directions. Streams are built item by item or imported from a QTextDocument,
 * then compared through `describe`, which turns a stream into UTF-8 with a pilcrow for a paragraph
 * mark and `[text|address]` for a link. Items hold just a style index, so styles are registered
 * with the shared ContentStyleManagerImpl first and looked up there afterwards. A paragraph's
 * style hangs on the mark that ends it, which decides where several tests look. The engine
 * measures in millimetres and Qt's formats in points, hence the factor 72 / 25.4 and its inverse.
 */
#include "integration/text/q7_platform_utils.h"

#include "integration/conversions/conversions_test_support.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Q7_NS;
using namespace Q7_NS::PlatformUtils;
using pw_test::describe;

namespace {

class TextConversions : public pw_test::ConversionsTest {};

// Finds the style of the paragraph mark with the zero-based number `n`. The short-circuit in the
// condition means `seen` grows at marks and not at other items. In "one¶three¶four¶", `n` = 1
// gives the style of the paragraph "three". A stream with too few marks throws, which fails the
// test instead of reading past the end.
const CSParaStyle& paraStyleOfMark(const ContentStream_IF& stream, size_t n)
{
    size_t seen = 0;
    for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it)
        if ((*it)->isParagraphSeparator() && seen++ == n)
            return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(uint32_t((*it)->styleIndex()));
    throw std::out_of_range("no such paragraph mark");
}

TEST_F(TextConversions, PlainTextLineBreaksBecomeParagraphMarksAndUnstorableCodePointsFFFD)
{
    struct Case {
        std::u16string text;
        std::string items;
    };
    // CR LF counts as one break, so "\r\n\r" gives two marks, while a lone CR, LF, form feed,
    // U+0085 or U+2029 gives one each. Some literals are split, as in "\xB6" "b", because a hex
    // escape swallows following hex digits and b and c are such digits. The string with U+0000
    // needs its explicit length of 3, since otherwise it would end at the zero.
    const Case cases[] = {
        {u"a\r\nb", "a\xC2\xB6" "b"},
        {u"a\rb", "a\xC2\xB6" "b"},
        {u"a\nb", "a\xC2\xB6" "b"},
        {u"a\fb\x85" u"c\x2029", "a\xC2\xB6" "b\xC2\xB6" "c\xC2\xB6"},
        {u"\r\n\r", "\xC2\xB6\xC2\xB6"},
        // A surrogate pair is one code point; a lone one of either half is replaced.
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"x\xD83Dy\xDE00", "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
        {u"end\xD83D", "end\xEF\xBF\xBD"},
        {std::u16string(u"n\0l", 3), "n\xEF\xBF\xBDl"},
        {u"tab\t", "tab\t"},
    };
    // Imported marks take the default paragraph style, while the characters get style 0. The two
    // kinds of index belong to different tables, so the loop below has to tell marks from
    // characters.
    const uint32_t defaultPara = ContentStyleManagerImpl::instance().defaultCSParaStyleIndex();
    for (const Case& c : cases) {
        ContentStream stream;
        appendQStringToContentStream(QString::fromStdU16String(c.text), stream);
        EXPECT_EQ(describe(stream), c.items) << QString::fromStdU16String(c.text).toStdString();
        for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it)
            EXPECT_EQ(uint32_t((*it)->styleIndex()), (*it)->isParagraphSeparator() ? defaultPara : 0u);
    }
}

TEST_F(TextConversions, PlainExportWritesMarksAsReturnsPageNumbersAndLinkTexts)
{
    // The stream mixes the kinds of item that have no plain character of their own. The page
    // number comes out as "#Pn", U+2028 and the paragraph mark both as a carriage return, the link
    // as its display text without the address, and the lone surrogate as U+FFFD.
    ContentStream stream;
    appendCodePointsFromUTF8("a", stream, 0);
    stream.pushBack(std::make_unique<PageNumberCSItem>(0, 0));
    stream.pushBack(std::make_unique<CodePointCSItem>(0x2028, 0, 0));
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("site", "https://example.org/", 0, 0));
    stream.pushBack(std::make_unique<CodePointCSItem>(0xDC00, 0, 0));
    // U+E666 and U+E667 typed as characters (icon fonts use them) go as themselves.
    stream.pushBack(std::make_unique<CodePointCSItem>(0xE666, 0, 0));
    stream.pushBack(std::make_unique<CodePointCSItem>(0xE667, 0, 0));
    stream.appendParagraphSeparator(int32_t(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
    EXPECT_EQ(getQStringFromContentStream(stream.begin(), stream.end()),
              QString::fromUtf16(u"a#Pn\rsite\xFFFD\xE666\xE667\r"));

    // The attributed export writes the page number and the characters the same way.
    std::unique_ptr<QTextDocument> document = getTextDocumentFromContentStream(stream, stream.begin(), stream.end());
    // Just the parts around the breaks are compared here, because `toPlainText` turns line and
    // paragraph separators into newlines and the whole string would differ from the plain export.
    EXPECT_TRUE(document->toPlainText().startsWith(QStringLiteral("a#Pn")));
    EXPECT_TRUE(document->toPlainText().contains(QString::fromUtf16(u"\xE666\xE667")));
}

TEST_F(TextConversions, AttributedExportKeepsOrderAndPutsTheLinkOnItsDisplayTextOnly)
{
    ContentStream stream;
    appendCodePointsFromUTF8("x", stream, 0);
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("link", "https://example.org/a", 0, 0));
    appendCodePointsFromUTF8("y", stream, 0);
    stream.appendParagraphSeparator(int32_t(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));

    std::unique_ptr<QTextDocument> document = getTextDocumentFromContentStream(stream, stream.begin(), stream.end());
    const QTextBlock block = document->begin();
    EXPECT_EQ(block.text(), QStringLiteral("xlinky"));
    // Text and address of each anchored fragment are appended one after another. If x or y had
    // been given the link too, their letters would show up in this string, so one equality checks
    // both the link and its limits.
    QString linked;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor())
            linked += it.fragment().text() + "|" + it.fragment().charFormat().anchorHref();
    EXPECT_EQ(linked, QStringLiteral("link|https://example.org/a"));
}

TEST_F(TextConversions, ExportFromInsideAParagraphUsesThatParagraphsStyle)
{
    // The indents are in millimetres, and `first_indent` is measured from the same edge as
    // `left_indent`, not from the left indent itself. `updateLineHeight` is called once the layout
    // is set and before the style is registered.
    CSParaStyle centred;
    centred.layout.justification_type = ParagraphLayoutAttributes::CentreRagged;
    centred.layout.left_indent = 10.0;
    centred.layout.first_indent = 15.0;
    centred.updateLineHeight();
    const uint32_t centredIndex = ContentStyleManagerImpl::instance().registerCSParaStyle(centred);

    ContentStream stream;
    appendCodePointsFromUTF8("abc", stream, 0);
    stream.appendParagraphSeparator(int32_t(centredIndex));
    // The export starts at b, so the paragraph is entered in the middle. Its style still has to be
    // found by looking ahead to the mark that ends it, since nothing before b carries it.
    std::unique_ptr<QTextDocument> document =
        getTextDocumentFromContentStream(stream, std::next(stream.begin()), stream.end());
    const QTextBlockFormat format = document->begin().blockFormat();
    EXPECT_EQ(document->begin().text(), QStringLiteral("bc"));
    EXPECT_EQ(format.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The left margin is 10 mm, about 28.35 points. Qt's text indent is relative to that margin,
    // so the 15 mm first indent becomes 15 - 10 = 5 mm, about 14.17 points.
    EXPECT_NEAR(format.leftMargin(), 10.0 * 72.0 / 25.4, 1e-9);
    EXPECT_NEAR(format.textIndent(), 5.0 * 72.0 / 25.4, 1e-9);
}

TEST_F(TextConversions, LinkRunsBecomeOneHyperlinkItemEach)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat first;
    first.setAnchor(true);
    first.setAnchorHref(QStringLiteral("https://one.example/"));
    // `bold` is a copy of `first` and so has the same address, which is what lets "ab" and "c"
    // join into one item. "e" has that address as well but stands apart, because the unlinked "d"
    // lies between. "f" touches "e" and still starts a new item, because its address differs.
    QTextCharFormat bold = first;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat second = first;
    second.setAnchorHref(QStringLiteral("https://two.example/"));
    // A change of style inside a link does not split it; a change of address does.
    cursor.insertText(QStringLiteral("ab"), first);
    cursor.insertText(QStringLiteral("c"), bold);
    cursor.insertText(QStringLiteral("d"), QTextCharFormat());
    cursor.insertText(QStringLiteral("e"), first);
    cursor.insertText(QStringLiteral("f"), second);

    ContentStream stream;
    getContentStreamFromTextDocument(document, stream);
    EXPECT_EQ(describe(stream), "[abc|https://one.example/]d[e|https://one.example/][f|https://two.example/]");
}

TEST_F(TextConversions, FormFeedPutsTheNextParagraphAtTheTopOfAContainer)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QString::fromUtf16(u"one\fthree"));
    cursor.insertBlock();
    cursor.insertText(QString::fromUtf16(u"four\f"));

    ContentStream stream;
    getContentStreamFromTextDocument(document, stream);
    // Each form feed becomes a paragraph mark itself. The flag belongs to the paragraph after it
    // and is therefore found on mark 1, which ends "three", not on mark 0, which the form feed
    // made. The last form feed makes mark 2 and has no paragraph after it to flag.
    EXPECT_EQ(describe(stream), "one\xC2\xB6three\xC2\xB6" "four\xC2\xB6");
    EXPECT_FALSE(paraStyleOfMark(stream, 0).layout.top_of_container);
    EXPECT_TRUE(paraStyleOfMark(stream, 1).layout.top_of_container);
    // A form feed at the very end marks nothing.
    EXPECT_FALSE(paraStyleOfMark(stream, 2).layout.top_of_container);
}

TEST_F(TextConversions, LineHeightMultipleImportsAsScaledPercent)
{
    // Pairs of imported percentage and expected spacing. 10 and 150 are taken as they are, while
    // 0, 5 and 25000 lie outside the accepted range and fall back to 100, so a document cannot
    // bring in lines squeezed to nothing or spread without limit.
    const std::pair<double, int> cases[] = {{0.0, 100}, {150.0, 150}, {25000.0, 100}, {5.0, 100}, {10.0, 10}};
    for (const auto& [percent, expected] : cases) {
        QTextBlockFormat format;
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        format.setRightMargin(7.2);
        format.setTopMargin(72.0);
        CSParaStyle style;
        setParaStyleFromAttributes(style, format);
        EXPECT_EQ(style.layout.line_spacing_type, ParagraphLayoutAttributes::Scaled);
        EXPECT_EQ(style.layout.line_spacing, expected) << percent;
        // Margins go from points to millimetres: 7.2 * 25.4 / 72 = 2.54, and 72 points make 25.4.
        EXPECT_NEAR(style.layout.right_indent, 2.54, 1e-9);
        EXPECT_NEAR(style.layout.padding_before, 25.4, 1e-9);
    }
}

TEST_F(TextConversions, CharacterAttributesRoundTripThroughTheFormats)
{
    pw_test::CharacterLook look;
    look.fontName = "DejaVuSans-BoldOblique";
    look.underline = true;
    look.strike = true;
    look.script = 2;
    look.red = 1.0;
    look.sizePoints = 18.0;
    const int32_t index = pw_test::registerCharacterStyle(look);

    // The engine's single face name has to be split into what Qt understands: the family "DejaVu
    // Sans", a bold weight and an italic flag. `script` = 2 arrives as superscript.
    const TextAttributes attributes = getAttributesForStyleIndices(uint32_t(index), 0);
    EXPECT_EQ(attributes.character.fontWeight(), QFont::Bold);
    EXPECT_TRUE(attributes.character.fontItalic());
    EXPECT_EQ(attributes.character.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
    EXPECT_DOUBLE_EQ(attributes.character.fontPointSize(), 18.0);
    EXPECT_EQ(attributes.character.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // QColor's equality also compares the colour model, so the colour is brought to RGB before it
    // is compared.
    EXPECT_EQ(attributes.character.foreground().color().toRgb(), QColor(255, 0, 0));

    // The style starts with the default font and a size of 4.0, unlike the look registered above.
    // Equality with the registered style can thus hold only if the attributes carry over each
    // property that differs.
    CSItemStyle style(FontManagerImpl::instance().getDefaultFont(), 4.0);
    setItemStyleFromAttributes(style, attributes.character);
    EXPECT_EQ(style, *ContentStyleManagerImpl::instance().getCSItemStyleHandle(uint32_t(index)));

    // Without the engine name the family and traits find the face.
    QTextCharFormat byFamily = attributes.character;
    // Removing the property that holds the engine's own font name forces the lookup to go by
    // family, weight and slant, as it must for text formatted by another program.
    byFamily.clearProperty(kFontNameProperty);
    CSItemStyle resolved(FontManagerImpl::instance().getDefaultFont(), 4.0);
    setItemStyleFromAttributes(resolved, byFamily);
    EXPECT_EQ(resolved.font.getFontName(), "DejaVuSans-BoldOblique");
}

TEST_F(TextConversions, MissingFontKeepsItsNameWithTheDefaultStandingIn)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("No Such Family")});
    format.setFontWeight(QFont::Bold);
    format.setFontPointSize(9.0);
    CSItemStyle style(FontManagerImpl::instance().getDefaultFont(), 4.0);
    // The capture has to exist before the call, as it is asked afterwards for the message logged
    // during it.
    ScopedLogCapture log;
    setItemStyleFromAttributes(style, format);
    EXPECT_TRUE(log.contains("PlatformUtils::setItemStyleFromAttributes() NULL font retrieved"));
    EXPECT_EQ(style.font.font, FontManagerImpl::instance().getDefaultFont());
    // The name is built from the request, with the spaces dropped and the trait appended: "No Such
    // Family" in bold gives "NoSuchFamily-Bold". The font pointer is the default font, so text can
    // be drawn while the wanted name is kept. The size is still taken over: 9 points are 3.175 mm.
    EXPECT_EQ(style.font.getFontName(), "NoSuchFamily-Bold");
    EXPECT_NEAR(style.font.base_size, 9.0 * 25.4 / 72.0, 1e-12);
}

TEST_F(TextConversions, UUIDStringHasTheStandardUpperCaseForm)
{
    const QString first = createUUIDString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    // A second call must give a different string, which a constant of the right shape would not.
    EXPECT_NE(first, createUUIDString());
}

} // namespace
