#pragma once

#include "core_engine/output/q7_deflate.h"

#include <cstddef>
#include <cstdint>

namespace Q7_NS {

namespace deflate_limits {
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kDictSize = 32768;
/// Matches never reach so far back that the lookahead could run out of the window.
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr unsigned kMaxDist = kDictSize - kMinLookahead;
constexpr unsigned kLitBufSize = 0x8000;
constexpr unsigned kDistBufSize = 0x8000;
constexpr unsigned kLiterals = 256;
constexpr unsigned kLengthCodes = 29;
constexpr unsigned kLCodes = kLiterals + 1 + kLengthCodes;
constexpr unsigned kDCodes = 30;
constexpr unsigned kBLCodes = 19;
constexpr unsigned kHeapSize = 2 * kLCodes + 1;
constexpr unsigned kMaxBits = 15;
constexpr unsigned kEndBlock = 256;
constexpr std::size_t kOutBufSize = 16384;
} // namespace deflate_limits

/// Frequencies, code lengths, codes and (while building) parent links of one Huffman tree.
struct DeflateCodeTree {
    std::uint32_t freq[deflate_limits::kHeapSize];
    std::uint16_t len[deflate_limits::kHeapSize];
    std::uint16_t code[deflate_limits::kHeapSize];
    std::uint16_t dad[deflate_limits::kHeapSize];
    int maxCode = 0;
};

/// The block half of the compressor: collects the literals and matches of the current block,
/// chooses stored, fixed or dynamic coding when the block ends, and emits the bits through the
/// output of the run. Errors are recorded as the first failure text and stop the run.
class DeflateBlockCoder {
public:
    explicit DeflateBlockCoder(DeflateIO_IF& io);

    /// Builds the static tables on first use; clears the block and the output for a new entry.
    void reset();
    /// Blocks end early on poor matches only above level 2.
    void setLevel(int level) { m_level = level; }

    /// Both return true when the block must end now. `covered` is the input bytes the block
    /// spans so far, used to end poorly matching blocks early.
    bool tallyLiteral(std::uint8_t c, long covered);
    bool tallyMatch(unsigned dist, unsigned lengthMinus3, long covered);

    /// Codes the block. `raw` points at its input bytes while they are still in the window
    /// (a stored block is possible only then), else it is null.
    void flushBlock(const std::uint8_t* raw, std::uint32_t rawLength, bool last);

    void fail(const char* text);
    const char* error() const { return m_error; }
    bool outputFailed() const { return m_outputFailed; }
    bool stopped() const { return m_error != nullptr || m_outputFailed; }
    std::uint64_t bytesOut() const { return m_bytesOut; }

private:
    struct TreeDesc {
        DeflateCodeTree* tree;
        const std::uint16_t* staticLen; // null for the bit-length tree
        const std::uint8_t* extraBits;
        unsigned extraBase;
        unsigned elems;
        unsigned maxLength;
    };

    void buildTables();
    void initBlock();
    bool blockFull(long covered) const;
    bool poorlyMatching(long covered) const;

    bool smaller(const DeflateCodeTree& t, int n, int m) const;
    void downHeap(const DeflateCodeTree& t, int k);
    void buildTree(const TreeDesc& desc);
    void genBitLengths(const TreeDesc& desc);
    void genCodes(DeflateCodeTree& t, int maxCode, const std::uint16_t* lenSource);
    void scanTree(const DeflateCodeTree& t, int maxCode);
    void sendTree(const DeflateCodeTree& t, int maxCode);
    int buildBitLengthTree();
    void sendAllTrees(int lcodes, int dcodes, int blcodes);
    bool codesUsable(const std::uint16_t* llen, const std::uint16_t* dlen);
    void compressBlock(const std::uint16_t* lcode, const std::uint16_t* llen,
                       const std::uint16_t* dcode, const std::uint16_t* dlen);
    void storeBlock(const std::uint8_t* raw, std::uint32_t length, bool last);

    void sendBits(std::uint32_t value, unsigned length);
    void putByte(std::uint8_t b);
    void windup();
    void flushOutput();
    std::uint64_t bitsEmitted() const { return m_bytesPut * 8 + m_bitCount; }
    unsigned distCode(unsigned dist) const;

    DeflateIO_IF& m_io;
    int m_level = 8;
    const char* m_error = nullptr;
    bool m_outputFailed = false;
    bool m_tablesBuilt = false;

