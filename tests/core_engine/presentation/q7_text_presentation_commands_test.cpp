// The text selection and caret commands over laid-out flows: scopes, extensions and caret
// moves by word, line, paragraph and flow, and the word moves against the Unicode word-break
// test data, restricted to the classes and rules the engine has.

#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_text_character_classes.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#if PW_HAVE_ICU
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#endif

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Nine-letter words, one to a line of a 10 mm column (a line holds ten items).
std::u32string words(int count)
{
    std::u32string text;
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            text += U' ';
        text += std::u32string(9, static_cast<char32_t>(U'a' + i % 26));
    }
    return text;
}

class TextCommandTest : public ReflowTest {
protected:
    void SetUp() override
    {
        ReflowTest::SetUp();
        registerPresentationCommands();
    }

    FlowCursor at(long index)
    {
        FlowCursor cursor(m_flow.get());
        cursor.setIterator(m_flow->iteratorAt(static_cast<std::size_t>(index)));
        return cursor;
    }
    long indexOfCursor(const FlowCursor& cursor) const
    {
        return cursor.atEnd() ? static_cast<long>(m_flow->size()) : indexOf(*m_flow, cursor.getIterator().position());
    }
    void caret(long index)
    {
        m_context.selection.first = at(index);
        m_context.selection.second.reset();
        m_context.selection.mode = SelectionManager_IF::kCaretMode;
    }
    void range(long anchor, long active)
    {
        m_context.selection.first = at(anchor);
        m_context.selection.second = at(active);
        m_context.selection.mode = SelectionManager_IF::kCharacterMode;
    }
    /// The selection after running the command from a caret at the anchor (active -1) or from
    /// the range anchor to active.
    std::string from(long id, long anchor, long active)
    {
        if (active < 0)
            caret(anchor);
        else
            range(anchor, active);
        return run(id);
    }
    /// "caret 4" or "2-7 mode 1": the selection after running the command.
    std::string run(long id)
    {
        std::unique_ptr<PresCMD_IF> command = makePresentationCommand(id);
        if (command == nullptr)
            return "no command";
        command->execute(m_context);
        return state();
    }
    std::string state() const
    {
        const auto& selection = m_context.selection;
        if (!selection.first)
            return "none";
        if (!selection.second)
            return "caret " + std::to_string(indexOfCursor(*selection.first));
        return std::to_string(indexOfCursor(*selection.first)) + "-" +
               std::to_string(indexOfCursor(*selection.second)) + " mode " + std::to_string(selection.mode);
    }

    pw_test::RecordingPresentationContext m_context;
};

struct Case {
    long id;
    long anchor;
    long active; ///< -1: a caret at the anchor
    std::string expected;
};

void runCases(TextCommandTest& test, const std::vector<Case>& cases,
              const std::function<std::string(long, long, long)>& runOne)
{
    for (const Case& c : cases)
        EXPECT_EQ(runOne(c.id, c.anchor, c.active), c.expected)
            << "command " << c.id << " from " << c.anchor << "-" << c.active;
    (void)test;
}

// "one two  three¶four¶five¶": o0 ... the gap at 7 and 8, "three" 9-13, ¶14, "four" 15-18,
// ¶19, "five" 20-23, the final ¶24, the end position 25.
class TextScopeTest : public TextCommandTest {
protected:
    void SetUp() override
    {
        TextCommandTest::SetUp();
        addColumn(100, 40);
        setText(U"one two  three\nfour\nfive");
        ASSERT_EQ(m_flow->size(), 25u);
    }
};

TEST_F(TextScopeTest, ScopesSelectWordParagraphAndFlowFromTheSelectionStart)
{
    runCases(*this,
             {
                 {5030, 5, -1, "4-7 mode 2"},  // inside a word: the word
                 {5030, 4, -1, "4-7 mode 2"},  // right before a word: that word
                 {5030, 7, -1, "7-8 mode 2"},  // right after a word: up to the next boundary
                 {5030, 9, 2, "0-3 mode 2"},   // a range: from its earlier end
                 {5033, 16, -1, "15-20 mode 5"}, // the closing separator included
                 {5033, 22, -1, "20-25 mode 5"}, // the last paragraph: to the end position
                 {5036, 5, 9, "0-25 mode 5"},
                 {5035, 9, 5, "5-5 mode 1"},
             },
             [this](long id, long anchor, long active) { return from(id, anchor, active); });
}

