#include "core_engine/output/q7_deflate.h"

#include "core_engine/output/q7_deflate_trees_p.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Q7_NS {

using namespace deflate_limits;

namespace {

constexpr unsigned kWindowSize = 2 * kDictSize;
constexpr unsigned kWindowMask = kDictSize - 1;
constexpr unsigned kHashBits = 15;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kHashMask = kHashSize - 1;
// Three shifts push a byte out of the 15-bit hash, so it always covers exactly three bytes.
constexpr unsigned kHashShift = (kHashBits + kMinMatch - 1) / kMinMatch;
// A 3-byte match this far back costs more bits than three literals.
constexpr unsigned kTooFar = 4096;
constexpr std::uint16_t kNil = 0;

struct MatchConfig {
    unsigned goodLength; // search less once the previous match is this long
    unsigned maxLazy;    // look for a better match only below this length
    unsigned niceLength; // stop searching at this length
    unsigned maxChain;   // candidates tried per search
};

constexpr MatchConfig kConfig[9] = {
    {0, 0, 0, 0},         // level 0 is not accepted
    {4, 4, 8, 4},         {4, 5, 16, 8},     {4, 6, 32, 32},   {4, 4, 16, 16},
    {8, 16, 32, 32},      {8, 16, 128, 128}, {8, 32, 128, 256}, {32, 128, 258, 1024},
};

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint16_t load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/// Bytes that two positions have in common from `from` on, at most kMaxMatch in all.
inline unsigned commonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned from)
{
    unsigned len = from;
    while (len + 8 <= kMaxMatch) {
        const std::uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return len + static_cast<unsigned>(__builtin_ctzll(diff) >> 3);
            else
                return len + static_cast<unsigned>(__builtin_clzll(diff) >> 3);
        }
        len += 8;
    }
    while (len < kMaxMatch && a[len] == b[len])
        ++len;
    return len;
}

} // namespace

/// The match finder and the driver of a run; the block coder does the rest.
struct DeflateState::Impl {
    explicit Impl(DeflateIO_IF& anIO)
        : io(anIO)
        , coder(anIO)
    {
        std::memset(window, 0, sizeof window);
    }

    void resetMatcher(int level, std::uint16_t& flags);
    void fillWindow();
    void ensureLookahead();
    std::uint16_t insertString(unsigned pos);
    unsigned longestMatch(unsigned curMatch);
    void flushBlock(bool last);
    void deflateLazy();
    void deflateGreedy();
    long covered() const { return static_cast<long>(strStart) - blockStart; }

    DeflateIO_IF& io;
    DeflateBlockCoder coder;
    int level = 0;
    MatchConfig config{};

    // Padded so that the eight-byte comparisons near the end stay inside the array.
    std::uint8_t window[kWindowSize + 8];
    std::uint16_t head[kHashSize];
    std::uint16_t prev[kDictSize];
    unsigned hash = 0;
    unsigned strStart = 0;
    long blockStart = 0; // negative once the block's first bytes have left the window
    unsigned lookahead = 0;
    unsigned matchStart = 0;
    unsigned prevLength = 0;
    bool endOfInput = false;
};

void DeflateState::Impl::resetMatcher(int aLevel, std::uint16_t& flags)
{
    level = aLevel;
    if (level < 1 || level > 8) {
        coder.fail("bad pack level");
        return;
    }
    config = kConfig[level];
    coder.setLevel(level);
    if (level < 3)
        flags |= 0x0004;
    if (level == 8)
        flags |= 0x0002;

    std::fill(std::begin(head), std::end(head), kNil);
    std::memset(window, 0, sizeof window);
    strStart = 0;
    blockStart = 0;
    matchStart = 0;
    prevLength = kMinMatch - 1;
    endOfInput = false;
    lookahead = static_cast<unsigned>(io.readInput(window, kWindowSize));
    if (lookahead == 0 || lookahead > kWindowSize) {
        lookahead = 0;
        endOfInput = true;
        return;
    }
    ensureLookahead();
    hash = 0;
    for (unsigned j = 0; j < kMinMatch - 1; ++j)
        hash = ((hash << kHashShift) ^ window[j]) & kHashMask;
}

