/*
 * Parses RTF bytes in one forward pass and builds a QTextDocument from them. readRTF checks the
 * signature, then an RTFReader splits the data into braces, control sequences and text bytes. A
 * brace pushes or pops a GroupState, so character formatting, destination and link end with their
 * group, while paragraph formatting, the font and colour tables and the field instructions belong
 * to the whole reader. Text goes through character(), which routes it by the group's destination
 * into a table, a field instruction or a run of the current paragraph. The document itself is made
 * last, from the collected paragraphs, and a stop flag found set on the way makes the result null.
 */
#include "integration/text/q7_rtf_reader.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

namespace {

/// Groups nested deeper than this are read as skipped text: real files stay far below it.
constexpr int kMaxDepth = 256;
/// Numeric parameters saturate here; RTF's own values are 16-bit, lengths in twips far less.
constexpr long kMaxParameter = 100000000;
/// Control words longer than this are no control words of ours.
constexpr size_t kMaxControlWordLength = 32;
// A twip is a twentieth of a point, so 720 twips are 36 points.
constexpr double kPointsPerTwip = 1.0 / 20.0;

/// Windows-1252 in 0x80 to 0x9F, where it differs from Latin-1; 0 marks the unassigned codes.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Serves both raw bytes and \'hh escapes. 0x93 reads table entry 19, U+201C; the unassigned 0x81
// gives U+FFFD.
char16_t fromWindows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = kWindows1252High[byte - 0x80];
        return mapped ? mapped : char16_t(0xFFFD);
    }
    // Outside the table's range the byte value is already the Unicode value.
    return byte;
}

// Decides in character() where a group's text goes: into the document, nowhere, into one of the
// two tables, or into the instruction of its field.
enum class Destination { Text, Skip, FontTable, ColourTable, FieldInstruction };

// The defaults are what \plain restores: 24 half-points are 12 points, and font -1 stands for the
// \deff font. The equality operator decides whether character() can reuse its cached format, so a
// new attribute must take part in it.
struct CharacterState {
    int font = -1;
    long halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool outline = false;
    int vertical = 0; ///< 1 superscript, -1 subscript
    long colour = 0;

    bool operator==(const CharacterState&) const = default;
};

// Lengths are in twips, and lineSpacing 0 means that no line height is set. The reader keeps one
// such state outside the groups: a closing brace does not undo it and \par carries it on to the
// next paragraph, until \pard resets it.
struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    long firstIndent = 0;
    long leftIndent = 0;
    long rightIndent = 0;
    long spaceBefore = 0;
    long spaceAfter = 0;
    long lineSpacing = 0;
    bool lineMultiple = false;
};

// Copied whole at each opening brace, so a nested group starts with its parent's formatting,
// destination, field and link, and its changes vanish when it is popped.
struct GroupState {
    CharacterState characters;
    Destination destination = Destination::Text;
    long unicodeSkip = 1;
    /// The field this group belongs to (index into the reader's fields), -1 outside fields.
    int field = -1;
    QString link;
};

// A stretch of text within one paragraph that shares one format.
struct Run {
    QTextCharFormat format;
    /// Which format of the reader's succession this is, so runs compare without the format.
    long generation = 0;
    QString text;
};

// Holds one paragraph until buildDocument; markFormat is the character format in force where the
// paragraph ended.
struct Paragraph {
    QTextBlockFormat format;
    QTextCharFormat markFormat;
    std::vector<Run> runs;
};

