/*
 * Finds the places where a paragraph's lines may or must break. rebuild() reads each item's code
 * point and its two line-break classes into parallel arrays indexed by item, and both later stages
 * work from those arrays. First the pair rules are run from one break to the next to fill the
 * entries; then, if the style asks for it, the items are cut into words, words with letters are
 * hyphenated, and the points found are merged in. breakBefore() searches the entries by bisection,
 * so each stage has to leave them in ascending order. The constructors compute nothing: before the
 * first rebuild() there are no entries.
 */
#include "core_engine/text/q7_break_opportunities.h"

#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/hyphenation/q7_hyphenator.h"
#include "core_engine/hyphenation/q7_language_tag.h"
#include "core_engine/text/q7_text_character_classes.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace Q7_NS {
namespace {

using namespace LineBreak;

constexpr uint32_t kTab = 0x0009;

// Serves the line-break and the word-break classes alike, since both are passed as plain int32_t;
// an empty list gives false.
template <int32_t... Classes>
bool isIn(int32_t c)
{
    return ((c == Classes) || ...);
}

/// The result of one pair test: no break (kind 0) means the search goes on.
struct PairResult {
    int32_t kind;
    int32_t code;
};

/// Tests 13 to 27 of the pair table, after the tests around spaces.
PairResult laterPairRules(int32_t L, int32_t R, uint32_t rightCodePoint)
{
    // The first test that matches decides, here and in pairRule, so the order of the tests is part
    // of the rules. QU followed by CB, for instance, is held together by 19 before 20 could allow
    // a break.
    if (L == QU && R == OP)
        return {kNoBreak, 15};
    if (L == CL && R == NS)
        return {kNoBreak, 16};
    if (L == B2 && R == B2)
        return {kNoBreak, 17};
    if (L == QU || R == QU)
        return {kNoBreak, 19};
    if (L == CB || R == CB)
        return {kBreakAllowed, 20};
    // A tab (BA) may start a line, unlike the other break-after characters.
    if (L == BB || R == NS || R == HY || (R == BA && rightCodePoint != kTab))
        return {kNoBreak, 21};
    if (R == IN && isIn<IN, NU, AL, ID>(L))
        return {kNoBreak, 22};
    if ((L == ID && R == PO) || (L == AL && R == NU) || (L == NU && R == AL))
        return {kNoBreak, 23};
    if ((L == PR && isIn<ID, AL>(R)) || (L == PO && R == AL))
        return {kNoBreak, 24};
    // Keeps a number with its signs and separators. HY before NU stops here, while HY before AL
    // matches nothing in this function and ends as an allowed break with code 31.
    if ((L == CL && isIn<PO, PR>(R)) || (L == HY && R == NU) || (isIn<PR, PO>(L) && isIn<NU, OP>(R))
        || (L == NU && isIn<PR, PO>(R)) || (isIn<IS, NU, SY>(L) && R == NU))
        return {kNoBreak, 25};
    if ((L == H2 && isIn<JV, JT>(R)) || (L == JL && isIn<H2, H3, JL, JV, JT>(R))
        || (isIn<JT, H3>(L) && R == JT))
        return {kNoBreak, 26};
    if ((isIn<JL, JV, JT, H2, H3>(L) && isIn<IN, PO>(R)) || (L == PR && isIn<H2, H3, JL, JV, JT>(R)))
        return {kNoBreak, 27};
    // lineBreakBefore answers for two plain letters itself, but a letter, a combining mark and a
    // letter still arrive here, once pairRuleBreak has given the mark its letter's class.
    if (L == AL && R == AL)
        return {kNoBreak, 28};
    if (L == IS && R == AL)
        return {kNoBreak, 29};
    // A pair that no rule claims may break, such as ID followed by ID.
    return {kBreakAllowed, 31};
}

/// The whole pair table; X is the class before a run of spaces (only read when L is SP).
PairResult pairRule(int32_t L, int32_t R, int32_t X, uint32_t rightCodePoint)
{
    if (L == BK)
        return {kBreakRequired, 4};
    // Has to come before the next test, which would force a break between the two; the forced
    // break then falls after LF.
    if (L == CR && R == LF)
        return {kNoBreak, 5};
    if (isIn<CR, LF, NL>(L))
        return {kBreakRequired, 5};
    // A character that ends a line stays on the line it ends. This stands below the tests on L, so
    // two BK in a row still have a forced break between them.
    if (isIn<BK, CR, LF, NL>(R))
        return {kNoBreak, 6};
    // Spaces stay with what comes before them, so a break at a run of spaces falls after its last
    // one.
    if (R == SP || R == ZW)
        return {kNoBreak, 7};
    if (L == ZW)
        return {kBreakAllowed, 8};
    if (L == WJ || R == WJ)
        return {kNoBreak, 11};
    if (L == GL)
        return {kNoBreak, 12};
    // SP and BA are let through: SP before GL then breaks with code 18, and BA before GL with code
    // 31.
    if (L != SP && L != BA && R == GL)
        return {kNoBreak, 33};
    // Tested ahead of the SP branch below, so that a closing mark does not start a line even when
    // spaces precede it.
    if (isIn<CL, EX, IS, SY>(R))
        return {kNoBreak, 13};
    if (L == OP)
        return {kNoBreak, 14};
    // L says only that there was a space, so X tells what the spaces follow. CL, SP, NS is held by
    // 16, whereas AL, SP, NS gets a break with code 18.
    if (L == SP) {
        if (X == OP)
            return {kNoBreak, 14};
        if (R == B2 && X == B2)
            return {kNoBreak, 17};
        if (R == NS && X == CL)
            return {kNoBreak, 16};
        if (R == OP && X == QU)
            return {kNoBreak, 15};
        return {kBreakAllowed, 18};
    }
    return laterPairRules(L, R, rightCodePoint);
}

/// The process's hyphenator and the resource folder it was loaded from.
struct LoadedHyphenator {
    // Compared with the installed folder on each call to detect that another one has been
    // installed.
    std::filesystem::path folder;
    std::unique_ptr<Hyphenator> hyphenator;
};

using HyphenatorHolder =
    Loki::SingletonHolder<LoadedHyphenator, Loki::CreateUsingNew, Loki::DefaultLifetime, Loki::SingleThreaded>;

/// The number of bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

// The holder uses Loki's single-threaded policy and takes no lock. The reference returned holds
// until a later call finds another folder installed, because the remake destroys the hyphenator it
// names.
Hyphenator& hyphenatorInstance()
{
    LoadedHyphenator& loaded = HyphenatorHolder::Instance();
    // Made again when start-up (or a test) installs another folder after the first use.
    const std::filesystem::path& folder = HyphenationResourcesSeam::installed().folder;
    if (!loaded.hyphenator || loaded.folder.native() != folder.native()) {
        // The folder is recorded after the hyphenator is made: if making it throws, the old pair
        // stays together and the next call tries again.
        loaded.hyphenator = std::make_unique<Hyphenator>(LanguageTag("en"));
        loaded.folder = folder;
    }
    return *loaded.hyphenator;
}

// The null hyphenator makes hyphenateSegment ask for the process's one when it has a word to
// hyphenate, so a paragraph set without hyphenation does not cause it to be made.
BreakOpportunities::BreakOpportunities(const ExpandedItems& items, const CSParaStyle& style)
    : m_items(items)
    , m_style(style)
    , m_hyphenator(nullptr)
{
}

BreakOpportunities::BreakOpportunities(const ExpandedItems& items, const CSParaStyle& style,
                                       const Hyphenator& hyphenator)
    : m_items(items)
    , m_style(style)
    , m_hyphenator(&hyphenator)
{
}

void BreakOpportunities::rebuild()
{
    m_entries.clear();
    // About one opportunity per word: enough room that the vector seldom grows.
    m_entries.reserve(m_items.size() / 4 + 4);
    // Sized once and written by index: three appends a character, each checking its
    // vector's room, cost more than filling the three at once.
    const std::size_t count = m_items.size();
    m_codePoints.resize(count);
    m_rawClasses.resize(count);
    m_pairClasses.resize(count);
    uint32_t* const codePoints = m_codePoints.data();
    int8_t* const rawClasses = m_rawClasses.data();
    int8_t* const pairClasses = m_pairClasses.data();
    for (std::size_t i = 0; i < count; ++i) {
        const ContentStreamItem_IF& content = expandedContent(*m_items[i]);
        const auto codePoint = static_cast<uint32_t>(content.getCodePoint());
        codePoints[i] = codePoint;
        const LineBreakClass raw = TextCharacterClasses::rawLineBreakClass(codePoint);
        // The classes are held in one signed byte each, so their values have to stay within 0 to
        // 127 to compare equal to the class constants later.
        rawClasses[i] = static_cast<int8_t>(raw);
        pairClasses[i] = static_cast<int8_t>(TextCharacterClasses::pairClassOf(raw));
    }
    // Has to precede the hyphenation, which merges its points into the entries made here.
    addLineBreaks();
    if (m_style.layout.hyphenate)
        addHyphenationPoints();
}

const BreakSpec* BreakOpportunities::breakBefore(std::size_t index) const
{
    // Yields the first entry at or after the index. With entries at 4 and 9, index 6 finds the one
    // at 9, which does not match, and gives null. The pointer returned is good until the next
    // rebuild.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), index,
                                        [](const Entry& entry, std::size_t i) { return entry.first < i; });
    if (found == m_entries.end() || found->first != index)
        return nullptr;
    return &found->second;
}