void DeflateState::Impl::ensureLookahead()
{
    // Keeps sliding after the input has ended too: the last bytes can sit high enough in the
    // window that a match search from them would run past its end.
    while (lookahead < kMinLookahead && !coder.stopped()) {
        fillWindow();
        if (endOfInput)
            break;
    }
}

void DeflateState::Impl::fillWindow()
{
    unsigned more = kWindowSize - lookahead - strStart;
    if (strStart >= kDictSize + kMaxDist) {
        // Slide the upper half down; positions that fall out of the dictionary become nil.
        std::memcpy(window, window + kDictSize, kDictSize);
        matchStart -= kDictSize;
        strStart -= kDictSize;
        blockStart -= static_cast<long>(kDictSize);
        for (std::uint16_t& h : head)
            h = static_cast<std::uint16_t>(h >= kDictSize ? h - kDictSize : kNil);
        for (std::uint16_t& p : prev)
            p = static_cast<std::uint16_t>(p >= kDictSize ? p - kDictSize : kNil);
        more += kDictSize;
    }
    if (endOfInput)
        return;
    if (more < 2) {
        coder.fail("more < 2");
        return;
    }
    const std::size_t n = io.readInput(window + strStart + lookahead, more);
    if (n == 0 || n > more) {
        endOfInput = true;
        return;
    }
    lookahead += static_cast<unsigned>(n);
}

inline std::uint16_t DeflateState::Impl::insertString(unsigned pos)
{
    hash = ((hash << kHashShift) ^ window[pos + kMinMatch - 1]) & kHashMask;
    const std::uint16_t old = head[hash];
    prev[pos & kWindowMask] = old;
    head[hash] = static_cast<std::uint16_t>(pos);
    return old;
}

unsigned DeflateState::Impl::longestMatch(unsigned curMatch)
{
    if (strStart > kWindowSize - kMinLookahead) {
        coder.fail("insufficient lookahead");
        return 0;
    }
    if (curMatch >= strStart) {
        coder.fail("no future");
        return 0;
    }
    unsigned chainLength = config.maxChain;
    if (prevLength >= config.goodLength)
        chainLength >>= 2;
    const unsigned niceLength = std::min(config.niceLength, lookahead);
    const unsigned limit = strStart > kMaxDist ? strStart - kMaxDist : kNil;
    const std::uint8_t* scan = window + strStart;
    unsigned bestLen = prevLength;
    // The last two bytes of the best match so far: a candidate must agree there to beat it.
    std::uint16_t scanEnd = load16(scan + bestLen - 1);
    const std::uint16_t scanStart = load16(scan);
    do {
        const std::uint8_t* match = window + curMatch;
        if (load16(match + bestLen - 1) != scanEnd || load16(match) != scanStart)
            continue;
        const unsigned len = commonLength(scan, match, 2);
        if (len <= bestLen)
            continue;
        matchStart = curMatch;
        bestLen = len;
        if (len >= niceLength)
            break;
        scanEnd = load16(scan + bestLen - 1);
    } while ((curMatch = prev[curMatch & kWindowMask]) > limit && --chainLength != 0);
    return std::min(bestLen, lookahead);
}

void DeflateState::Impl::flushBlock(bool last)
{
    const std::uint8_t* raw = blockStart >= 0 ? window + blockStart : nullptr;
    coder.flushBlock(raw, static_cast<std::uint32_t>(covered()), last);
    blockStart = strStart;
}

