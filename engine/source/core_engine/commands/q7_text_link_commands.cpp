/*
 * Turns the links of a selected range into plain characters, or puts a link item where the
 * selection or caret is, each time as a stream whose steps have already run when it is returned.
 * Both functions delete first and insert second, and build the insertion only after the deletion
 * has run, because it takes its place from the caret left behind. A step that fails ends the
 * function with null.
 */
#include "core_engine/commands/q7_text_link_commands.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_text.h"

namespace Q7_NS {

namespace {
// Lies in Unicode's private use area, so no standard character is assigned to it.
constexpr int32_t kHyperlinkCodePoint = 0xE667;
} // namespace

std::unique_ptr<DocCMDStream_IF> unlinkSelectedText(Document& document, ContentItemPosition first,
                                                    ContentItemPosition last)
{
    // The range again, each link replaced by its display text in the link's own style.
    ContentStream plain;
    // Collected before the deletion, since first and last point at items that the deletion takes
    // out of the flow.
    for (ContentItemPosition at = first; at != last; ++at) {
        const ContentStreamItem_IF& item = **at;
        const auto* link =
            item.getCodePoint() == kHyperlinkCodePoint ? PWHyperlinkCSItem::from(&item) : nullptr;
        if (link == nullptr) {
            plain.pushBack(item.clone());
            continue;
        }
        // One item per code point, not per byte: "né" is three bytes in UTF-8 but gives two items.
        for (const int32_t codePoint : decodeUTF8(link->displayText()))
            plain.pushBack(std::make_unique<CodePointCSItem>(codePoint, link->styleIndex(), link->customIndex()));
    }
    auto stream = std::make_unique<CommandStreamExecAll>();
    // No mark is kept here: plain already holds clones of the range's paragraph marks.
    if (!document.executeStreamStep(*stream,
                                    std::make_unique<SelectionCMD_DeleteSelectedText>(
                                        SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/false)),
                                    StepKeeping::Keep))
        return nullptr;
    const ContentStream& items = plain;
    // Restyling is off, or the characters would lose the link styles just given to them.
    if (!document.executeStreamStep(
            *stream,
            std::make_unique<SelectionCMD_InsertText>(
                SelectionCMD_InsertText::createDocCMD(items.begin(), items.end(), /*restyle=*/false), plain.size()),
            StepKeeping::Keep))
        return nullptr;
    return stream;
}

std::unique_ptr<DocCMDStream_IF> linkSelectedText(Document& document, bool range, const std::string& displayText,
                                                  const std::string& url, int32_t styleIndex)
{
    auto stream = std::make_unique<CommandStreamExecAll>();
    // The range's last paragraph mark stays, as typing over a range keeps it.
    if (range && !document.executeStreamStep(*stream,
                                             std::make_unique<SelectionCMD_DeleteSelectedText>(
                                                 SelectionCMD_DeleteSelectedText::createDocCMD(true)),
                                             StepKeeping::Keep))
        return nullptr;
    // Built only now, the insertion finds the caret the deletion left.
    if (!document.executeStreamStep(
            *stream,
            std::make_unique<SelectionCMD_InsertContentStreamItem>(
                std::make_unique<PWHyperlinkCSItem>(displayText, url, styleIndex, 0), /*keepItemStyle=*/true),
            StepKeeping::Keep))
        return nullptr;
    return stream;
}

} // namespace Q7_NS
