/*
 * Turns the literals and matches gathered for one block into deflate bits. flushBlock() drives the
 * work: it builds the literal/length and distance trees, then the bit-length tree that describes
 * those two, and picks a stored, fixed or dynamic block by comparing sizes in bytes. The tree
 * builders share m_heap, m_depth and m_blCount as scratch space, and add each tree's cost to
 * m_optLen and m_staticLen, so the order of the builds matters. Bits gather in m_bitBuf, move to
 * m_out and leave through writeOutput(). reset() has to run before the first symbol is tallied,
 * because it fills the lookup tables and clears the frequencies.
 */
#include "core_engine/output/q7_deflate_trees_p.h"

#include <algorithm>
#include <cstring>

namespace Q7_NS {

using namespace deflate_limits;

namespace {

// Codes 0 to 27 span 256 values in total, which buildTables() checks. The last code stands for
// length 258 alone and so needs no extra bits.
constexpr std::uint8_t kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kExtraBLBits[kBLCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which RFC 1951 sends the bit-length code lengths: the likely ones first, so
// that trailing unused ones can be left off.
constexpr std::uint8_t kBLOrder[kBLCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
// sendAllTrees() writes each bit-length code length in 3 bits, so 7 is the largest that fits.
constexpr unsigned kMaxBLBits = 7;
// Symbol 16 repeats the previous length, with the count in 2 extra bits; 17 and 18 stand for runs
// of zeros, with 3 and 7 extra bits.
constexpr unsigned kRep3To6 = 16;
constexpr unsigned kRepZero3To10 = 17;
constexpr unsigned kRepZero11To138 = 18;
constexpr unsigned kStoredBlock = 0;
constexpr unsigned kFixedBlock = 1;
constexpr unsigned kDynamicBlock = 2;

// Deflate sends Huffman codes starting with their top bit, while sendBits() fills from the low
// end, so codes are stored mirrored. Code 110 of length 3 becomes 011.
unsigned reverseBits(unsigned code, unsigned length)
{
    unsigned result = 0;
    for (unsigned i = 0; i < length; ++i) {
        result = (result << 1) | (code & 1);
        code >>= 1;
    }
    return result;
}

} // namespace

DeflateBlockCoder::DeflateBlockCoder(DeflateIO_IF& io)
    : m_io(io)
{
}

void DeflateBlockCoder::reset()
{
    m_error = nullptr;
    m_outputFailed = false;
    // m_error has to be cleared before this, as buildTables() judges its own success by it. The
    // tables do not depend on the entry and are kept for later ones.
    if (!m_tablesBuilt)
        buildTables();
    initBlock();
    m_bitBuf = 0;
    m_bitCount = 0;
    m_outLen = 0;
    m_bytesPut = 0;
    m_bytesOut = 0;
    m_compressedBits = 0;
}

// Keeps the first text, since later failures are often its consequence. Only the pointer is
// stored, so the text must outlive this object; string literals do.
void DeflateBlockCoder::fail(const char* text)
{
    if (m_error == nullptr)
        m_error = text;
}

void DeflateBlockCoder::buildTables()
{
    unsigned length = 0;
    unsigned code = 0;
    // Lengths are held minus 3 throughout. Code 8 has one extra bit and so covers the values 8 and
    // 9, that is lengths 11 and 12.
    for (code = 0; code < kLengthCodes - 1; ++code) {
        m_baseLength[code] = static_cast<std::uint16_t>(length);
        for (unsigned n = 0; n < (1u << kExtraLBits[code]); ++n)
            m_lengthCode[length++] = static_cast<std::uint8_t>(code);
    }
    if (length != 256)
        return fail("ct_init: length != 256");
    // Length 258 has a code of its own although code 27's extra bits could also reach it.
    m_baseLength[code] = 0;
    // Overwrites entry 255, which the loop had given to code 27.
    m_lengthCode[length - 1] = static_cast<std::uint8_t>(code);

    unsigned dist = 0;
    for (code = 0; code < 16; ++code) {
        m_baseDist[code] = static_cast<std::uint16_t>(dist);
        for (unsigned n = 0; n < (1u << kExtraDBits[code]); ++n)
            m_distCode[dist++] = static_cast<std::uint8_t>(code);
    }
    // Distances from 256 on are looked up by their upper bits (dist >> 7).
    dist >>= 7;
    // The shifted counter starts at 2, so slots 256 and 257 stay unset; distCode() never reads
    // them, because it uses this half only from 256 on. Value 300 gives 300 >> 7 = 2, slot 258,
    // code 16 with base 256.
    for (; code < kDCodes; ++code) {
        m_baseDist[code] = static_cast<std::uint16_t>(dist << 7);
        for (unsigned n = 0; n < (1u << (kExtraDBits[code] - 7)); ++n)
            m_distCode[256 + dist++] = static_cast<std::uint8_t>(code);
    }
    if (256 + dist != 512)
        return fail("ct_init: 256+dist != 512");

    // genCodes() takes the number of codes per length from m_blCount, so it must be filled for the
    // fixed code first.
    std::fill(std::begin(m_blCount), std::end(m_blCount), 0);
    for (unsigned n = 0; n < kLCodes + 2; ++n) {
        const unsigned len = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
        m_staticLLen[n] = static_cast<std::uint16_t>(len);
        ++m_blCount[len];
    }
    // The fixed literal/length code is complete over all 288 symbols, two of which never occur.
    DeflateCodeTree fixedL;
    genCodes(fixedL, kLCodes + 1, m_staticLLen);
    std::copy_n(fixedL.code, kLCodes + 2, m_staticLCode);
    // All fixed distance codes are 5 bits long, so the code is the symbol number itself, mirrored:
    // 1 becomes 10000.
    for (unsigned n = 0; n < kDCodes; ++n) {
        m_staticDLen[n] = 5;
        m_staticDCode[n] = static_cast<std::uint16_t>(reverseBits(n, 5));
    }
    // After a failure the flag stays false and the next reset() builds the tables again.
    m_tablesBuilt = m_error == nullptr;
}

void DeflateBlockCoder::initBlock()
{
    std::fill_n(m_dynL.freq, kLCodes, 0);
    std::fill_n(m_dynD.freq, kDCodes, 0);
    std::fill_n(m_bl.freq, kBLCodes, 0);
    // Each block sends the end symbol exactly once, so it is counted in advance and its cost
    // enters both size estimates.
    m_dynL.freq[kEndBlock] = 1;
    m_optLen = 0;
    m_staticLen = 0;
    m_lastLit = 0;
    m_lastDist = 0;
}

bool DeflateBlockCoder::poorlyMatching(long covered) const
{
    // Estimate the coded size of the block so far: 8 bits per entry plus the distance bits.
    std::uint64_t outBits = static_cast<std::uint64_t>(m_lastLit) * 8;
    for (unsigned d = 0; d < kDCodes; ++d)
        outBits += static_cast<std::uint64_t>(m_dynD.freq[d]) * (5 + kExtraDBits[d]);
    const std::uint64_t outBytes = outBits >> 3;
    // With 4096 symbols, 1000 of them matches at 9 distance bits, the estimate is 41768 bits or
    // 5221 bytes; the block then ends once it covers at least 10444 input bytes. The test for
    // covered > 0 also keeps a negative value from turning huge in the cast.
    return m_lastDist < m_lastLit / 2 && covered > 0 &&
           outBytes < static_cast<std::uint64_t>(covered) / 2;
}

bool DeflateBlockCoder::smaller(const DeflateCodeTree& t, int n, int m) const
{
    // On equal frequency the shallower subtree goes first, which keeps the tree flat and makes cut
    // lengths rarer.
    return t.freq[n] < t.freq[m] || (t.freq[n] == t.freq[m] && m_depth[n] <= m_depth[m]);
}

// Restores the heap below k, provided both subtrees of k are heaps already. The heap counts from
// 1, so the children of k are 2k and 2k + 1, and the smallest node is at m_heap[1].
void DeflateBlockCoder::downHeap(const DeflateCodeTree& t, int k)
{
    const int v = m_heap[k];
    int j = k << 1;
    while (j <= m_heapLen) {
        if (j < m_heapLen && smaller(t, m_heap[j + 1], m_heap[j]))
            ++j;
        if (smaller(t, v, m_heap[j]))
            break;
        m_heap[k] = m_heap[j];
        k = j;
        j <<= 1;
    }
    m_heap[k] = v;
}

// Computes lengths and codes from the frequencies. m_heap serves twice: the live heap grows from
// index 1, while removed nodes are stacked downwards from its end, leaving the root at m_heapMax
// and rarer nodes towards the end. genBitLengths() depends on that order.
void DeflateBlockCoder::buildTree(const TreeDesc& desc)
{
    DeflateCodeTree& t = *desc.tree;
    const int elems = static_cast<int>(desc.elems);
    int maxCode = -1;
    m_heapLen = 0;
    m_heapMax = static_cast<int>(kHeapSize);
    for (int n = 0; n < elems; ++n) {
        if (t.freq[n] == 0) {
            // Clears what an earlier block left here; length 0 means the symbol has no code.
            t.len[n] = 0;
            continue;
        }
        m_heap[++m_heapLen] = maxCode = n;
        m_depth[n] = 0;
    }
    // An inflater needs at least two codes per tree, so give unused symbols a pretend
    // frequency; they are never sent, so their cost is taken off the estimates again.
    while (m_heapLen < 2) {
        // Picks a symbol that is not in the heap yet. A block without matches gets distance codes
        // 0 and 1; if only symbol 5 is used, 0 joins it.
        const int node = m_heap[++m_heapLen] = maxCode < 2 ? ++maxCode : 0;
        t.freq[node] = 1;
        m_depth[node] = 0;
        // This may wrap below zero for a moment; genBitLengths() adds the cost back and unsigned
        // arithmetic gives the right total.
        --m_optLen;
        if (desc.staticLen != nullptr)
            m_staticLen -= desc.staticLen[node];
    }
    t.maxCode = maxCode;
    for (int n = m_heapLen / 2; n >= 1; --n)
        downHeap(t, n);

    // Joins the two rarest nodes until one is left. Frequencies 1, 1 and 2 first join the two
    // ones, then that pair with the third leaf, for lengths 2, 2 and 1. Inner nodes are numbered
    // from elems up, above all leaves.
    int node = elems;
    do {
        const int n = m_heap[1];
        m_heap[1] = m_heap[m_heapLen--];
        downHeap(t, 1);
        const int m = m_heap[1];
        m_heap[--m_heapMax] = n;
        m_heap[--m_heapMax] = m;
        t.freq[node] = t.freq[n] + t.freq[m];
        m_depth[node] = static_cast<std::uint8_t>(std::max(m_depth[n], m_depth[m]) + 1);
        t.dad[n] = t.dad[m] = static_cast<std::uint16_t>(node);
        // The second node was only read, not removed, so the new parent takes its place at the top
        // and one sift is enough.
        m_heap[1] = node++;
        downHeap(t, 1);
    } while (m_heapLen >= 2);
    m_heap[--m_heapMax] = m_heap[1];

    // Must come before genCodes(), which reads the m_blCount filled here.
    genBitLengths(desc);
    genCodes(t, maxCode, t.len);
}

void DeflateBlockCoder::genBitLengths(const TreeDesc& desc)
{
    DeflateCodeTree& t = *desc.tree;
    const int maxCode = t.maxCode;
    std::fill(std::begin(m_blCount), std::end(m_blCount), 0);
    // Walk the nodes from the root down (heap order), so a parent's length is known first.
    t.len[m_heap[m_heapMax]] = 0;
    int overflow = 0;
    int h = m_heapMax + 1;
    for (; h < static_cast<int>(kHeapSize); ++h) {
        const int n = m_heap[h];
        // A parent already cut to the limit passes the limit on, so its children count as
        // overflowing too.
        unsigned bits = t.len[t.dad[n]] + 1u;
        if (bits > desc.maxLength) {
            bits = desc.maxLength;
            ++overflow;
        }
        t.len[n] = static_cast<std::uint16_t>(bits);
        if (n > maxCode)
            continue; // an inner node
        ++m_blCount[bits];
        const unsigned xbits =
            static_cast<unsigned>(n) >= desc.extraBase ? desc.extraBits[n - desc.extraBase] : 0;
        // Extra bits cost the same under both codings. A length symbol used 10 times with 7 code
        // bits and 1 extra bit adds 80 bits to m_optLen.
        const std::uint64_t f = t.freq[n];
        m_optLen += f * (bits + xbits);
        if (desc.staticLen != nullptr)
            m_staticLen += f * (desc.staticLen[n] + xbits);
    }
    if (overflow == 0)
        return;

    // Lengths were cut at the limit: move leaves down from a shorter level until the code is
    // complete again, two overflowing leaves at a time.
    do {
        // Each round frees the space of one code of maximal length. With limit 7 and a leaf at
        // level 5, that leaf's 4/128 becomes two codes of 2/128 at level 6, and one 1/128 code at
        // level 7 goes away.
        unsigned bits = desc.maxLength - 1;
        while (m_blCount[bits] == 0)
            --bits;
        --m_blCount[bits];
        m_blCount[bits + 1] += 2;
        --m_blCount[desc.maxLength];
        overflow -= 2;
    } while (overflow > 0);

    // Hand the new lengths out again, the longest to the least frequent leaves.
    h = static_cast<int>(kHeapSize);
    for (unsigned bits = desc.maxLength; bits != 0; --bits) {
        unsigned n = m_blCount[bits];
        while (n != 0) {
            const int m = m_heap[--h];
            // Inner nodes sit among the leaves in this list and must not use up a length.
            if (m > maxCode)
                continue;
            if (t.len[m] != bits) {
                // The difference can be negative, hence the signed arithmetic: a leaf of frequency
                // 3 going from 7 to 6 bits takes 3 off. m_staticLen does not depend on these
                // lengths.
                m_optLen += (static_cast<std::int64_t>(bits) - t.len[m]) *
                            static_cast<std::int64_t>(t.freq[m]);
                t.len[m] = static_cast<std::uint16_t>(bits);
            }
            --n;
        }
    }
}

// Assigns codes of equal length in symbol order, so a decoder can rebuild them from the lengths
// alone. m_blCount must match lenSource. Lengths 2, 1, 2 give first codes 0 for one bit and 10 for
// two, so the symbols get 10, 0 and 11 before mirroring.
void DeflateBlockCoder::genCodes(DeflateCodeTree& t, int maxCode, const std::uint16_t* lenSource)
{
    std::uint16_t nextCode[kMaxBits + 1];
    unsigned code = 0;
    nextCode[0] = 0;
    for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + m_blCount[bits - 1]) << 1;
        nextCode[bits] = static_cast<std::uint16_t>(code);
    }
    // Canonical codes must use up the whole code space exactly.
    if (code + m_blCount[kMaxBits] - 1 != (1u << kMaxBits) - 1)
        return fail("inconsistent bit counts");
    for (int n = 0; n <= maxCode; ++n) {
        const unsigned len = lenSource[n];
        if (len == 0)
            continue;
        t.code[n] = static_cast<std::uint16_t>(reverseBits(nextCode[len]++, len));
    }
}

namespace {

// Walks a tree's code lengths as the runs the bit-length alphabet encodes, calling
// emit(length, count, previousLength, minimumRepeat) once per run; scanning and sending must split the
// lengths identically, so both go through here.
template <typename Emit>
void forEachLengthRun(const DeflateCodeTree& t, int maxCode, Emit emit)
{
    // The start value -1 and the end value -2 match no length, so the first run counts as new and
    // the last is always emitted. Nine lengths of 5 come out as a run of 7 (one plain, six
    // repeated) and a run of 2, which is below its minimum of 3 and is sent plainly.
    int prevLen = -1;
    int nextLen = t.len[0];
    int count = 0;
    int maxCount = nextLen == 0 ? 138 : 7;
    int minCount = nextLen == 0 ? 3 : 4;
    for (int n = 0; n <= maxCode; ++n) {
        const int curLen = nextLen;
        nextLen = n + 1 <= maxCode ? t.len[n + 1] : -2;
        if (++count < maxCount && curLen == nextLen)
            continue;
        emit(curLen, count, prevLen, minCount);
        count = 0;
        prevLen = curLen;
        maxCount = nextLen == 0 ? 138 : curLen == nextLen ? 6 : 7;
        minCount = nextLen == 0 ? 3 : curLen == nextLen ? 3 : 4;
    }
}

} // namespace

void DeflateBlockCoder::scanTree(const DeflateCodeTree& t, int maxCode)
{
    forEachLengthRun(t, maxCode, [this](int curLen, int count, int prevLen, int minCount) {
        if (count < minCount) {
            m_bl.freq[curLen] += static_cast<std::uint32_t>(count);
        } else if (curLen != 0) {
            // A new nonzero length is sent once before symbol 16 can repeat it; a run that
            // continues the previous one skips that.
            if (curLen != prevLen)
                ++m_bl.freq[curLen];
            ++m_bl.freq[kRep3To6];
        } else if (count <= 10) {
            ++m_bl.freq[kRepZero3To10];
        } else {
            ++m_bl.freq[kRepZero11To138];
        }
    });
}

void DeflateBlockCoder::sendTree(const DeflateCodeTree& t, int maxCode)
{
    auto sendBL = [this](int symbol) { sendBits(m_bl.code[symbol], m_bl.len[symbol]); };
    forEachLengthRun(t, maxCode, [&](int curLen, int count, int prevLen, int minCount) {
        if (count < minCount) {
            do {
                sendBL(curLen);
            } while (--count != 0);
        } else if (curLen != 0) {
            if (curLen != prevLen) {
                sendBL(curLen);
                // The minimum of 4 for a new length leaves at least 3 repeats here, and the
                // maximum of 7 leaves 6, so count - 3 fits in 2 bits.
                --count;
            }
            sendBL(kRep3To6);
            sendBits(static_cast<std::uint32_t>(count - 3), 2);
        } else if (count <= 10) {
            sendBL(kRepZero3To10);
            sendBits(static_cast<std::uint32_t>(count - 3), 3);
        } else {
            sendBL(kRepZero11To138);
            sendBits(static_cast<std::uint32_t>(count - 11), 7);
        }
    });
}

// Needs the finished lengths of both other trees. Returns the last index into kBLOrder to send,
// and adds the cost of the whole tree description to m_optLen.
int DeflateBlockCoder::buildBitLengthTree()
{
    scanTree(m_dynL, m_dynL.maxCode);
    scanTree(m_dynD, m_dynD.maxCode);
    buildTree({&m_bl, nullptr, kExtraBLBits, 0, kBLCodes, kMaxBLBits});
    // Leave off the trailing unused bit-length codes; at least four are always sent.
    int maxIndex = kBLCodes - 1;
    for (; maxIndex >= 3; --maxIndex) {
        if (m_bl.len[kBLOrder[maxIndex]] != 0)
            break;
    }
    // With maxIndex 15 this adds 48 bits for 16 lengths and 14 for the three count fields.
    m_optLen += 3 * (static_cast<std::uint64_t>(maxIndex) + 1) + 5 + 5 + 4;
    return maxIndex;
}

void DeflateBlockCoder::sendAllTrees(int lcodes, int dcodes, int blcodes)
{
    // Checked before anything is sent, since the counts go out less 257, 1 and 4 and must not turn
    // negative.
    if (lcodes < 257 || dcodes < 1 || blcodes < 4)
        return fail("not enough codes");
    if (lcodes > static_cast<int>(kLCodes) || dcodes > static_cast<int>(kDCodes) ||
        blcodes > static_cast<int>(kBLCodes))
        return fail("too many codes");
    sendBits(static_cast<std::uint32_t>(lcodes - 257), 5);
    sendBits(static_cast<std::uint32_t>(dcodes - 1), 5);
    sendBits(static_cast<std::uint32_t>(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; ++rank)
        sendBits(m_bl.len[kBLOrder[rank]], 3);
    sendTree(m_dynL, lcodes - 1);
    sendTree(m_dynD, dcodes - 1);
}

// Confirms that each used symbol has a code of 1 to 15 bits. Running it before the block header
// means a failure here sends nothing of the block.
bool DeflateBlockCoder::codesUsable(const std::uint16_t* llen, const std::uint16_t* dlen)
{
    auto bad = [](unsigned len) { return len < 1 || len > kMaxBits; };
    for (unsigned n = 0; n < kLCodes; ++n) {
        if (m_dynL.freq[n] != 0 && bad(llen[n])) {
            fail("invalid length");
            return false;
        }
    }
    for (unsigned n = 0; n < kDCodes; ++n) {
        if (m_dynD.freq[n] != 0 && bad(dlen[n])) {
            fail("invalid length");
            return false;
        }
    }
    return true;
}

void DeflateBlockCoder::compressBlock(const std::uint16_t* lcode, const std::uint16_t* llen,
                                      const std::uint16_t* dcode, const std::uint16_t* dlen)
{
    for (unsigned i = 0; i < m_lastLit; ++i) {
        const unsigned lc = m_lc[i];
        const unsigned dist = m_dist[i];
        if (dist == 0) {
            sendBits(lcode[lc], llen[lc]);
            continue;
        }
        // Length 12 at distance 301 has lc 9, so code 8, symbol 265 and extra bit 1; the distance
        // becomes 300, code 16, with 44 in 7 extra bits.
        unsigned code = m_lengthCode[lc];
        sendBits(lcode[code + kLiterals + 1], llen[code + kLiterals + 1]);
        if (kExtraLBits[code] != 0)
            sendBits(lc - m_baseLength[code], kExtraLBits[code]);
        // Stored distances count from 1 because 0 marks a literal; the tables count from 0.
        const unsigned d = dist - 1;
        code = distCode(d);
        if (code >= kDCodes)
            return fail("bad d_code");
        sendBits(dcode[code], dlen[code]);
        if (kExtraDBits[code] != 0)
            sendBits(d - m_baseDist[code], kExtraDBits[code]);
    }
    sendBits(lcode[kEndBlock], llen[kEndBlock]);
}

void DeflateBlockCoder::storeBlock(const std::uint8_t* raw, std::uint32_t length, bool last)
{
    sendBits((kStoredBlock << 1) + (last ? 1 : 0), 3);
    // putByte() and the copy below bypass m_bitBuf, so pending bits must go out first.
    windup();
    putByte(static_cast<std::uint8_t>(length));
    putByte(static_cast<std::uint8_t>(length >> 8));
    // The length is followed by its complement: 5 gives the bytes 05 00 FA FF.
    putByte(static_cast<std::uint8_t>(~length));
    putByte(static_cast<std::uint8_t>(~length >> 8));
    while (length > 0) {
        if (m_outLen == kOutBufSize)
            flushOutput();
        const std::size_t piece = std::min<std::size_t>(length, kOutBufSize - m_outLen);
        std::memcpy(m_out + m_outLen, raw, piece);
        m_outLen += piece;
        // The copy skips putByte(), so it must count its bytes itself or bitsEmitted() falls
        // short.
        m_bytesPut += piece;
        raw += piece;
        length -= static_cast<std::uint32_t>(piece);
    }
}

void DeflateBlockCoder::flushBlock(const std::uint8_t* raw, std::uint32_t rawLength, bool last)
{
    if (stopped())
        return;
    buildTree({&m_dynL, m_staticLLen, kExtraLBits, kLiterals + 1, kLCodes, kMaxBits});
    buildTree({&m_dynD, m_staticDLen, kExtraDBits, 0, kDCodes, kMaxBits});
    const int maxBLIndex = buildBitLengthTree();
    if (stopped())
        return;

    // Sizes in bytes including the 3 header bits, rounded up.
    std::uint64_t bestBytes = (m_optLen + 3 + 7) >> 3;
    const std::uint64_t fixedBytes = (m_staticLen + 3 + 7) >> 3;
    // Equal sizes go to the fixed code, which needs no tree description.
    if (fixedBytes <= bestBytes)
        bestBytes = fixedBytes;

    const unsigned lastBit = last ? 1 : 0;
    // A stored block costs four length bytes on top of the data and its length field has 16 bits.
    // Empty input never gets here: its fixed block takes 2 bytes, less than the 4.
    if (raw != nullptr && rawLength <= 0xFFFF && rawLength + 4ull <= bestBytes) {
        storeBlock(raw, rawLength, last);
        // The 3 header bits are padded to a byte boundary: after 13 bits the header ends at 16,
        // and the lengths and data follow.
        m_compressedBits = ((m_compressedBits + 3 + 7) & ~std::uint64_t(7)) +
                           ((static_cast<std::uint64_t>(rawLength) + 4) << 3);
    } else if (fixedBytes == bestBytes) {
        if (!codesUsable(m_staticLLen, m_staticDLen))
            return;
        sendBits((kFixedBlock << 1) + lastBit, 3);
        compressBlock(m_staticLCode, m_staticLLen, m_staticDCode, m_staticDLen);
        m_compressedBits += 3 + m_staticLen;
    } else {
        if (!codesUsable(m_dynL.len, m_dynD.len))
            return;
        sendBits((kDynamicBlock << 1) + lastBit, 3);
        sendAllTrees(m_dynL.maxCode + 1, m_dynD.maxCode + 1, maxBLIndex + 1);
        compressBlock(m_dynL.code, m_dynL.len, m_dynD.code, m_dynD.len);
        m_compressedBits += 3 + m_optLen;
    }
    // Compares the predicted size with the bits really produced, which catches a cost estimate
    // that disagrees with the sending code.
    if (m_compressedBits != bitsEmitted())
        fail("bad compressed size");
    initBlock();
    // Without padding here, the next block goes on in the middle of the current byte.
    if (!last)
        return;
    windup();
    m_compressedBits = (m_compressedBits + 7) & ~std::uint64_t(7);
    flushOutput();
}

// Pads with zeros to the next byte boundary; 10 pending bits become two bytes.
void DeflateBlockCoder::windup()
{
    while (m_bitCount > 0) {
        putByte(static_cast<std::uint8_t>(m_bitBuf));
        m_bitBuf >>= 8;
        m_bitCount = m_bitCount > 8 ? m_bitCount - 8 : 0;
    }
    m_bitBuf = 0;
}

void DeflateBlockCoder::flushOutput()
{
    if (m_outLen == 0)
        return;
    if (!m_outputFailed) {
        const std::size_t taken = m_io.writeOutput(m_out, m_outLen);
        // Caps the count in case the output reports more than it was given.
        m_bytesOut += std::min(taken, m_outLen);
        if (taken < m_outLen)
            m_outputFailed = true;
    }
    // The buffer is emptied even after a failure, when its contents are dropped, so that putByte()
    // and sendBits() still have room to write.
    m_outLen = 0;
}

} // namespace Q7_NS