// Extracts the target from a field instruction, or nothing when it is no HYPERLINK or names no
// target. HYPERLINK "a.htm" \l "top" gives a.htm#top: the quoted token becomes url, \l sets
// localSwitch, and the next token becomes the anchor.
std::optional<QString> hyperlinkOf(const QString& instruction)
{
    const QString text = instruction.trimmed();
    if (!text.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive))
        return std::nullopt;
    QString url;
    QString anchor;
    // Starts just past the nine letters of HYPERLINK.
    qsizetype i = 9;
    bool localSwitch = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString token;
        if (c == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            // Without a closing quote the token takes the rest of the text, and i moves to the end
            // so that the loop stops.
            token = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? text.size() : end + 1;
        } else {
            qsizetype end = i;
            while (end < text.size() && !text.at(end).isSpace())
                ++end;
            token = text.mid(i, end - i);
            i = end;
            // Switches are not targets. \l alone changes the meaning of the token after it;
            // another switch is passed over and clears a pending \l.
            if (token.startsWith(u'\\')) {
                localSwitch = token == QStringLiteral("\\l");
                continue;
            }
        }
        // The first token not claimed by \l is the target; later ones, such as a tip text after
        // it, are ignored.
        if (localSwitch)
            anchor = token;
        else if (url.isEmpty())
            url = token;
        localSwitch = false;
    }
    // An anchor without a target gives "#top", a link inside the document.
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