void BreakOpportunities::addLineBreaks()
{
    std::size_t start = 0;
    while (start < m_items.size()) {
        const auto [position, breakSpec] = nextLineBreak(start);
        // The paragraph's end is reported as a position equal to the item count and is not stored.
        if (position >= m_items.size())
            return;
        m_entries.emplace_back(position, breakSpec);
        // The next search starts at the break just found, so spaces and marks before that break no
        // longer influence the pairs after it. The position is at least start + 1, which makes the
        // loop end.
        start = position;
    }
}

std::pair<std::size_t, BreakSpec> BreakOpportunities::nextLineBreak(std::size_t start) const
{
    // Read through locals: the loop runs over every character of the paragraph.
    const std::size_t size = m_items.size();
    const int8_t* const rawClasses = m_rawClasses.data();
    const int8_t* const pairClasses = m_pairClasses.data();
    const uint32_t* const codePoints = m_codePoints.data();
    for (std::size_t n = start + 1; n < size; ++n) {
        const BreakSpec opportunity = lineBreakBefore(rawClasses, pairClasses, codePoints, n, start);
        if (opportunity.kind != kNoBreak)
            return {n, opportunity};
    }
    // Nothing was found before the end; the position past the last item tells addLineBreaks to
    // stop.
    return {size, BreakSpec{kBreakRequired, 0, 3}};
}

