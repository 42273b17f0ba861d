/*
 * Checks SHA-256 against known digests: each message goes as bytes and a length through the
 * function under test, and hex turns the 32 raw bytes into lowercase text, so a mismatch prints
 * readably.
 */
#include "integration/q7_sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string hex(const std::array<std::uint8_t, 32>& digest)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) {
        // The high half goes first: 0xe3 gives 14 and 3, so "e3".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string digestOf(const std::string& text)
{
    return hex(Q7_NS::sha256(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The standard's examples: an empty message, one block, the 56 bytes whose length spills the
// padding into a second block, two blocks, and a million bytes.
TEST(Sha256, DigestsTheStandardsExamples)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    // The million bytes fill 15625 blocks of 64 exactly, so the padding takes a block of its own;
    // the 112 bytes leave 48 in the second block, where the padding still fits.
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestOf(c.message), c.digest) << c.message.size() << " bytes";
}

} // namespace
