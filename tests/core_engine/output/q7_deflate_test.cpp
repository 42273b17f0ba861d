/*
 * Runs the compressor over generated inputs and lets zlib inflate the result, so an independent
 * decoder judges the stream. compress() points a MemoryIO at the input, resets the trees and the
 * matcher, runs deflate() and gathers bytes, count, flags and error, which expectRoundTrip() then
 * checks. Other tests pin block types, size limits, independence from read sizes, reuse of one
 * state and refused output. The state works through the MemoryIO given at construction, so that
 * object has to outlive it.
 */
#include "core_engine/output/q7_deflate.h"

#include "core_engine/output/deflate_corpus.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

/// Feeds a string in pieces of at most `maxRead` bytes and collects the output, optionally
/// refusing everything past `outputLimit` bytes like a full disk.
class MemoryIO : public DeflateIO_IF {
public:
    // Keeps a pointer to the string, so the caller's string must live until the run is over.
    // Output is cleared, but outputLimit stays as it was and carries over to the next run.
    void setInput(const std::string& input, std::size_t maxRead = SIZE_MAX)
    {
        m_input = &input;
        m_pos = 0;
        m_maxRead = maxRead;
        output.clear();
    }
    std::size_t readInput(std::uint8_t* buffer, std::size_t size) override
    {
        // The smallest of buffer size, piece size and remaining bytes. Once the input is used up
        // this is 0, which marks its end.
        const std::size_t n = std::min({size, m_maxRead, m_input->size() - m_pos});
        std::memcpy(buffer, m_input->data() + m_pos, n);
        m_pos += n;
        return n;
    }
    std::size_t writeOutput(const std::uint8_t* data, std::size_t size) override
    {
        // Checked before subtracting, since the difference of unsigned values would wrap to a huge
        // room. With a limit of 1000 and 990 bytes held, a write of 64 takes 10, and the short
        // count tells the compressor of the failure.
        const std::size_t room = outputLimit > output.size() ? outputLimit - output.size() : 0;
        const std::size_t n = std::min(size, room);
        output.insert(output.end(), data, data + n);
        return n;
    }

    std::vector<std::uint8_t> output;
    std::size_t outputLimit = SIZE_MAX;

private:
    const std::string* m_input = nullptr;
    std::size_t m_pos = 0;
    std::size_t m_maxRead = SIZE_MAX;
};

// Holds the count deflate() reported apart from the bytes that arrived, so the two can be
// compared.
struct Compressed {
    std::vector<std::uint8_t> bytes;
    std::uint64_t reported = 0;
    std::uint16_t flags = 0;
    std::string error;
};

// Works on a state the caller owns, which lets a test run several inputs through the same one.
// Both resets come before deflate(); resetMatcher() also fills in the option flags for the level.
Compressed compress(DeflateState& state, MemoryIO& io, const std::string& input, int level = 8,
                    std::size_t maxRead = SIZE_MAX)
{
    io.setInput(input, maxRead);
    Compressed result;
    state.resetTrees();
    state.resetMatcher(level, result.flags);
    result.reported = state.deflate();
    result.error = std::string(state.error());
    result.bytes = io.output;
    return result;
}

Compressed compress(const std::string& input, int level = 8, std::size_t maxRead = SIZE_MAX)
{
    MemoryIO io;
    DeflateState state(io);
    return compress(state, io, input, level, maxRead);
}

/// zlib's raw inflate as the oracle; nullopt unless the stream ends exactly at its last byte.
std::optional<std::string> inflateRaw(const std::vector<std::uint8_t>& stream,
                                      std::size_t expectedSize)
{
    z_stream z{};
    // Negative window bits select raw deflate data without a zlib header or checksum, with a
    // window of 32 KB.
    if (inflateInit2(&z, -15) != Z_OK)
        return std::nullopt;
    // One byte more than expected, so a stream that inflates to too much shows a wrong size
    // instead of being cut to the right one.
    std::string out(expectedSize + 1, '\0');
    // zlib's input pointer is not const, hence the copy.
    std::vector<std::uint8_t> in = stream;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    out.resize(produced);
    return out;
}

void expectRoundTrip(const Compressed& c, const std::string& input)
{
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.reported, c.bytes.size());
    const auto back = inflateRaw(c.bytes, input.size());
    ASSERT_TRUE(back.has_value()) << "zlib refused the stream";
    EXPECT_EQ(back->size(), input.size());
    EXPECT_TRUE(*back == input) << "inflated bytes differ";
}

/// The block type of the first block: 0 stored, 1 fixed, 2 dynamic.
int firstBlockType(const Compressed& c)
{
    // Bit 0 of the first byte is the final-block flag and the two bits above it are the type: 0x03
    // is a final block of type 1. An empty stream gives -1, which matches no type.
    return c.bytes.empty() ? -1 : (c.bytes[0] >> 1) & 3;
}

} // namespace

TEST(Deflate, CorpusRoundTripsThroughZlib)
{
    struct Case {
        const char* name;
        std::string input;
    };
    // The short inputs sit around the minimum match length of 3, and 259 equal bytes are one
    // literal plus one match of the maximum length, 258.
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"two bytes", "xy"},
        {"three equal bytes", "aaa"},
        {"run of 259", std::string(259, 'a')},
        {"run of 100000", std::string(100000, '\x7f')},
        {"byte runs", pwtest::byteRuns(300000, 1)},
        {"random bytes", pwtest::randomBytes(200000, 2)},
        {"prose", pwtest::proseText(400000, 3)},
        {"xml", pwtest::xmlText(400000, 4)},
        {"number table", pwtest::numberTable(150000, 5)},
        // Its last bytes lie beyond the point where the window slides, with no input left.
        {"input ending high in the window", pwtest::proseText(65400, 8)},
        {"text then noise then text",
         pwtest::proseText(70000, 6) + pwtest::randomBytes(70000, 7) + pwtest::proseText(70000, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRoundTrip(compress(c.input), c.input);
    }
}