namespace {

/// The pair class of item `from`, or where items of class `lineBreakClass` run back from it,
/// of the item before them (never before searchStart).
int32_t lookBack(const int8_t* rawClasses, const int8_t* pairClasses, std::size_t from, int32_t lineBreakClass,
                 std::size_t searchStart)
{
    // For items AL, SP, SP and a search from item 2 for SP, this walks to item 0 and gives AL. If
    // the run reaches back to searchStart, the class of the item there is returned even when it
    // belongs to the run.
    std::size_t at = from;
    while (at > searchStart && rawClasses[at] == lineBreakClass)
        --at;
    return pairClasses[at];
}

} // namespace

BreakSpec pairRuleBreak(const int8_t* rawClasses, const int8_t* pairClasses, const uint32_t* codePoints, std::size_t n,
                        std::size_t searchStart)
{
    // n has to be at least 1, as the pair is made of items n - 1 and n.
    const std::size_t r = n - 1;
    int32_t L = pairClasses[r];
    int32_t R = pairClasses[n];
    // A combining mark takes the class of the character it combines with.
    if (L == CM)
        L = lookBack(rawClasses, pairClasses, r, CM, searchStart);
    // The search begins at n itself: for a letter followed by its mark, R becomes AL like L, and
    // rule 28 keeps them together.
    if (R == CM)
        R = lookBack(rawClasses, pairClasses, n, CM, searchStart);
    const int32_t X = L == SP ? lookBack(rawClasses, pairClasses, r, SP, searchStart) : XX;
    const PairResult result = pairRule(L, R, X, codePoints[n]);
    return BreakSpec{result.kind, 0, result.code};
}

void BreakOpportunities::addHyphenationPoints()
{
    m_hyphenPoints.clear();
    std::size_t lowerBound = 0;
    bool foundLetterSegment = false;
    for (std::size_t first = 0; first < m_items.size();) {
        // The lower limit of first + 1 ensures that the walk moves on.
        const std::size_t last = std::max(nextWordBoundary(first, lowerBound), first + 1);
        // Segments of spaces, digits or punctuation alone hold no AL and are not sent to the
        // hyphenator.
        const bool hasLetter = std::any_of(m_rawClasses.begin() + static_cast<std::ptrdiff_t>(first),
                                           m_rawClasses.begin() + static_cast<std::ptrdiff_t>(last),
                                           [](int8_t c) { return c == AL; });
        if (hasLetter) {
            hyphenateSegment(first, last, m_hyphenPoints);
            if (!foundLetterSegment) {
                foundLetterSegment = true;
                // From the first segment with a letter on, the look-back in isWordBoundaryAt is
                // measured from that segment's start instead of from item 0.
                lowerBound = first;
            }
        }
        first = last;
    }
    if (m_hyphenPoints.empty())
        return;
    // Both lists ascend: merge them, a line-break entry winning over a point at its place.
    std::vector<Entry> merged;
    // With line breaks at 3 and 8 and points at 5 and 8, the result is 3, 5 as a hyphenation
    // point, and 8 as the line break.
    merged.reserve(m_entries.size() + m_hyphenPoints.size());
    auto entry = m_entries.begin();
    for (std::size_t point : m_hyphenPoints) {
        while (entry != m_entries.end() && entry->first < point)
            merged.push_back(*entry++);
        // The point is dropped and the entry is left in place; a later point or the final insert
        // copies it.
        if (entry != m_entries.end() && entry->first == point)
            continue;
        // Two marks in a row in the hyphenated word give the same item twice, and an item may have
        // one entry only.
        if (!merged.empty() && merged.back().first == point)
            continue;
        merged.emplace_back(point, BreakSpec{kBreakAllowed, 1, kHyphenationBreakCode});
    }
    merged.insert(merged.end(), entry, m_entries.end());
    m_entries.swap(merged);
}

