#pragma once

// What layout is measured against: the benchmark book's text shaped with HarfBuzz in the book's
// font and size and broken greedily into lines of one column's width, each line's glyphs
// written out with their positions. Two ways: every paragraph shaped whole, and every distinct
// word shaped once and then copied wherever it stands (the floor a layout that keeps shaped
// words can approach). Needs HarfBuzz and fontconfig (only the benchmarks link them).

#include "book/pw_book.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pw_bench {

/// One glyph set on a line: its number and its distance from the line's start (mm).
struct SetGlyph {
    uint32_t glyph;
    float x;
};

class HarfBuzzPass {
public:
    /// The book's text for `pages` pages, in its font (found through fontconfig) at its size.
    explicit HarfBuzzPass(int pages)
        : m_text(pw_book::generateText(pages))
    {
        const std::string file = fontFile(pw_book::kFontName);
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
        if (!blob)
            throw std::runtime_error("cannot read " + file);
        hb_face_t* face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        m_font = hb_font_create(face);
        const unsigned int unitsPerEm = hb_face_get_upem(face);
        hb_face_destroy(face);
        hb_font_set_scale(m_font, static_cast<int>(unitsPerEm), static_cast<int>(unitsPerEm));
        constexpr double kMillimetresPerPoint = 25.4 / 72.0;
        m_mmPerUnit = pw_book::kFontPoints * kMillimetresPerPoint / unitsPerEm;
        m_buffer = hb_buffer_create();
        std::size_t start = 0;
        for (std::size_t end; (end = m_text.find('\n', start)) != std::string::npos; start = end + 1)
            m_paragraphs.push_back(std::string_view(m_text).substr(start, end - start));
        if (start < m_text.size())
            m_paragraphs.push_back(std::string_view(m_text).substr(start));
        const double column = (pw_book::kPageWidth - 2 * pw_book::kMargin - pw_book::kGutter) / pw_book::kColumns;
        m_width = column;
    }
    ~HarfBuzzPass()
    {
        hb_buffer_destroy(m_buffer);
        hb_font_destroy(m_font);
    }
    HarfBuzzPass(const HarfBuzzPass&) = delete;
    HarfBuzzPass& operator=(const HarfBuzzPass&) = delete;

    /// Shapes every paragraph whole and breaks it; returns the number of lines.
    std::size_t shapeParagraphs()
    {
        startLines();
        for (std::string_view paragraph : m_paragraphs) {
            hb_buffer_clear_contents(m_buffer);
            hb_buffer_add_utf8(m_buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0,
                               static_cast<int>(paragraph.size()));
            hb_buffer_guess_segment_properties(m_buffer);
            hb_shape(m_font, m_buffer, nullptr, 0);
            unsigned int count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
            // The pen before each glyph, from the paragraph's start.
            m_pens.resize(count + 1);
            double pen = 0.0;
            for (unsigned int i = 0; i < count; ++i) {
                m_pens[i] = pen;
                pen += positions[i].x_advance * m_mmPerUnit;
            }
            m_pens[count] = pen;
            // Greedy: a line ends after the last blank before the glyph that overflows it.
            unsigned int lineStart = 0;
            unsigned int afterBlank = 0;
            for (unsigned int i = 0; i < count; ++i) {
                const bool blank = paragraph[infos[i].cluster] == ' ';
                if (!blank && m_pens[i + 1] - m_pens[lineStart] > m_width && afterBlank > lineStart) {
                    emitLine(infos, lineStart, afterBlank);
                    lineStart = afterBlank;
                }
                if (blank)
                    afterBlank = i + 1;
            }
            emitLine(infos, lineStart, count);
        }
        return m_lineStarts.size();
    }

    /// Shapes each distinct word once, then sets every paragraph from the shaped words;
    /// returns the number of lines.
    std::size_t shapeWords()
    {
        startLines();
        const Word& blank = shaped(" ");
        const double blankWidth = blank.width;
        const uint32_t blankGlyph = m_glyphs[blank.first];
        for (std::string_view paragraph : m_paragraphs) {
            double x = 0.0;
            bool lineEmpty = true;
            for (std::size_t start = 0; start <= paragraph.size();) {
                std::size_t end = paragraph.find(' ', start);
                if (end == std::string_view::npos)
                    end = paragraph.size();
                const Word& word = shaped(paragraph.substr(start, end - start));
                if (!lineEmpty && x + blankWidth + word.width > m_width) {
                    m_lineStarts.push_back(static_cast<uint32_t>(m_set.size()));
                    x = 0.0;
                    lineEmpty = true;
                }
                if (!lineEmpty) {
                    m_set.push_back(SetGlyph{blankGlyph, static_cast<float>(x)});
                    x += blankWidth;
                }
                for (uint32_t i = 0; i < word.count; ++i)
                    m_set.push_back(SetGlyph{m_glyphs[word.first + i], static_cast<float>(x + m_offsets[word.first + i])});
                x += word.width;
                lineEmpty = false;
                start = end + 1;
            }
            m_lineStarts.push_back(static_cast<uint32_t>(m_set.size()));
        }
        return m_lineStarts.size();
    }

    std::size_t glyphsSet() const { return m_set.size(); }
    std::size_t distinctWords() const { return m_index.size(); }
    std::size_t characters() const { return m_text.size(); }

private:
    struct Word {
        uint32_t first = 0;
        uint32_t count = 0;
        double width = 0.0;
    };

    static std::string fontFile(const char* family)
    {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* file = nullptr;
        std::string path;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        if (match)
            FcPatternDestroy(match);
        if (path.empty())
            throw std::runtime_error(std::string("no font file for ") + family);
        return path;
    }

    void startLines()
    {
        m_set.clear();
        m_lineStarts.clear();
        m_set.reserve(m_text.size());
    }

    void emitLine(const hb_glyph_info_t* infos, unsigned int from, unsigned int to)
    {
        const double origin = m_pens[from];
        for (unsigned int i = from; i < to; ++i)
            m_set.push_back(SetGlyph{infos[i].codepoint, static_cast<float>(m_pens[i] - origin)});
        m_lineStarts.push_back(static_cast<uint32_t>(m_set.size()));
    }

    const Word& shaped(std::string_view text)
    {
        const auto found = m_index.find(text);
        if (found != m_index.end())
            return m_words[found->second];
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf8(m_buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(m_buffer);
        hb_shape(m_font, m_buffer, nullptr, 0);
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
        Word word{static_cast<uint32_t>(m_glyphs.size()), count, 0.0};
        for (unsigned int i = 0; i < count; ++i) {
            m_glyphs.push_back(infos[i].codepoint);
            m_offsets.push_back(word.width);
            word.width += positions[i].x_advance * m_mmPerUnit;
        }
        m_index.emplace(text, m_words.size());
        m_words.push_back(word);
        return m_words.back();
    }

    std::string m_text;
    std::vector<std::string_view> m_paragraphs;
    hb_font_t* m_font = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    double m_mmPerUnit = 0.0;
    double m_width = 0.0;
    std::vector<double> m_pens;
    std::vector<SetGlyph> m_set;
    std::vector<uint32_t> m_lineStarts;
    // The shaped words: each one's glyphs and their offsets from its start.
    std::unordered_map<std::string_view, std::size_t> m_index;
    std::vector<Word> m_words;
    std::vector<uint32_t> m_glyphs;
    std::vector<double> m_offsets;
};

} // namespace pw_bench
