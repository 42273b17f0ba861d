#pragma once

// Deterministic test data for the compressor: prose, XML, runs, tables and noise, alone or
// mixed. Shared by the output tests and the deflate benchmark, so both see the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pwtest {

/// xorshift64*: small, fast and the same on every platform.
class CorpusRng {
public:
    explicit CorpusRng(std::uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 1)
    {
    }
    std::uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    /// Uniform in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t m_state;
};

inline std::string randomBytes(std::size_t n, std::uint64_t seed)
{
    CorpusRng rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng.next() >> 56);
    return out;
}

/// A vocabulary of made-up words whose frequencies fall off like a natural language's.
inline const std::vector<std::string>& corpusWords()
{
    static const std::vector<std::string> words = [] {
        static const char* const syllables[] = {"ka", "ren", "to", "mi", "sal", "ve", "dor", "lun",
                                                "pe", "qua", "rist", "en", "ob", "tha", "mur", "i",
                                                "zel", "an", "cor", "fu", "gla", "ho", "ist", "nex"};
        CorpusRng rng(7);
        std::vector<std::string> list = {"the", "of", "and", "a", "to", "in", "is", "it", "that",
                                         "was", "for", "on", "with", "as", "by", "at", "from"};
        while (list.size() < 600) {
            std::string w;
            const std::size_t count = 1 + rng.below(4);
            for (std::size_t i = 0; i < count; ++i)
                w += syllables[rng.below(std::size(syllables))];
            list.push_back(w);
        }
        return list;
    }();
    return words;
}

inline const std::string& pickWord(CorpusRng& rng)
{
    const auto& words = corpusWords();
    // Squaring a uniform value favours the front of the list.
    const double u = static_cast<double>(rng.next() >> 11) / 9007199254740992.0;
    return words[static_cast<std::size_t>(u * u * static_cast<double>(words.size()))];
}

inline std::string proseText(std::size_t n, std::uint64_t seed)
{
    CorpusRng rng(seed);
    std::string out;
    out.reserve(n + 64);
    while (out.size() < n) {
        const std::size_t sentenceWords = 4 + rng.below(18);
        for (std::size_t i = 0; i < sentenceWords; ++i) {
            std::string w = pickWord(rng);
            if (i == 0)
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
            out += w;
            if (i + 1 < sentenceWords)
                out += rng.below(9) == 0 ? ", " : " ";
        }
        out += rng.below(6) == 0 ? ".\n\n" : ". ";
    }
    out.resize(n);
    return out;
}

inline std::string xmlText(std::size_t n, std::uint64_t seed)
{
    CorpusRng rng(seed);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book xmlns=\"urn:x-book\">\n";
    int chapter = 0;
    while (out.size() < n) {
        out += "  <chapter id=\"ch" + std::to_string(++chapter) + "\" title=\"" + pickWord(rng) +
               "\">\n";
        const std::size_t paragraphs = 2 + rng.below(8);
        for (std::size_t p = 0; p < paragraphs; ++p) {
            out += "    <p class=\"style" + std::to_string(rng.below(12)) +
                   "\" indent=\"" + std::to_string(rng.below(40)) + ".00mm\">";
            out += proseText(40 + rng.below(300), rng.next());
            out += "</p>\n";
        }
        out += "  </chapter>\n";
    }
    out += "</book>\n";
    out.resize(n);
    return out;
}

/// Runs of one byte, of lengths from 1 to 5000.
inline std::string byteRuns(std::size_t n, std::uint64_t seed)
{
    CorpusRng rng(seed);
    std::string out;
    while (out.size() < n)
        out.append(1 + rng.below(5000), static_cast<char>(rng.next() >> 56));
    out.resize(n);
    return out;
}

/// Little-endian records of slowly growing numbers, like an image or font table.
inline std::string numberTable(std::size_t n, std::uint64_t seed)
{
    CorpusRng rng(seed);
    std::string out;
    std::uint32_t value = 1000;
    while (out.size() < n) {
        value += static_cast<std::uint32_t>(rng.below(300));
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(value >> (8 * i));
        out += static_cast<char>(rng.below(4));
        out += static_cast<char>(0);
    }
    out.resize(n);
    return out;
}

/// Pieces of 4 KB to 256 KB of every kind above, mostly text and XML as an export would hold.
inline std::string mixedCorpus(std::size_t n, std::uint64_t seed)
{
    CorpusRng rng(seed);
    std::string out;
    out.reserve(n);
    while (out.size() < n) {
        const std::size_t piece = 4096 + rng.below(256 * 1024 - 4096);
        const std::size_t kind = rng.below(20);
        const std::uint64_t s = rng.next();
        if (kind < 8)
            out += proseText(piece, s);
        else if (kind < 14)
            out += xmlText(piece, s);
        else if (kind < 16)
            out += numberTable(piece, s);
        else if (kind < 18)
            out += randomBytes(piece, s);
        else
            out += byteRuns(piece, s);
    }
    out.resize(n);
    return out;
}

} // namespace pwtest
