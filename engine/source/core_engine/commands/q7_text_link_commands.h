#pragma once

#include "core_engine/foundation/q7_archiver.h"

#include <memory>
#include <string>

namespace Q7_NS {

class DocCMDStream_IF;
class Document;

// Links in text, as single steps of a document's history. Both run on the acting context's
// text selection, as the selection commands do.

/// The selected range's links replaced by their display texts, each character in its link's
/// style, other items kept: one executed stream for the history, or null when nothing could be
/// done (the document is as it was).
std::unique_ptr<DocCMDStream_IF> unlinkSelectedText(Document& document, ContentItemPosition first,
                                                    ContentItemPosition last);

/// A link item (display text and address in UTF-8) in place of the selected range, or at the
/// caret, in the style index given: one executed stream for the history, or null.
std::unique_ptr<DocCMDStream_IF> linkSelectedText(Document& document, bool range, const std::string& displayText,
                                                  const std::string& url, int32_t styleIndex);

} // namespace Q7_NS