void BreakOpportunities::hyphenateSegment(std::size_t first, std::size_t last, std::vector<std::size_t>& points) const
{
    // One code point is taken per item, which lets the loop below turn characters of the result
    // back into item indexes.
    const CodepointString codePoints(m_codePoints.begin() + static_cast<std::ptrdiff_t>(first),
                                     m_codePoints.begin() + static_cast<std::ptrdiff_t>(last));
    const std::string word = encodeUTF8(codePoints);
    const Hyphenator& hyphenator = m_hyphenator ? *m_hyphenator : hyphenatorInstance();
    const std::string result = hyphenator.hyphenate(word, "-");
    std::size_t item = first;
    // Suppose items 10 to 14 come back as "ta-ble": two letters bring item to 12, the mark then
    // files 12, and the rest is counted without effect. The test on item leaves out a mark after
    // the last character.
    for (std::size_t byte = 0; byte < result.size() && item < last;) {
        if (result[byte] == '-') {
            // A point before the paragraph's first item could never be taken.
            if (item > 0)
                points.push_back(item);
            ++byte;
            continue;
        }
        byte += utf8Length(static_cast<unsigned char>(result[byte]));
        ++item;
    }
}

std::size_t BreakOpportunities::nextWordBoundary(std::size_t from, std::size_t lowerBound) const
{
    std::size_t left = from;
    for (std::size_t current = from + 1;; ++current) {
        // Extend and Format items do not begin a segment; they are skipped, and the items on
        // either side of them are compared. For a letter, a mark and a letter, the pair tested is
        // items 0 and 2, and no boundary results.
        while (current < m_items.size()) {
            const WordBreakClass c = TextCharacterClasses::wordBreakClass(m_codePoints[current]);
            if (c != WordBreak::Extend && c != WordBreak::Format)
                break;
            ++current;
        }
        if (current >= m_items.size())
            return m_items.size();
        if (isWordBoundaryAt(left, current, lowerBound))
            return current;
        left = current;
    }
}

bool BreakOpportunities::isWordBoundaryAt(std::size_t left, std::size_t right, std::size_t lowerBound) const
{
    using namespace WordBreak;
    const auto classAt = [this](std::size_t i) { return TextCharacterClasses::wordBreakClass(m_codePoints[i]); };
    const WordBreakClass a = classAt(left);
    const WordBreakClass b = classAt(right);
    const bool canLookAhead = right + 1 < m_items.size();
    // With letters at items 0 to 2, MidLetter at 3, a letter at 4 and lowerBound 0, the pair 2, 3
    // looks ahead to item 4 and the pair 3, 4 looks back to item 2, so all five stay one word.
    // Where looking is not possible the neighbour counts as Other.
    const bool canLookBack = left >= lowerBound + 2;
    const WordBreakClass after = canLookAhead ? classAt(right + 1) : Other;
    const WordBreakClass before = canLookBack ? classAt(left - 1) : Other;

    if (a == WordBreak::CR && b == WordBreak::LF)
        return false;
    // CR and LF need their qualifier because the line-break classes, also visible here, have the
    // same names.
    if (isIn<WordBreak::CR, WordBreak::LF, Newline>(a) || isIn<WordBreak::CR, WordBreak::LF, Newline>(b))
        return true;
    if (a == ALetter && b == ALetter)
        return false;
    if (a == ALetter && (b == MidLetter || b == MidNumLet) && canLookAhead && after == ALetter)
        return false;
    if ((a == MidLetter || a == MidNumLet) && b == ALetter && canLookBack && before == ALetter)
        return false;
    if ((a == ALetter || a == Numeric) && b == Numeric)
        return false;
    if (a == Numeric && b == ALetter)
        return false;
    // This and the next test keep a separator between two digits inside the number, in the way the
    // two MidLetter tests do for letters; each covers one side of the separator.
    if ((a == MidNum || a == MidNumLet) && b == Numeric && canLookBack && before == Numeric)
        return false;
    if (a == Numeric && (b == MidNum || b == MidNumLet) && canLookAhead && after == Numeric)
        return false;
    if (a == Katakana && b == Katakana)
        return false;
    if (isIn<ALetter, Numeric, Katakana, ExtendNumLet>(a) && b == ExtendNumLet)
        return false;
    if (a == ExtendNumLet && isIn<ALetter, Numeric, Katakana>(b))
        return false;
    // Pairs that no test holds together are boundaries, so a space or a hyphen of class Other ends
    // the word before it.
    return true;
}

} // namespace Q7_NS