// Matches exact, case-sensitive names. controlWord asks only about the first control word of a
// group, so the same word further inside a group does not silence its text.
bool isSkippedDestination(const std::string& word)
{
    static const char* const kSkipped[] = {
        "stylesheet", "info",       "pict",     "header",    "headerl",       "headerr",   "headerf",
        "footer",     "footerl",    "footerr",  "footerf",   "footnote",      "annotation", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
        "latentstyles", "datastore", "object",  "nonshppict", "filetbl",      "revtbl",    "pgdsctbl",
        "template",   "private",    "comment",  "author",    "operator",      "title",     "subject",
        "keywords",   "doccomm",    "objdata",  "txe",       "xe",            "tc",        "buptim",
        "creatim",    "printim",    "revtim",   "company",   "bkmkstart",     "bkmkend",   "shpinst",
        "atnid",      "atnauthor",  "atrfstart", "atrfend",  "ftnsep",        "ftnsepc",   "aftnsep"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Reads one piece of data once: read() moves m_pos to the end and moves the paragraphs' contents
// along. The bytes are viewed, not copied, so they must outlive the reader; stop may be null.
class RTFReader {
public:
    RTFReader(std::string_view data, const std::atomic<bool>* stop)
        : m_data(data), m_stop(stop)
    {
        // A base group outside every brace gives state() an element to return from the start.
        m_groups.emplace_back();
    }

    std::unique_ptr<QTextDocument> read()
    {
        while (m_pos < m_data.size()) {
            // Position 0 passes the mask too, so a flag set beforehand returns null before
            // anything is read.
            if ((m_pos & kStopCheckMask) == 0 && stopped())
                return nullptr;
            const char c = m_data[m_pos++];
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                controlSequence();
            else if (c == '\r' || c == '\n' || c == '\0')
                continue;
            else {
                // m_groupStart survives only line breaks, NULs and \* after the opening brace;
                // once text has come, a word can no longer name the group's destination.
                m_groupStart = false;
                character(fromWindows1252(static_cast<unsigned char>(c)));
            }
        }
        return buildDocument();
    }

private:
    /// How often the reader looks whether it is to stop: every 64 KB of the data.
    static constexpr size_t kStopCheckMask = 64 * 1024 - 1;

    // Relaxed order is enough because the flag's value is the whole message; no other data is read
    // on the strength of it.
    bool stopped() const { return m_stop != nullptr && m_stop->load(std::memory_order_relaxed); }

    GroupState& state() { return m_groups.back(); }
    // Groups past the depth limit have no state of their own, so the top of the stack alone could
    // not tell that they are skipped.
    bool skipping() const { return m_overflowDepth > 0 || m_groups.back().destination == Destination::Skip; }

    // The base group counts towards the limit: 255 open braces get a state, and the 256th only
    // raises m_overflowDepth. Counting keeps the later closing braces matched to their groups.
    void openGroup()
    {
        if (m_overflowDepth > 0 || m_groups.size() >= size_t(kMaxDepth)) {
            ++m_overflowDepth;
            return;
        }
        // The argument lies inside the vector itself; push_back copies it correctly even when the
        // vector has to grow.
        m_groups.push_back(m_groups.back());
        m_groupStart = true;
        m_pendingSkip = 0;
    }

    void closeGroup()
    {
        m_pendingSkip = 0;
        m_groupStart = false;
        // Overflowed groups are the innermost ones, so they close first and leave the stack
        // untouched.
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return;
        }
        // Stores a font whose name lacked its closing semicolon. This must come before the pop,
        // which would bring back the parent's destination.
        if (state().destination == Destination::FontTable)
            endFontEntry();
        // The outermost group never closes: text after a stray brace still reads.
        if (m_groups.size() > 1)
            m_groups.pop_back();
    }

    /// Reads a control word or symbol after its backslash.
    void controlSequence()
    {
        // A lone backslash at the end of the data is dropped.
        if (m_pos >= m_data.size())
            return;
        const char first = m_data[m_pos];
        if (!isLetter(first)) {
            // The symbol is consumed first, so controlSymbol finds the hex digits of \'hh at
            // m_pos.
            ++m_pos;
            // "\*" only marks the destination word that follows it.
            if (first != '*')
                m_groupStart = false;
            controlSymbol(first);
            return;
        }
        std::string word;
        // The letters of an overlong word are consumed even when they are not kept, so its tail
        // does not turn into text. The cut word matches none of the handled words, which are all
        // shorter.
        while (m_pos < m_data.size() && isLetter(m_data[m_pos])) {
            if (word.size() < kMaxControlWordLength)
                word.push_back(m_data[m_pos]);
            ++m_pos;
        }
        std::optional<long> parameter;
        bool negative = false;
        // A hyphen belongs to the word only when a digit follows; in \b-x it is text.
        if (m_pos < m_data.size() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() && isDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            long value = 0;
            while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
                // Saturating at every digit keeps the product and sum at or below 1000000009,
                // which fits even a 32-bit long.
                value = std::min(kMaxParameter, value * 10 + (m_data[m_pos] - '0'));
                ++m_pos;
            }
            parameter = negative ? -value : value;
        }
        // One space ends the control word and is part of it; a second space is text.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;
        // Saved before it is cleared, because controlWord must know whether this word was the
        // first in its group.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        controlWord(word, parameter, atGroupStart);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Handles a backslash followed by a non-letter, which is already consumed. Unknown symbols
    // produce nothing.
    void controlSymbol(char symbol)
    {
        switch (symbol) {
        case '\'': {
            int value = 0;
            int digits = 0;
            // Takes at most two digits: \'e9 gives 14 * 16 + 9 = 233, U+00E9. With no digit
            // nothing is added, and the byte found instead is left for read().
            while (digits < 2 && m_pos < m_data.size() && hexValue(m_data[m_pos]) >= 0) {
                value = value * 16 + hexValue(m_data[m_pos]);
                ++m_pos;
                ++digits;
            }
            if (digits > 0)
                character(fromWindows1252(static_cast<unsigned char>(value)));
            return;
        }
        case '*':
            // Stays set until the next control word takes and clears it.
            m_starred = true;
            return;
        case '~':
            character(0xA0);
            return;
        case '_':
            character(0x2011);
            return;
        case '-':
            // An optional hyphen: the layout finds its own break points.
            return;
        case '\\':
        case '{':
        case '}':
            character(char16_t(symbol));
            return;
        // An escaped line break acts as \par, unlike a bare one, which read() drops. In a CR LF
        // pair the escaped CR ends the paragraph and the LF is then dropped as a bare one.
        case '\r':
        case '\n':
            paragraphEnd();
            return;
        default:
            return;
        }
    }

    void controlWord(const std::string& word, std::optional<long> parameter, bool atGroupStart)
    {
        const bool starred = m_starred;
        m_starred = false;
        // A missing parameter reads as 1, so \b turns bold on and \b0 turns it off. Words with
        // another default look at parameter itself.
        const long value = parameter.value_or(1);
        GroupState& group = state();

        if (word == "bin") {
            // Binary data is skipped whatever the destination.
            const size_t count = size_t(std::max(0L, parameter.value_or(0)));
            // Bounded by the bytes left, so m_pos cannot pass the end. Jumping over the bytes
            // keeps braces and backslashes among them from being parsed.
            m_pos += std::min(count, m_data.size() - m_pos);
            return;
        }
        // Here state() is the deepest stored group, not the one being read, and must not be
        // changed by it.
        if (m_overflowDepth > 0)
            return;
        // Tested before the \* rule because the word usually comes as {\*\fldinst ...}, which that
        // rule would drop. The field index was copied down from the enclosing \field group;
        // without one there is nowhere to collect the text.
        if (word == "fldinst") {
            group.destination = group.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
            return;
        }
        // Relies on the instruction group coming before the result group, so its text is already
        // collected. The link is set on this group, reaches nested groups by copying, and ends
        // with the closing brace.
        if (word == "fldrslt") {
            group.destination = Destination::Text;
            if (group.field >= 0)
                if (std::optional<QString> link = hyperlinkOf(m_fields[size_t(group.field)]))
                    group.link = *link;
            return;
        }
        // \* marks a destination that a reader may ignore when it does not know it. A group whose
        // first word carries it is dropped whole, unless the word was dealt with above.
        if (starred && atGroupStart) {
            group.destination = Destination::Skip;
            return;
        }
        if (group.destination == Destination::Skip)
            return;
        if (atGroupStart && isSkippedDestination(word)) {
            group.destination = Destination::Skip;
            return;
        }
        // Each field gets its own instruction string, so a nested field does not add to the outer
        // one's, and it starts without the outer link.
        if (word == "field") {
            m_fields.emplace_back();
            group.field = int(m_fields.size()) - 1;
            group.link.clear();
            return;
        }
        if (word == "fonttbl") {
            group.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            group.destination = Destination::ColourTable;
            // -1 means that the component was not given, which is different from a given 0.
            m_colourComponents = {-1, -1, -1};
            return;
        }
        if (group.destination == Destination::FontTable) {
            // \f with its number opens an entry, after closing one still open. Other words in the
            // table, such as family names, are ignored so that they do not disturb the name being
            // collected.
            if (word == "f") {
                endFontEntry();
                m_fontEntry = value;
            }
            return;
        }
        if (group.destination == Destination::ColourTable) {
            const int component = word == "red" ? 0 : word == "green" ? 1 : word == "blue" ? 2 : -1;
            if (component >= 0)
                m_colourComponents[size_t(component)] = int(std::clamp(value, 0L, 255L));
            return;
        }
        if (word == "u") {
            long unit = parameter.value_or(0);
            if (unit < 0)
                unit += 65536;
            m_pendingSkip = 0;
            character(char16_t(std::clamp(unit, 0L, 65535L)));
            m_pendingSkip = group.unicodeSkip;
            return;
        }
        if (m_pendingSkip > 0) {
            // A control word among the fallback characters counts as one of them.
            --m_pendingSkip;
            return;
        }
        characterOrParagraphWord(word, parameter, value);
    }

    void characterOrParagraphWord(const std::string& word, std::optional<long> parameter, long value)
    {
        CharacterState& chars = state().characters;
        const bool on = value != 0;
        if (word == "uc")
            state().unicodeSkip = std::clamp(value, 0L, 10L);
        else if (word == "deff")
            m_defaultFont = int(std::clamp(value, -1L, kMaxParameter)), m_formatCached = false;
        else if (word == "plain")
            chars = CharacterState();
        else if (word == "f")
            chars.font = int(std::clamp(value, -1L, kMaxParameter));
        else if (word == "fs")
            chars.halfPoints = std::clamp(value, 1L, 3276L);
        else if (word == "b")
            chars.bold = on;
        else if (word == "i")
            chars.italic = on;
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulth" || word == "ulw" || word == "uldash")
            chars.underline = on;
        else if (word == "ulnone")
            chars.underline = false;
        else if (word == "strike" || word == "striked")
            chars.strike = on;
        else if (word == "outl")
            chars.outline = on;
        else if (word == "super")
            chars.vertical = 1;
        else if (word == "sub")
            chars.vertical = -1;
        else if (word == "nosupersub")
            chars.vertical = 0;
        else if (word == "up")
            chars.vertical = parameter.value_or(6) > 0 ? 1 : 0;
        else if (word == "dn")
            chars.vertical = parameter.value_or(6) > 0 ? -1 : 0;
        else if (word == "cf")
            chars.colour = std::clamp(value, 0L, kMaxParameter);
        else if (word == "pard")
            m_paragraph = ParagraphState();
        else if (word == "ql")
            m_paragraph.alignment = Qt::AlignLeft;
        else if (word == "qr")
            m_paragraph.alignment = Qt::AlignRight;
        else if (word == "qc")
            m_paragraph.alignment = Qt::AlignHCenter;
        else if (word == "qj")
            m_paragraph.alignment = Qt::AlignJustify;
        else if (word == "fi")
            m_paragraph.firstIndent = value;
        else if (word == "li")
            m_paragraph.leftIndent = value;
        else if (word == "ri")
            m_paragraph.rightIndent = value;
        else if (word == "sb")
            m_paragraph.spaceBefore = value;
        else if (word == "sa")
            m_paragraph.spaceAfter = value;
        else if (word == "sl")
            m_paragraph.lineSpacing = parameter.value_or(0);
        else if (word == "slmult")
            m_paragraph.lineMultiple = on;
        else if (word == "par" || word == "sect" || word == "row")
            paragraphEnd();
        else if (word == "line")
            character(0x2028);
        else if (word == "page")
            character(0x0C);
        else if (word == "tab" || word == "cell")
            character(u'\t');
        else if (word == "emdash")
            character(0x2014);
        else if (word == "endash")
            character(0x2013);
        else if (word == "bullet")
            character(0x2022);
        else if (word == "lquote")
            character(0x2018);
        else if (word == "rquote")
            character(0x2019);
        else if (word == "ldblquote")
            character(0x201C);
        else if (word == "rdblquote")
            character(0x201D);
    }

    // Takes one UTF-16 unit, so a character beyond U+FFFF arrives as two calls, and its surrogates
    // sit side by side in the text.
    void character(char16_t unit)
    {
        if (skipping())
            return;
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        GroupState& group = state();
        switch (group.destination) {
        case Destination::FontTable:
            if (unit == u';')
                endFontEntry();
            else
                m_fontName += QChar(unit);
            return;
        case Destination::ColourTable:
            if (unit == u';') {
                // An entry without components is stored as an invalid colour to keep the
                // numbering: in ";\red255\green0\blue0;" entry 0 is invalid and entry 1 is red.
                // When only some components are given, the others count as 0.
                m_colours.push_back(m_colourComponents[0] < 0 && m_colourComponents[1] < 0 && m_colourComponents[2] < 0
                                        ? QColor()
                                        : QColor(std::max(0, m_colourComponents[0]), std::max(0, m_colourComponents[1]),
                                                 std::max(0, m_colourComponents[2])));
                m_colourComponents = {-1, -1, -1};
                // A \cf number that had no entry when the format was cached may have one now.
                m_formatCached = false;
            }
            return;
        case Destination::FieldInstruction:
            // The index is valid here: controlWord chooses this destination only inside a field,
            // and nested groups copy both values.
            m_fields[size_t(group.field)] += QChar(unit);
            return;
        case Destination::Skip:
            return;
        case Destination::Text:
            break;
        }
        // Building a format for every unit would be wasteful, so it is rebuilt only when the
        // characters or link differ from the last ones, or a table changed. Each rebuild gets a
        // new generation: a{\b b}c makes three runs with generations 1, 2 and 3, though the first
        // and last look alike.
        if (!m_formatCached || !(m_cachedCharacters == group.characters) || m_cachedLink != group.link) {
            m_cachedFormat = formatOf(group);
            m_cachedCharacters = group.characters;
            m_cachedLink = group.link;
            m_formatCached = true;
            ++m_formatGeneration;
        }
        std::vector<Run>& runs = m_current.runs;
        // A new paragraph has no runs, so it needs one even when the format has not changed.
        if (runs.empty() || runs.back().generation != m_formatGeneration)
            runs.push_back(Run{m_cachedFormat, m_formatGeneration, QString()});
        runs.back().text += QChar(unit);
    }

    // Called at a semicolon, at the next \f and at a closing brace. Repeated calls do no harm,
    // since each leaves no entry open. The first name given for a number wins, and an empty one is
    // not stored.
    void endFontEntry()
    {
        const QString name = m_fontName.trimmed();
        if (m_fontEntry >= 0 && !name.isEmpty() && !m_fonts.count(m_fontEntry)) {
            m_fonts[m_fontEntry] = name;
            m_formatCached = false;
        }
        m_fontName.clear();
        m_fontEntry = -1;
    }

    // Turns a group's state into Qt's format. Weight and italic are always set; underline,
    // strikethrough, outline and vertical alignment only when they are on.
    QTextCharFormat formatOf(const GroupState& group) const
    {
        const CharacterState& chars = group.characters;
        QTextCharFormat format;
        auto font = m_fonts.find(chars.font >= 0 ? chars.font : m_defaultFont);
        // An unknown font number falls back to the default font; if that is unknown too, no family
        // is set.
        if (font == m_fonts.end())
            font = m_fonts.find(m_defaultFont);
        if (font != m_fonts.end())
            format.setFontFamilies(QStringList{font->second});
        format.setFontPointSize(double(chars.halfPoints) / 2.0);
        format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(chars.italic);
        if (chars.underline)
            format.setFontUnderline(true);
        if (chars.strike)
            format.setFontStrikeOut(true);
        if (chars.outline)
            format.setTextOutline(QPen(Qt::black, 1.0));
        if (chars.vertical != 0)
            format.setVerticalAlignment(chars.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                           : QTextCharFormat::AlignSubScript);
        // Entry 0, usually empty, is the automatic colour: no colour of its own.
        if (chars.colour > 0 && size_t(chars.colour) < m_colours.size() && m_colours[size_t(chars.colour)].isValid())
            format.setForeground(m_colours[size_t(chars.colour)]);
        if (!group.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(group.link);
        }
        return format;
    }

    // Converts the shared paragraph state as it stands at the moment of the call, from twips to
    // points.
    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat format;
        format.setAlignment(m_paragraph.alignment);
        format.setTextIndent(double(m_paragraph.firstIndent) * kPointsPerTwip);
        format.setLeftMargin(double(m_paragraph.leftIndent) * kPointsPerTwip);
        format.setRightMargin(double(m_paragraph.rightIndent) * kPointsPerTwip);
        format.setTopMargin(double(m_paragraph.spaceBefore) * kPointsPerTwip);
        format.setBottomMargin(double(m_paragraph.spaceAfter) * kPointsPerTwip);
        // \sl360 with \slmult1 is a multiple: 360 / 240 * 100 = 150 percent. Without \slmult it is
        // a minimum height of 18 points. A negative \sl-240 is a fixed height of 12 points.
        if (m_paragraph.lineSpacing != 0) {
            if (m_paragraph.lineMultiple && m_paragraph.lineSpacing > 0)
                format.setLineHeight(double(m_paragraph.lineSpacing) / 240.0 * 100.0,
                                     QTextBlockFormat::ProportionalHeight);
            else if (m_paragraph.lineSpacing > 0)
                format.setLineHeight(double(m_paragraph.lineSpacing) * kPointsPerTwip,
                                     QTextBlockFormat::MinimumHeight);
            else
                format.setLineHeight(double(-m_paragraph.lineSpacing) * kPointsPerTwip, QTextBlockFormat::FixedHeight);
        }
        return format;
    }

    // Ends the paragraph only where text is being read, so a \par in a skipped group or a field
    // instruction adds no block.
    void paragraphEnd()
    {
        if (skipping() || state().destination != Destination::Text)
            return;
        // Taken at the end, so a paragraph word anywhere before the mark applies to the whole
        // paragraph.
        m_current.format = blockFormat();
        m_current.markFormat = formatOf(state());
        // The mark does not belong to a link, even when \par stands inside the link's text.
        m_current.markFormat.setAnchor(false);
        m_current.markFormat.clearProperty(QTextFormat::AnchorHref);
        m_paragraphs.push_back(std::move(m_current));
        // The assignment gives m_current a defined empty state after the move.
        m_current = Paragraph();
    }

    // A new document already holds one empty block. Each stored paragraph fills the current block
    // and opens the next, so "a\par b" makes two blocks and "a\par" makes two as well, the second
    // empty.
    std::unique_ptr<QTextDocument> buildDocument()
    {
        auto document = std::make_unique<QTextDocument>();
        // One edit without undo: the document is built, never edited back.
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document.get());
        cursor.beginEditBlock();
        auto fill = [&cursor](const Paragraph& paragraph) {
            cursor.setBlockFormat(paragraph.format);
            for (const Run& run : paragraph.runs)
                cursor.insertText(run.text, run.format);
        };
        for (const Paragraph& paragraph : m_paragraphs) {
            // Returning here discards the half-built document; the cursor, declared after it, is
            // destroyed first.
            if (stopped())
                return nullptr;
            fill(paragraph);
            cursor.setBlockCharFormat(paragraph.markFormat);
            // The new block starts with a plain block format; the next fill replaces it with that
            // paragraph's own.
            cursor.insertBlock(QTextBlockFormat(), paragraph.markFormat);
        }
        // The text after the last \par had no mark to fix its format, so it takes the paragraph
        // state in force at the end of the data.
        m_current.format = blockFormat();
        fill(m_current);
        cursor.endEditBlock();
        return document;
    }

    std::string_view m_data;
    const std::atomic<bool>* m_stop;
    size_t m_pos = 0;
    std::vector<GroupState> m_groups;
    // Open braces beyond kMaxDepth; while it is above 0, text and words other than \bin have no
    // effect.
    int m_overflowDepth = 0;
    bool m_groupStart = false;
    bool m_starred = false;
    long m_pendingSkip = 0;
    int m_defaultFont = 0;
    std::map<long, QString> m_fonts;
    // The font number whose name is being collected, or -1 between entries.
    long m_fontEntry = -1;
    QString m_fontName;
    // A colour's position is its \cf number, so entries must not be dropped or reordered.
    std::vector<QColor> m_colours;
    std::array<int, 3> m_colourComponents = {-1, -1, -1};
    // Only ever appended to, because groups refer to entries by index.
    std::vector<QString> m_fields;
    bool m_formatCached = false;
    long m_formatGeneration = 0;
    CharacterState m_cachedCharacters;
    QString m_cachedLink;
    QTextCharFormat m_cachedFormat;
    ParagraphState m_paragraph;
    Paragraph m_current;
    std::vector<Paragraph> m_paragraphs;
};

} // namespace

// Null means either that the data is not RTF or that the reading was stopped; a caller that needs
// to know which must look at its flag. The data must stay valid during the call.
std::unique_ptr<QTextDocument> readRTF(std::string_view data, const std::atomic<bool>* stop)
{
    // Leading white space and a byte-order mark are tolerated; anything else is not RTF.
    size_t start = 0;
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3;
    while (start < data.size() && (data[start] == ' ' || data[start] == '\t' || data[start] == '\r' || data[start] == '\n'))
        ++start;
    // start is at most the size, so substr cannot throw, and data that is too short simply
    // compares unequal.
    if (data.substr(start, 5) != "{\\rtf")
        return nullptr;
    // The reader begins at the opening brace. It meets \rtf as an ordinary unknown word and
    // ignores it.
    return RTFReader(data.substr(start), stop).read();
}

} // namespace Q7_NS
