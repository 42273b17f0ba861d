// Our deflate compressor against zlib, both at level 8, on the 10 MB mixed corpus of the tests.
// Each benchmark reports the compressed size as the counter "bytes_out" (and the ratio to the
// input as "ratio"), so the two runs compare in time and in size.

#include "core_engine/output/q7_deflate.h"

#include "../tests/core_engine/output/deflate_corpus.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

const std::string& corpus()
{
    static const std::string data = pwtest::mixedCorpus(10 * 1024 * 1024, 2024);
    return data;
}

class CountingIO : public DeflateIO_IF {
public:
    explicit CountingIO(const std::string& input)
        : m_input(input)
    {
    }
    void rewind() { m_pos = 0; }
    std::size_t readInput(std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_input.size() - m_pos);
        std::memcpy(buffer, m_input.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    std::size_t writeOutput(const std::uint8_t* data, std::size_t size) override
    {
        // Touch the bytes as a file write would copy them.
        m_sink ^= data[0] ^ data[size - 1];
        return size;
    }

private:
    const std::string& m_input;
    std::size_t m_pos = 0;
    std::uint8_t m_sink = 0;
};

void setCounters(benchmark::State& state, std::size_t outBytes)
{
    const auto in = static_cast<double>(corpus().size());
    state.counters["bytes_out"] = static_cast<double>(outBytes);
    state.counters["ratio"] = static_cast<double>(outBytes) / in;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus().size()));
}

void BM_DeflateOurs_Level8(benchmark::State& state)
{
    CountingIO io(corpus());
    DeflateState deflater(io);
    std::uint64_t out = 0;
    for (auto _ : state) {
        io.rewind();
        std::uint16_t flags = 0;
        deflater.resetTrees();
        deflater.resetMatcher(8, flags);
        out = deflater.deflate();
        benchmark::DoNotOptimize(out);
    }
    if (!deflater.error().empty())
        state.SkipWithError("compressor error");
    setCounters(state, out);
}

void BM_DeflateZlib_Level8(benchmark::State& state)
{
    const std::string& input = corpus();
    std::vector<std::uint8_t> buffer(16384);
    std::size_t out = 0;
    for (auto _ : state) {
        z_stream z{};
        // Raw deflate with zlib's default memory level, the same 32 KB dictionary as ours.
        deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = static_cast<uInt>(input.size());
        out = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            rc = deflate(&z, Z_FINISH);
            out += buffer.size() - z.avail_out;
        }
        deflateEnd(&z);
        benchmark::DoNotOptimize(out);
    }
    setCounters(state, out);
}

} // namespace

BENCHMARK(BM_DeflateOurs_Level8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateZlib_Level8)->Unit(benchmark::kMillisecond);