TEST_F(TextScopeTest, ExtensionsMoveTheActiveEndAndKeepTheAnchorInCharacterMode)
{
    runCases(*this,
             {
                 {5050, 25, -1, "25-25 mode 1"}, // no further than the end position
                 {5051, 0, -1, "0-0 mode 1"},    // no further back than the first item
                 {5050, 9, 4, "9-5 mode 1"},     // the active end crosses nothing: anchor stays
                 {5052, 1, 4, "1-7 mode 1"},
                 {5052, 1, 5, "1-7 mode 1"},
                 {5053, 9, 6, "9-4 mode 1"},
                 {5053, 9, 4, "9-3 mode 1"},
                 {5060, 2, 5, "2-15 mode 1"},
                 {5060, 20, -1, "20-25 mode 1"},
                 {5061, 17, -1, "17-15 mode 1"},
                 {5061, 17, 15, "17-0 mode 1"},  // at a paragraph start: the previous one
                 {5061, 3, 25, "3-20 mode 1"},   // from the end position: the last paragraph
                 {5064, 3, -1, "3-25 mode 1"},
                 {5065, 3, 9, "3-0 mode 1"},
             },
             [this](long id, long anchor, long active) { return from(id, anchor, active); });
}

TEST_F(TextScopeTest, CaretMovesStartFromTheEarlierEndAndLeaveACaret)
{
    runCases(*this,
             {
                 {5100, 0, 7, "caret 3"},   // two words selected: the end of the first
                 {5100, 7, 0, "caret 3"},   // whichever way the range was made
                 {5100, 24, -1, "caret 24"}, // on the final separator it stays there
                 {5101, 5, -1, "caret 4"},
                 {5101, 9, -1, "caret 8"},
                 {5106, 2, -1, "caret 14"},
                 {5106, 14, -1, "caret 19"}, // on a separator: the next paragraph's
                 {5106, 25, -1, "caret 24"},
                 {5107, 17, -1, "caret 15"},
                 {5107, 15, -1, "caret 0"},
                 {5110, 3, 9, "caret 24"}, // the final separator, never the end position
                 {5111, 20, 22, "caret 0"},
             },
             [this](long id, long anchor, long active) { return from(id, anchor, active); });
}

TEST_F(TextScopeTest, SentenceAndColumnCommandsChangeNothing)
{
    for (long id : {5034L, 5058L, 5059L, 5062L, 5063L, 5104L, 5105L, 5108L, 5109L}) {
        range(2, 5);
        m_context.selection.calls.clear();
        EXPECT_EQ(run(id), "2-5 mode 1") << id;
        EXPECT_TRUE(m_context.selection.calls.empty()) << id;
    }
    // Without a text selection nothing happens at all.
    m_context.selection.first.reset();
    for (long id : {5030L, 5050L, 5100L, 5110L}) {
        EXPECT_EQ(run(id), "none") << id;
        EXPECT_TRUE(m_context.selection.calls.empty()) << id;
    }
}

TEST_F(TextCommandTest, LineCommandsFollowTheLaidOutLines)
{
    // Four nine-letter words, one to a line: lines start at 0, 10, 20 and 30; ¶ at 39.
    addColumn(10, 40);
    setText(words(4));
    ASSERT_EQ(lines(*m_columns[0]).size(), 4u);
    runCases(*this,
             {
                 {5031, 12, -1, "10-20 mode 1"},
                 {5031, 35, -1, "30-40 mode 1"}, // the last line of fitting text: to the end
                 {5056, 12, -1, "12-20 mode 1"},
                 {5057, 3, 25, "3-20 mode 1"},
                 {5057, 3, 20, "3-10 mode 1"}, // at a line start: one line further up
                 {5102, 12, -1, "caret 19"},
                 {5102, 19, -1, "caret 29"},   // on the line's last item: the next line's
                 {5102, 35, -1, "caret 39"},   // the last line: its final separator
                 {5103, 25, -1, "caret 20"},
                 {5103, 20, -1, "caret 10"},
                 {5103, 0, -1, "caret 0"},
             },
             [this](long id, long anchor, long active) { return from(id, anchor, active); });
}