TEST(Deflate, EveryLevelRoundTripsAndSetsItsOptionBits)
{
    const std::string input = pwtest::mixedCorpus(600000, 11);
    for (int level = 1; level <= 8; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Compressed c = compress(input, level);
        expectRoundTrip(c, input);
        // Levels 1 and 2 share one option bit, level 8 has another, and levels 3 to 7 set none.
        const std::uint16_t expected = level < 3 ? 0x0004 : level == 8 ? 0x0002 : 0;
        EXPECT_EQ(c.flags, expected);
    }
}

TEST(Deflate, RefusesLevelsOutsideOneToEight)
{
    for (int level : {0, 9, -1}) {
        SCOPED_TRACE(level);
        const Compressed c = compress("some input", level);
        EXPECT_EQ(c.error, "bad pack level");
        // A refused level surfaces as an error text from the run, with the flags untouched and no
        // output.
        EXPECT_EQ(c.flags, 0);
        EXPECT_TRUE(c.bytes.empty());
    }
}

TEST(Deflate, TenMegabytesOfMixedDataRoundTrip)
{
    const std::string input = pwtest::mixedCorpus(10 * 1024 * 1024, 2024);
    const Compressed c = compress(input);
    expectRoundTrip(c, input);
    EXPECT_LT(c.bytes.size(), input.size() / 2);
}

TEST(Deflate, TinyInputIsOneFinalFixedBlockOfLiterals)
{
    for (const std::string input : {"q", "qz"}) {
        SCOPED_TRACE(input);
        // For "q" that is 3 + 8 + 7 = 18 bits, rounded up to 3 bytes; for "qz" it is 26 bits and 4
        // bytes.
        const Compressed c = compress(input);
        expectRoundTrip(c, input);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(c.bytes[0] & 1, 1) << "final-block bit";
        EXPECT_EQ(firstBlockType(c), 1);
        // Header, literals of 8 bits each and the end code of 7 bits.
        EXPECT_EQ(c.bytes.size(), (3 + 8 * input.size() + 7 + 7) / 8);
    }
}

TEST(Deflate, RunOfOneByteBecomesMatchesAtDistanceOne)
{
    // The integer division in the limit gives 3875 bytes for some 3876 matches, so a match has to
    // cost less than 8 bits on average.
    const std::string input(1'000'000, 'z');
    const Compressed c = compress(input);
    expectRoundTrip(c, input);
    // 3876 matches of 258 bytes cost a few bits each; anything shorter than a full-length
    // match at distance 1 would need several times this.
    EXPECT_LT(c.bytes.size(), 1'000'000u / 258u);
}

TEST(Deflate, RandomBytesAreSentAsStoredBlocks)
{
    const std::string input = pwtest::randomBytes(100000, 99);
    // The limit allows 100000 / 16000 + 1 = 7 blocks, that is 35 bytes on top of the input.
    const Compressed c = compress(input);
    expectRoundTrip(c, input);
    EXPECT_EQ(firstBlockType(c), 0);
    // Only the five header bytes of each stored block are added.
    EXPECT_LE(c.bytes.size(), input.size() + 5 * (input.size() / 16000 + 1));
}

TEST(Deflate, ShortReadsGiveTheSameStream)
{
    const std::string input = pwtest::mixedCorpus(300000, 5);
    const Compressed whole = compress(input);
    // Reads of at most 777 bytes must lead to identical output, so match choices may not depend on
    // how much input arrived at once.
    const Compressed trickled = compress(input, 8, 777);
    expectRoundTrip(trickled, input);
    EXPECT_EQ(trickled.bytes, whole.bytes);
}

TEST(Deflate, ReusedStateKeepsNothingOfThePreviousEntry)
{
    MemoryIO io;
    DeflateState state(io);
    const std::string first = pwtest::proseText(50000, 21);
    // Starts with the same 30000 bytes as the first input, so positions left over in the matcher
    // would offer long matches into data the second stream does not contain.
    const std::string second = first.substr(0, 30000) + pwtest::xmlText(20000, 22);
    const Compressed a = compress(state, io, first);
    const Compressed b = compress(state, io, second);
    expectRoundTrip(a, first);
    // Inflated on its own: a match reaching into the first entry would fail here.
    expectRoundTrip(b, second);
    EXPECT_EQ(b.bytes, compress(second).bytes);
}

TEST(Deflate, FailedOutputStopsTheRunShort)
{
    MemoryIO io;
    io.outputLimit = 1000;
    DeflateState state(io);
    const std::string input = pwtest::randomBytes(500000, 3);
    const Compressed c = compress(state, io, input);
    // A refused write is told by outputFailed() and not by the error text; the reported count
    // covers just the accepted 1000 bytes.
    EXPECT_TRUE(state.outputFailed());
    EXPECT_EQ(c.reported, 1000u);
    EXPECT_EQ(c.error, "");

    // The limit has to be lifted by hand. The resets inside compress() must clear the failure, so
    // the same state works again.
    io.outputLimit = SIZE_MAX;
    const std::string next = pwtest::proseText(20000, 4);
    const Compressed d = compress(state, io, next);
    EXPECT_FALSE(state.outputFailed());
    expectRoundTrip(d, next);
}
