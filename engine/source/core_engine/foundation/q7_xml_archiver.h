#pragma once

#include "core_engine/foundation/q7_archiver.h"

#include <ostream>

namespace Q7_NS {

/// Writes XML straight to a byte stream it does not own. Keeps no state between calls; the
/// caller's element scopes keep the output well formed. Text is never written with a code
/// point that XML 1.0 forbids: such code points and malformed UTF-8 become U+FFFD, so that a
/// saved document can always be read back. White space that a reader would normalise (TAB, LF
/// and CR in attribute values, CR in text) is written as a character reference.
class XMLArchiver : public Archiver_IF {
public:
    explicit XMLArchiver(std::ostream& out);

    void openElement(const std::string& name) override;
    void openElement(const std::string& name, const AttributeList& attributes) override;
    void emptyElement(const std::string& name, const AttributeList& attributes) override;
    void closeElement(const std::string& name) override;
    void writeStyledText(ContentItemPosition first, ContentItemPosition last) override;
    void writeStyledCharacters(ContentItemPosition first, ContentItemPosition end) override;
    void writeCData(CodepointString::const_iterator first, CodepointString::const_iterator end) override;
    void writeCodePoint(uint32_t codePoint) override;
    void writeTextElement(const std::string& name, const std::string& text) override;
    void writeBytes(const uint8_t* bytes, uint32_t count) override;
    void writeCData(const std::string& text) override;
    void writeElementWithText(const std::string& name, const AttributeList& attributes,
                              const std::string& text) override;

private:
    void writeAttributes(const AttributeList& attributes);
    void writeEscaped(const std::string& text);
    void writeTextRunStart(int32_t style, int32_t custom);
    void writeXMLCodePoint(uint32_t codePoint);

    std::ostream& m_out;
};

} // namespace Q7_NS