TEST_F(TextCommandTest, LineCommandsStopAtTheFirstItemInOvermatter)
{
    // Three lines fit into an 8 mm column; the fourth word is overmatter.
    addColumn(10, 8);
    setText(words(4));
    ASSERT_EQ(lines(*m_columns[0]).size(), 3u);
    ASSERT_TRUE(at(30).isInOvermatter());
    runCases(*this,
             {
                 {5031, 22, -1, "20-30 mode 1"},
                 {5054, 22, -1, "22-30 mode 1"},
                 {5056, 22, -1, "22-30 mode 1"},
                 {5102, 22, -1, "caret 29"},
             },
             [this](long id, long anchor, long active) { return from(id, anchor, active); });
}

// ---- the Unicode word-break test data ----

/// The engine's word-break classes by their names in the Unicode data files.
const std::map<std::string, WordBreakClass> kEngineClasses = {
    {"CR", WordBreak::CR},
    {"LF", WordBreak::LF},
    {"Newline", WordBreak::Newline},
    {"Extend", WordBreak::Extend},
    {"Format", WordBreak::Format},
    {"Katakana", WordBreak::Katakana},
    {"ALetter", WordBreak::ALetter},
    {"MidLetter", WordBreak::MidLetter},
    {"MidNum", WordBreak::MidNum},
    {"MidNumLet", WordBreak::MidNumLet},
    {"Numeric", WordBreak::Numeric},
    {"ExtendNumLet", WordBreak::ExtendNumLet},
    {"Other", WordBreak::Other},
};

const char* const kUnicodeFolder = "/usr/share/unicode/auxiliary/";

/// The word-break class names of the property file the test data goes with.
std::map<char32_t, std::string> readProperties(std::istream& in)
{
    std::map<char32_t, std::string> classes;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        const std::size_t semicolon = line.find(';');
        if (semicolon == std::string::npos)
            continue;
        std::string range = line.substr(0, semicolon);
        std::string name = line.substr(semicolon + 1);
        std::erase(range, ' ');
        std::erase(name, ' ');
        const std::size_t dots = range.find("..");
        const auto first = static_cast<char32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
        const auto last =
            dots == std::string::npos ? first : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
        for (char32_t c = first; c <= last; ++c)
            classes[c] = name;
    }
    return classes;
}

struct BreakCase {
    std::u32string text;
    std::vector<long> boundaries; ///< inside the text, in order
    std::string line;
};

std::vector<BreakCase> readCases(std::istream& in)
{
    std::vector<BreakCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        const std::string body = line.substr(0, line.find('#'));
        std::istringstream tokens(body);
        BreakCase breakCase{{}, {}, line};
        std::string token;
        while (tokens >> token) {
            if (token == "\xC3\xB7") { // ÷
                const auto at = static_cast<long>(breakCase.text.size());
                if (at != 0)
                    breakCase.boundaries.push_back(at);
            } else if (token != "\xC3\x97") { // ×
                breakCase.text.push_back(static_cast<char32_t>(std::stoul(token, nullptr, 16)));
            }
        }
        if (!breakCase.text.empty())
            cases.push_back(std::move(breakCase));
    }
    return cases;
}

/// Whether the case only uses what the engine has: code points whose class today is one of
/// the engine's and the engine's own, no paragraph separator (the flow's own), and no Extend
/// or Format right after a line end (newer rules break there; the engine, which skips those
/// classes everywhere, does not).
bool engineCanSay(const BreakCase& breakCase, const std::map<char32_t, std::string>& classes)
{
    WordBreakClass previous = WordBreak::Other;
    for (char32_t c : breakCase.text) {
        if (c == 0x2029)
            return false;
        const auto found = classes.find(c);
        const std::string name = found != classes.end() ? found->second : "Other";
        const auto engine = kEngineClasses.find(name);
        if (engine == kEngineClasses.end() || TextCharacterClasses::wordBreakClass(c) != engine->second)
            return false;
        const bool skipped = engine->second == WordBreak::Extend || engine->second == WordBreak::Format;
        if (skipped && (previous == WordBreak::CR || previous == WordBreak::LF || previous == WordBreak::Newline))
            return false;
        previous = engine->second;
    }
    return true;
}