void DeflateState::Impl::deflateLazy()
{
    unsigned matchLength = kMinMatch - 1;
    bool matchAvailable = false;
    while (!coder.stopped()) {
        ensureLookahead();
        if (lookahead == 0)
            break;
        std::uint16_t hashHead = kNil;
        if (lookahead >= kMinMatch)
            hashHead = insertString(strStart);

        prevLength = matchLength;
        const unsigned prevMatch = matchStart;
        matchLength = kMinMatch - 1;
        if (hashHead != kNil && prevLength < config.maxLazy && strStart - hashHead <= kMaxDist) {
            matchLength = longestMatch(hashHead);
            if (matchLength == kMinMatch && strStart - matchStart > kTooFar)
                matchLength = kMinMatch - 1;
        }

        if (prevLength >= kMinMatch && matchLength <= prevLength) {
            // The match found one byte back is at least as good: emit it.
            const unsigned maxInsert = strStart + lookahead - kMinMatch;
            const bool full = coder.tallyMatch(strStart - 1 - prevMatch, prevLength - kMinMatch,
                                               covered());
            lookahead -= prevLength - 1;
            for (unsigned left = prevLength - 2; left != 0; --left) {
                if (++strStart <= maxInsert)
                    insertString(strStart);
            }
            matchAvailable = false;
            matchLength = kMinMatch - 1;
            ++strStart;
            if (full)
                flushBlock(false);
        } else if (matchAvailable) {
            // The current match is longer: the previous byte goes out as a literal.
            if (coder.tallyLiteral(window[strStart - 1], covered()))
                flushBlock(false);
            ++strStart;
            --lookahead;
        } else {
            matchAvailable = true;
            ++strStart;
            --lookahead;
        }
    }
    if (coder.stopped())
        return;
    if (matchAvailable)
        coder.tallyLiteral(window[strStart - 1], covered());
    flushBlock(true);
}

void DeflateState::Impl::deflateGreedy()
{
    prevLength = kMinMatch - 1;
    while (!coder.stopped()) {
        ensureLookahead();
        if (lookahead == 0)
            break;
        std::uint16_t hashHead = kNil;
        if (lookahead >= kMinMatch)
            hashHead = insertString(strStart);
        unsigned matchLength = 0;
        if (hashHead != kNil && strStart - hashHead <= kMaxDist)
            matchLength = longestMatch(hashHead);

        bool full = false;
        if (matchLength >= kMinMatch) {
            full = coder.tallyMatch(strStart - matchStart, matchLength - kMinMatch, covered());
            lookahead -= matchLength;
            if (matchLength <= config.maxLazy && lookahead >= kMinMatch) {
                // Short matches keep every position findable; long ones are skipped for speed.
                for (unsigned left = matchLength - 1; left != 0; --left)
                    insertString(++strStart);
                ++strStart;
            } else {
                strStart += matchLength;
                hash = window[strStart];
                hash = ((hash << kHashShift) ^ window[strStart + 1]) & kHashMask;
            }
        } else {
            full = coder.tallyLiteral(window[strStart], covered());
            --lookahead;
            ++strStart;
        }
        if (full)
            flushBlock(false);
    }
    if (!coder.stopped())
        flushBlock(true);
}

DeflateState::DeflateState(DeflateIO_IF& io)
    : m_impl(std::make_unique<Impl>(io))
{
}

DeflateState::~DeflateState() = default;

void DeflateState::resetTrees()
{
    m_impl->coder.reset();
}

void DeflateState::resetMatcher(int level, std::uint16_t& flags)
{
    m_impl->resetMatcher(level, flags);
}

std::uint64_t DeflateState::deflate()
{
    Impl& s = *m_impl;
    if (s.coder.stopped())
        return s.coder.bytesOut();
    if (s.level >= 4)
        s.deflateLazy();
    else
        s.deflateGreedy();
    return s.coder.bytesOut();
}

std::string_view DeflateState::error() const
{
    const char* text = m_impl->coder.error();
    return text != nullptr ? std::string_view(text) : std::string_view();
}

bool DeflateState::outputFailed() const
{
    return m_impl->coder.outputFailed();
}

} // namespace Q7_NS