    DeflateCodeTree m_dynL;
    DeflateCodeTree m_dynD;
    DeflateCodeTree m_bl;
    std::uint16_t m_staticLLen[deflate_limits::kLCodes + 2];
    std::uint16_t m_staticLCode[deflate_limits::kLCodes + 2];
    std::uint16_t m_staticDLen[deflate_limits::kDCodes];
    std::uint16_t m_staticDCode[deflate_limits::kDCodes];
    std::uint8_t m_lengthCode[deflate_limits::kMaxMatch - deflate_limits::kMinMatch + 1];
    std::uint8_t m_distCode[512];
    std::uint16_t m_baseLength[deflate_limits::kLengthCodes];
    std::uint16_t m_baseDist[deflate_limits::kDCodes];

    int m_heap[deflate_limits::kHeapSize];
    int m_heapLen = 0;
    int m_heapMax = 0;
    std::uint8_t m_depth[deflate_limits::kHeapSize];
    std::uint16_t m_blCount[deflate_limits::kMaxBits + 1];
    std::uint64_t m_optLen = 0;    // bits of the block with dynamic codes
    std::uint64_t m_staticLen = 0; // bits of the block with fixed codes

    // The block's symbols; a distance of 0 marks a literal.
    std::uint8_t m_lc[deflate_limits::kLitBufSize];
    std::uint16_t m_dist[deflate_limits::kLitBufSize];
    unsigned m_lastLit = 0;
    unsigned m_lastDist = 0;

    std::uint64_t m_bitBuf = 0;
    unsigned m_bitCount = 0;
    std::uint8_t m_out[deflate_limits::kOutBufSize];
    std::size_t m_outLen = 0;
    std::uint64_t m_bytesPut = 0;
    std::uint64_t m_bytesOut = 0;
    std::uint64_t m_compressedBits = 0; // what the block choices say has been sent
};

inline void DeflateBlockCoder::putByte(std::uint8_t b)
{
    if (m_outLen == deflate_limits::kOutBufSize)
        flushOutput();
    m_out[m_outLen++] = b;
    ++m_bytesPut;
}

inline void DeflateBlockCoder::sendBits(std::uint32_t value, unsigned length)
{
    m_bitBuf |= static_cast<std::uint64_t>(value) << m_bitCount;
    m_bitCount += length;
    if (m_bitCount < 32)
        return;
    if (m_outLen + 4 > deflate_limits::kOutBufSize)
        flushOutput();
    const auto word = static_cast<std::uint32_t>(m_bitBuf);
    m_out[m_outLen] = static_cast<std::uint8_t>(word);
    m_out[m_outLen + 1] = static_cast<std::uint8_t>(word >> 8);
    m_out[m_outLen + 2] = static_cast<std::uint8_t>(word >> 16);
    m_out[m_outLen + 3] = static_cast<std::uint8_t>(word >> 24);
    m_outLen += 4;
    m_bytesPut += 4;
    m_bitBuf >>= 32;
    m_bitCount -= 32;
}

inline unsigned DeflateBlockCoder::distCode(unsigned dist) const
{
    return dist < 256 ? m_distCode[dist] : m_distCode[256 + (dist >> 7)];
}

inline bool DeflateBlockCoder::blockFull(long covered) const
{
    using namespace deflate_limits;
    if (m_level > 2 && (m_lastLit & 0xFFF) == 0 && poorlyMatching(covered))
        return true;
    return m_lastLit == kLitBufSize - 1 || m_lastDist == kDistBufSize;
}

inline bool DeflateBlockCoder::tallyLiteral(std::uint8_t c, long covered)
{
    m_dist[m_lastLit] = 0;
    m_lc[m_lastLit++] = c;
    ++m_dynL.freq[c];
    return blockFull(covered);
}

inline bool DeflateBlockCoder::tallyMatch(unsigned dist, unsigned lengthMinus3, long covered)
{
    using namespace deflate_limits;
    const unsigned d = dist - 1;
    if (dist == 0 || d >= kMaxDist || lengthMinus3 > kMaxMatch - kMinMatch) {
        fail("ct_tally: bad match");
        return true;
    }
    m_dist[m_lastLit] = static_cast<std::uint16_t>(dist);
    m_lc[m_lastLit++] = static_cast<std::uint8_t>(lengthMinus3);
    ++m_lastDist;
    ++m_dynL.freq[m_lengthCode[lengthMinus3] + kLiterals + 1];
    ++m_dynD.freq[distCode(d)];
    return blockFull(covered);
}

} // namespace Q7_NS