class WordBreakDataTest : public TextCommandTest {
protected:
    void setCodePoints(const std::u32string& text)
    {
        ContentStream stream;
        for (char32_t c : text)
            stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 0, 0));
        stream.appendParagraphSeparator(m_styleIndex);
        m_flow->assign(stream);
    }
    /// Where repeated runs of the command put the active end (or the caret), from start.
    std::vector<long> walk(long id, long start, int steps)
    {
        std::vector<long> positions;
        caret(start);
        for (int i = 0; i < steps; ++i) {
            std::unique_ptr<PresCMD_IF> command = makePresentationCommand(id);
            command->execute(m_context);
            const FlowCursor& reached =
                m_context.selection.second ? *m_context.selection.second : *m_context.selection.first;
            positions.push_back(indexOfCursor(reached));
            m_context.selection.first = reached;
            m_context.selection.second.reset();
        }
        return positions;
    }
};

TEST_F(WordBreakDataTest, WordMovesStopAtTheBoundariesOfTheUnicodeTestData)
{
    std::ifstream properties(std::string(kUnicodeFolder) + "WordBreakProperty.txt");
    std::ifstream data(std::string(kUnicodeFolder) + "WordBreakTest.txt");
    if (!properties || !data)
        GTEST_SKIP() << "the Unicode test data (package unicode-data) is not installed";
    const std::map<char32_t, std::string> classes = readProperties(properties);
    const std::vector<BreakCase> cases = readCases(data);
    ASSERT_GT(cases.size(), 1000u);
    addColumn(200, 100);
    std::size_t checked = 0;
    for (const BreakCase& breakCase : cases) {
        if (!engineCanSay(breakCase, classes))
            continue;
        ++checked;
        setCodePoints(breakCase.text);
        const auto n = static_cast<long>(breakCase.text.size());
        // Forwards: every boundary, then the end position after the final separator.
        std::vector<long> forward = breakCase.boundaries;
        forward.push_back(n + 1);
        const auto steps = static_cast<int>(forward.size());
        EXPECT_EQ(walk(5052, 0, steps), forward) << breakCase.line;
        // The caret stops before the final separator instead.
        std::vector<long> caretForward = breakCase.boundaries;
        caretForward.push_back(n);
        EXPECT_EQ(walk(5100, 0, static_cast<int>(caretForward.size())), caretForward) << breakCase.line;
        // Backwards from the end position: each boundary down to the first item.
        std::vector<long> backward(breakCase.boundaries.rbegin(), breakCase.boundaries.rend());
        backward.push_back(0);
        EXPECT_EQ(walk(5053, n + 1, static_cast<int>(backward.size())), backward) << breakCase.line;
        EXPECT_EQ(walk(5101, n, static_cast<int>(backward.size()) - 1),
                  std::vector<long>(backward.begin() + 1, backward.end()))
            << breakCase.line;
    }
    // Most of the data uses classes and rules the engine has.
    EXPECT_GT(checked, 300u);
}

/// The word boundaries ICU finds inside the text (its end included), in code points.
std::vector<long> icuBoundaries(const std::u32string& text)
{
    std::vector<long> boundaries;
#if PW_HAVE_ICU
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return boundaries;
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
    words->setText(unicode);
    for (int32_t at = words->next(); at != icu::BreakIterator::DONE; at = words->next())
        boundaries.push_back(unicode.countChar32(0, at));
#else
    (void)text;
#endif
    return boundaries;
}

TEST_F(WordBreakDataTest, WordMovesOverLatinTextAgreeWithICU)
{
#if !PW_HAVE_ICU
    GTEST_SKIP() << "ICU is not installed";
#endif
    addColumn(200, 100);
    const std::u32string sentences[] = {
        U"The quick (\"brown\") fox can't jump 32.3 feet, right?",
        U"Co-operation at 10:30 costs $4,000.50 for e.g. Jos\u00e9's caf\u00e9_bar.",
        U"na\u0131ve r\u00e9sum\u00e9s \u2014 don't stop; 1st/2nd items... done!",
    };
    for (const std::u32string& text : sentences) {
        setCodePoints(text);
        const std::vector<long> expected = icuBoundaries(text);
        ASSERT_FALSE(expected.empty());
        std::vector<long> forward = expected;
        forward.push_back(static_cast<long>(text.size()) + 1);
        EXPECT_EQ(walk(5052, 0, static_cast<int>(forward.size())), forward) << encodeUTF8(text);
    }
}

} // namespace
} // namespace Q7_NS::test
