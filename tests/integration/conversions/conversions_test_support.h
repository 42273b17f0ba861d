#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pw_test {

/// Registers the platform services and starts the font, colour and style registries afresh,
/// as the program does at launch.
class ConversionsTest : public ::testing::Test {
protected:
    void SetUp() override;

    /// A new folder for the test's files.
    std::string temporaryFolder();
};

/// The stream's items as text: code points as UTF-8, a paragraph mark as "¶", a page number as
/// "#", a link as "[display|url]".
std::string describe(const Q7_NS::ContentStream_IF& stream);

/// A character style made from the default one, registered; its index.
struct CharacterLook {
    std::string fontName;
    bool underline = false;
    bool strike = false;
    int32_t script = 0;
    double red = 0.0, green = 0.0, blue = 0.0;
    double sizePoints = 12.0;
};
int32_t registerCharacterStyle(const CharacterLook& look);

} // namespace pw_test
