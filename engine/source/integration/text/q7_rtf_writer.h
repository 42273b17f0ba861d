#pragma once

#include <string>

class QTextDocument;

namespace Q7_NS {

/// Writes attributed text as RTF: a font table of the families and a colour table of the text
/// colours, then one paragraph per block (alignment, indents, spacing, line-height multiple)
/// holding runs with font, size, bold, italic, underline, strike, super/subscript, outline and
/// colour; anchors become HYPERLINK fields. Text outside ASCII is written as \uN with a "?"
/// fallback. The trailing empty block that follows a final paragraph mark writes nothing.
std::string writeRTF(const QTextDocument& document);

} // namespace Q7_NS
