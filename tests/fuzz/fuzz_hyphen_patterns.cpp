// Hyphenation pattern files as the hyphenator reads them, then words made of their own tokens.
#include "core_engine/foundation/q7_log.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/hyphenation/q7_hyphenator.h"
#include "core_engine/hyphenation/q7_language_tag.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace Q7_NS;

namespace {

// Writes each input as the pattern file "en" in a temporary folder of this process, then makes a
// hyphenator for that language and runs a few words through it. resourceFolder makes and installs
// the folder on its first call, so it must run before the hyphenator is made. wordsFrom builds
// most of its words from the same bytes as the patterns.
const std::filesystem::path& resourceFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = std::filesystem::temp_directory_path()
            / ("pw_fuzz_hyphen_" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        HyphenationResourcesSeam::install({made});
        setLogSink([](const std::string&) {});
        return made;
    }();
    return folder;
}

/// Up to a few tokens of the file, so that words meet the patterns they hold.
std::vector<std::string> wordsFrom(std::string_view text)
{
    // The literal is split because c and d are hexadecimal digits and would join the escape before
    // them.
    std::vector<std::string> words = {"hyphenation", "Ab\xC3\xA9" "cd", ""};
    std::size_t at = 0;
    // Starting from 3 words and adding 2 a token, the loop ends after at most five tokens, with 13
    // words.
    while (words.size() < 12 && at < text.size()) {
        const std::size_t end = text.find_first_of(" \t\r\n", at);
        const std::string_view token = text.substr(at, end == std::string_view::npos ? end : end - at);
        std::string word;
        // Digits and separators are dropped: hy3ph gives hyph, and then xhyphhyphy below.
        for (char c : token) {
            if ((c < '0' || c > '9') && c != '/' && c != '=' && c != ',')
                word.push_back(c);
        }
        words.push_back(word);
        words.push_back("x" + word + word + "y");
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // The inner block closes the file, so its bytes are written out before the hyphenator is
        // made.
        std::ofstream out(resourceFolder() / "en", std::ios::binary | std::ios::trunc);
        out << text;
    }
    const Hyphenator hyphenator{LanguageTag("en")};
    for (const std::string& word : wordsFrom(text)) {
        hyphenator.hyphenate(word, "-");
        hyphenator.hyphenate(word, "\xC2\xAD");
    }
    return 0;
}
